/*
 * Turns an object or path into a screen position and hands it to Input's simulated tap or drag:
 * both Tap forms and Drag resolve the object's centre through ScreenCenter and fail with a message
 * when there is none.
 */
#include "platform/ui/ui_pointer.h"

#include <string>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

std::optional<Vec2> UiPointer::ScreenCenter(const Object* o) {
    if (!o) return std::nullopt;
    auto rt = RectTransform::Of(&o->transform());
    if (!rt) return std::nullopt;
    Canvas* root = rt->rootCanvas();
    if (!root || !root->IsScreenSpace()) return std::nullopt;
    // Pending layout can still move or resize the rectangle, so it is brought up to date before
    // the centre is read.
    Canvas::ForceUpdateCanvases();
    Vec3 c = rt->TransformPoint(Vec3(rt->rect().center(), 0));
    return root->WorldToScreen(c);
}

Result<int> UiPointer::Tap(const Object* o) {
    if (!o) return Fail("no such object");
    auto at = ScreenCenter(o);
    if (!at) return Fail("'" + o->Path() + "' is not a UI element on a screen-space canvas");
    return TapAt(*at);
}

Result<int> UiPointer::Tap(std::string_view path) {
    Object* o = Find(path);
    if (!o) return Fail("no active object '" + std::string(path) + "'");
    return Tap(o);
}

int UiPointer::TapAt(Vec2 screen) { return Input::SimulateTap(screen); }

int UiPointer::DragAt(Vec2 from, Vec2 to, double seconds) { return Input::SimulateDrag(from, to, seconds); }

Result<int> UiPointer::Drag(const Object* o, Vec2 delta, double seconds) {
    // Checked apart from the missing centre, because that message calls o->Path().
    if (!o) return Fail("no such object");
    auto at = ScreenCenter(o);
    if (!at) return Fail("'" + o->Path() + "' is not a UI element on a screen-space canvas");
    return DragAt(*at, *at + delta, seconds);
}

}  // namespace vistel
