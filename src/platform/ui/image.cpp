#include "platform/ui/image.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("sprite", sprite);
    v("type", type);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount);
    v("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect);
}

bool Image::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetFillAmount") {
        fillAmount = float(ArgNumber(arg, fillAmount));
        return true;
    }
    if (name == "SetSpriteNone") {
        sprite.reset();
        return true;
    }
    return Graphic::OnMessage(name, arg);
}

float Image::ClampedFill() const { return std::clamp(fillAmount, 0.0f, 1.0f); }

Rect Image::DrawRect() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserveAspect || !sprite || sprite->w <= 0 || sprite->h <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = sprite->w / sprite->h;
    const float rectAspect = r.width / r.height;
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
    float w = r.height * spriteAspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
}

Rect Image::FilledRect() const {
    Rect r = DrawRect();
    if (type != Type::Filled) return r;
    const float f = ClampedFill();
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        return {fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        return {r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
    }
    return r;
}

float Image::SpriteScale() const {
    if (!sprite || sprite->pixelsPerUnit <= 0) return 1;
    Canvas* c = canvas();
    float ref = c ? c->effectiveReferencePixelsPerUnit() : 100;
    return ref / sprite->pixelsPerUnit;
}

float Image::preferredWidth() const { return sprite ? sprite->w * SpriteScale() : 0; }
float Image::preferredHeight() const { return sprite ? sprite->h * SpriteScale() : 0; }

}  // namespace vistel
