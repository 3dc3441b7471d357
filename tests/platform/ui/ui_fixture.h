#pragma once
// A fresh engine with the UI systems installed, a portrait screen and small builders
// for canvases and rectangles.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace vistel::test {

class UiTest : public EngineTest {
protected:
    UiTest() {
        Screen::ResetStatics();
        Input::ResetStatics();
        EventSystem::ResetStatics();
        Canvas::ResetStatics();
        Text::ResetStatics();
        Screen::SetSize(400, 800);
        UiSystem::Install();
    }

    // A root overlay canvas covering the screen at scale 1 (canvas units = pixels).
    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        Object* o = Object::Create(name);
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    static RectTransform* MakeRect(const std::string& name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                                   Vec2 anchoredPosition, Vec2 sizeDelta) {
        Object* o = Object::Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->Set(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
        return rt;
    }
    // A point-anchored rectangle whose lower-left corner sits at (x, y) of the parent's
    // lower-left corner.
    static RectTransform* MakeBox(const std::string& name, Object* parent, float x, float y, float w, float h) {
        return MakeRect(name, parent, {0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
    }

    // A tap at a screen point, delivered over the next two frames.
    void TapAt(Vec2 p) {
        Input::SimulateTap(p);
        Step();
        Step();
    }
};

// Records the pointer events it gets as "name:Event".
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler,
                        public IScrollHandler {
    VISTEL_COMPONENT(PointerRecorder)
public:
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    void Add(const char* what) { Calls().push_back(name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Add("Down"); }
    void OnPointerUp(PointerEventData&) override { Add("Up"); }
    void OnPointerClick(PointerEventData&) override { Add("Click"); }
    void OnBeginDrag(PointerEventData&) override { Add("BeginDrag"); }
    void OnDrag(PointerEventData& e) override {
        Add("Drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { Add("EndDrag"); }
    void OnScroll(PointerEventData& e) override {
        Add("Scroll");
        lastScroll = e.scrollDelta;
    }
    Vec2 lastDelta{0, 0}, lastScroll{0, 0};
};

}  // namespace vistel::test
