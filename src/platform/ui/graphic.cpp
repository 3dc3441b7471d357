/*
 * Gives drawn elements their shared fields, their rectangle and the lookups that depend on the
 * tree. The canvas and the group alpha are found anew at each call, so moving an element or fading
 * a group needs no notification here.
 */
#include "platform/ui/graphic.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

void Graphic::Fields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("material", material);
}

void Graphic::Awake() {
    // Adds a rectangle only where none exists, so an authored one keeps its values.
    if (gameObject() && !RectTransform::Of(transform())) gameObject()->AddComponent<RectTransform>();
}

bool Graphic::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetRaycastTarget") raycastTarget = ArgBool(arg, raycastTarget);
    else if (name == "SetColorAlpha") color.a = float(ArgNumber(arg, color.a));
    else return false;
    return true;
}

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(transform()); }

Canvas* Graphic::canvas() const {
    for (Object* o = gameObject(); o; o = o->parent())
        if (Canvas* c = FindOn<Canvas>(o)) return c;
    return nullptr;
}

Color Graphic::DrawColor() const {
    Color c = color * tint;
    // Colour alpha 0.8, tint alpha 0.5 and group alpha 0.5 give 0.2; the group leaves red, green
    // and blue alone.
    c.a *= CanvasGroup::GroupAlpha(gameObject());
    return c;
}

}  // namespace vistel
