#pragma once
// Pointer events for the UI, delivered in the Input phase (UiSystem::Install).
// Main thread only.
//
// Each frame, for every touch of the input snapshot (pointer id = finger id) and for
// the mouse's left button (pointer id −1, once the host has fed any mouse event):
// - The target is the topmost hit graphic under the point (RaycastAll: the reverse of
//   UiSystem::DrawList, filtered as graphic.h says). Handlers are looked up from the
//   target's object upwards (pointer_events.h).
// - Press (Began / button down): the selection is cleared when the target would not
//   be selected; PointerEnter for touches; PointerDown; the object that handled it (or
//   else the one with a click handler) holds the press; the drag handler gets
//   InitializePotentialDrag.
// - Move (held): enter/exit follow the pointer; a drag begins once the pointer has
//   moved pixelDragThreshold pixels (default 10) from where it went down, in a frame
//   where it moves: BeginDrag, then Drag on every moving frame. When the drag handler
//   is not the pressed object, the press ends there: PointerUp to it, and no click.
// - Release (Ended / button up): PointerUp to the pressed object; PointerClick when it
//   is also the click handler found under the release point; EndDrag if dragging;
//   PointerExit for touches. A Canceled touch ends the same way but never clicks.
// - The mouse wheel sends Scroll (scrollDelta) to the handler under the mouse.
// Buttons and toggles themselves check that they are interactable (selectable.h).

#include <map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"

namespace vistel {

class Object;
class Graphic;
class Canvas;

struct UiRaycastHit {
    Graphic* graphic = nullptr;
    Object* object = nullptr;
    Canvas* layer = nullptr;
};

class EventSystem {
public:
    static void Process();

    static float pixelDragThreshold() { return s_dragThreshold; }
    static void SetPixelDragThreshold(float pixels) { s_dragThreshold = pixels < 0 ? 0 : pixels; }

    static Object* currentSelectedGameObject() { return s_selected.get(); }
    // Sends Deselect to the old selection's object and Select to the new one's.
    static void SetSelectedGameObject(Object* o);

    // Every graphic hit at the screen point, topmost first.
    static std::vector<UiRaycastHit> RaycastAll(Vec2 screen);
    // The topmost hit object, or none.
    static Object* RaycastTop(Vec2 screen);
    // True while that pointer is over a UI graphic.
    static bool IsPointerOverUI(int pointerId = PointerEventData::kMousePointer);
    // The pointer's current data, or none when it is not tracked.
    static const PointerEventData* Pointer(int pointerId);

    // The first object from `start` upwards with an enabled component implementing I.
    template <class I>
    static Object* GetEventHandler(Object* start);
    // Calls every enabled component of `o` implementing I; false when there was none.
    template <class I, class F>
    static bool Execute(Object* o, F&& call);

    static void ResetStatics();

private:
    static void ProcessPointer(int id, Vec2 position, bool pressed, bool released, bool canceled);
    static void ProcessPress(PointerEventData& d, Object* hit, bool touch);
    static void ProcessRelease(PointerEventData& d, Object* hit, bool touch, bool canceled);
    static void ProcessDrag(PointerEventData& d);
    static void HandleEnterExit(PointerEventData& d, Object* enter);
    static void ProcessScroll();

    static std::map<int, PointerEventData> s_pointers;
    static Ref<Object> s_selected;
    static float s_dragThreshold;
};

}  // namespace vistel

#include "platform/core/object.h"
#include "platform/log/log.h"

namespace vistel {

template <class I>
Object* EventSystem::GetEventHandler(Object* o) {
    for (; o; o = o->parent()) {
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
    }
    return nullptr;
}

template <class I, class F>
bool EventSystem::Execute(Object* o, F&& call) {
    if (!o || !o->Alive()) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        if (!r || !r->isActiveAndEnabled()) continue;
        try {
            call(*dynamic_cast<I*>(r.get()));
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    return !targets.empty();
}

}  // namespace vistel
