/*
 * Turns the input snapshot into calls on UI handlers. Process sends each touch, then the mouse,
 * through ProcessPointer, which hit-tests once and passes the result to the press, release, hover
 * and drag steps; the wheel comes last. What must last between frames is kept per pointer id in
 * s_pointers, and the selection in s_selected. Handlers run in the middle of these steps and can
 * change the tree or the selection, so several steps read their Ref again after a call.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace vistel {

// A touch entry goes when the touch ends or vanishes; the mouse entry stays until ResetStatics.
std::map<int, PointerEventData> EventSystem::s_pointers;
Ref<Object> EventSystem::s_selected;
float EventSystem::s_dragThreshold = 10;

namespace {

// Inside the convex quad (edges included); a quad with no area holds nothing.
bool InQuad(const std::array<Vec2, 4>& q, Vec2 p) {
    // Twice the signed area. Its sign tells the winding, so a quad mirrored by a negative scale
    // can be tested too.
    float area = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-6f) return false;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // With a positive area, a point inside lies left of every edge, or on it; with a negative
        // area, right of it. A cross of zero passes, which is why edges count as inside.
        if (area > 0 ? cross < 0 : cross > 0) return false;
    }
    return true;
}

// Meets the camera's ray with the plane of the graphic's rectangle and tests that point in local
// units, so rotation and scale need no special case. Without a provider or a ray, with a ray
// parallel to the plane, or with the plane behind the origin, it is a miss.
bool HitsWorldSpace(const UiDrawItem& item, Vec2 screen) {
    const auto& provider = Canvas::screenRayProvider();
    if (!provider) return false;
    Vec3 origin, dir;
    if (!provider(item.rootCanvas->worldCamera.get(), screen, origin, dir)) return false;
    RectTransform* rt = item.graphic->rectTransform();
    Vec3 normal = rt->TransformDirection(kForward);
    float denom = glm::dot(normal, dir);
    if (std::fabs(denom) < 1e-8f) return false;
    float t = glm::dot(rt->position() - origin, normal) / denom;
    if (t < 0) return false;
    Vec3 local = rt->InverseTransformPoint(origin + dir * t);
    return rt->rect().Contains({local.x, local.y});
}

}  // namespace

std::vector<UiRaycastHit> EventSystem::RaycastAll(Vec2 screen) {
    std::vector<UiRaycastHit> hits;
    const auto list = UiSystem::DrawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->hitTarget) continue;
        if (it->screenSpace) {
            if (it->clipped && !it->clipRect.Contains(screen)) continue;
            if (!it->screenRect.Contains(screen) || !InQuad(it->screenCorners, screen)) continue;
        } else if (!HitsWorldSpace(*it, screen)) {
            continue;
        }
        // The element's own filter comes last, so it is asked only about points that have passed
        // the rectangle and clip tests.
        if (!g->RaycastFilter(screen)) continue;
        hits.push_back({g, g->gameObject(), it->layer});
    }
    return hits;
}

Object* EventSystem::RaycastTop(Vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().object;
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    auto it = s_pointers.find(pointerId);
    // Answers from the last processed frame and makes no new hit test. A released touch has no
    // entry any more, so it gives false.
    return it != s_pointers.end() && it->second.pointerCurrentRaycast;
}

// The result points into the map. It survives the adding of other pointers, but for a touch it is
// dangling once the touch is released.
const PointerEventData* EventSystem::Pointer(int pointerId) {
    auto it = s_pointers.find(pointerId);
    return it == s_pointers.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(Object* o) {
    Object* old = s_selected.get();
    if (old == o) return;
    // Stored before OnDeselect runs, so that handler already sees the new selection. If it selects
    // something else itself, the check before OnSelect fails and the outdated Select is not sent.
    s_selected = o;
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (o && s_selected.get() == o) Execute<ISelectHandler>(o, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    const auto& touches = Input::touches();
    for (const Touch& t : touches) {
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(t.fingerId, t.position, pressed, released, t.phase == TouchPhase::Canceled);
    }
    // A touch that vanished without ending (a host reset) leaves no state behind.
    for (auto it = s_pointers.begin(); it != s_pointers.end();) {
        // The mouse id is negative and never appears among the touches, so without this test its
        // entry would be dropped each frame.
        bool live = it->first < 0 || std::any_of(touches.begin(), touches.end(), [&](const Touch& t) {
                        return t.fingerId == it->first;
                    });
        it = live ? std::next(it) : s_pointers.erase(it);
    }
    if (Input::mousePresent()) {
        ProcessPointer(PointerEventData::kMousePointer, Input::mousePosition(), Input::GetMouseButtonDown(0),
                       Input::GetMouseButtonUp(0), false);
        ProcessScroll();
    }
}

void EventSystem::ProcessPointer(int id, Vec2 position, bool pressed, bool released, bool canceled) {
    const bool touch = id != PointerEventData::kMousePointer;
    auto [it, fresh] = s_pointers.try_emplace(id);
    PointerEventData& d = it->second;
    d.pointerId = id;
    // A new entry has no earlier position to compare with. The zero delta also keeps ProcessDrag
    // from starting a drag in the frame of the press.
    d.delta = fresh || pressed ? Vec2(0, 0) : position - d.position;
    d.position = position;
    d.scrollDelta = {0, 0};
    Object* hit = RaycastTop(position);
    d.pointerCurrentRaycast = hit;

    // Press goes before release, so a mouse button that goes down and up within one frame still
    // gives a whole click.
    if (pressed) ProcessPress(d, hit, touch);
    if (released) {
        ProcessRelease(d, hit, touch, canceled);
        // This ends the life of d, so nothing may use it afterwards.
        if (touch) s_pointers.erase(id);
        return;
    }
    // For a touch press ProcessPress has already done this, ahead of PointerDown.
    if (!pressed || !touch) HandleEnterExit(d, hit);
    ProcessDrag(d);
}

void EventSystem::ProcessPress(PointerEventData& d, Object* hit, bool touch) {
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = hit;
    // This only clears; selecting the target is left to the handlers. With nothing selected and no
    // select handler under the pointer, both sides are null and nothing happens.
    if (GetEventHandler<ISelectHandler>(hit) != s_selected.get()) SetSelectedGameObject(nullptr);
    if (touch) HandleEnterExit(d, hit);

    Object* pressed = nullptr;
    for (Object* o = hit; o; o = o->parent()) {
        // Execute reports whether a handler exists, not whether it succeeded, so one that throws
        // still takes the press.
        if (Execute<IPointerDownHandler>(o, [&](IPointerDownHandler& h) { h.OnPointerDown(d); })) {
            pressed = o;
            break;
        }
    }
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
    const double now = Time::realtimeSinceStartup();
    if (pressed && pressed == d.pointerPress.get() && now - d.clickTime < 0.3) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    // Looked up apart from the press: a button inside a scrolling list can hold the press while
    // the list holds the drag.
    d.pointerDrag = GetEventHandler<IDragHandler>(hit);
    if (Object* drag = d.pointerDrag.get())
        Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::ProcessRelease(PointerEventData& d, Object* hit, bool touch, bool canceled) {
    Object* pressed = d.pointerPress.get();
    if (pressed) Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // The click handler is sought from the release point, so letting go elsewhere gives no click.
    // Nor is there one when a child handled PointerDown but only its parent handles clicks, as the
    // two objects differ. The last condition reads the Ref again because OnPointerUp has run in
    // between.
    Object* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
    if (pressed && pressed == clickHandler && d.eligibleForClick && !canceled && d.pointerPress)
        Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        if (Object* drag = d.pointerDrag.get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.dragging = false;
    d.pointerDrag = nullptr;
    // Comes after the press and drag fields are cleared, so exit handlers see a pointer that holds
    // nothing.
    if (touch) HandleEnterExit(d, nullptr);
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    Object* drag = d.pointerDrag.get();
    if (!drag || d.delta == Vec2(0, 0)) return;
    if (!d.dragging) {
        const Vec2 moved = d.position - d.pressPosition;
        // Compares squared lengths, which saves a square root. At threshold 10, a move of 6 and 8
        // pixels gives 36 + 64 = 100 and begins the drag.
        const bool beyond = !d.useDragThreshold || glm::dot(moved, moved) >= s_dragThreshold * s_dragThreshold;
        if (!beyond) return;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // Clearing pointerPress makes this happen once per drag, and makes the later release send
    // neither PointerUp nor a click.
    if (Object* pressed = d.pointerPress.get(); pressed && pressed != drag) {
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (Object* target = d.pointerDrag.get()) Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::HandleEnterExit(PointerEventData& d, Object* enter) {
    Object* old = d.pointerEnter.get();
    if (old == enter) return;
    // Only the difference between the two parent chains gets events. Moving from one button to its
    // sibling exits the first and enters the second, while their common panel hears nothing. Both
    // passes run from the inner object outwards; pointerEnter changes between them, so exit
    // handlers still see the old target.
    auto chain = [](Object* o) {
        std::vector<Object*> c;
        for (; o; o = o->parent()) c.push_back(o);
        return c;
    };
    const auto oldChain = chain(old), newChain = chain(enter);
    auto contains = [](const std::vector<Object*>& v, Object* o) { return std::find(v.begin(), v.end(), o) != v.end(); };
    for (Object* o : oldChain)
        if (!contains(newChain, o)) Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    d.pointerEnter = enter;
    for (Object* o : newChain)
        if (!contains(oldChain, o)) Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::ProcessScroll() {
    const Vec2 delta = Input::mouseScrollDelta();
    if (delta == Vec2(0, 0)) return;
    PointerEventData& d = s_pointers[PointerEventData::kMousePointer];
    d.scrollDelta = delta;
    // Hit-tests anew, so it sees what this frame's earlier handlers changed.
    Object* target = GetEventHandler<IScrollHandler>(RaycastTop(Input::mousePosition()));
    if (target) Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(d); });
}

void EventSystem::ResetStatics() {
    s_pointers.clear();
    s_selected.reset();
    // The same default as in the definition at the top; change both together.
    s_dragThreshold = 10;
}

}  // namespace vistel
