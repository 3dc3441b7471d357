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

std::optional<Image::SliceGrid> Image::Slices() const {
    if (type != Type::Sliced || !sprite || !sprite->HasBorder() || !sprite->texture) return std::nullopt;
    const Sprite& s = *sprite;
    const float tw = float(s.texture->width()), th = float(s.texture->height());
    if (tw <= 0 || th <= 0) return std::nullopt;
    const Rect r = DrawRect();
    const float k = SpriteScale();
    float left = s.border.x * k, bottom = s.border.y * k, right = s.border.z * k, top = s.border.w * k;
    // Both borders of an axis shrink alike when they do not fit side by side.
    auto fit = [](float& lo, float& hi, float size) {
        const float sum = lo + hi;
        if (sum <= size || sum <= 0) return;
        const float f = std::max(size, 0.0f) / sum;
        lo *= f;
        hi *= f;
    };
    fit(left, right, r.width);
    fit(bottom, top, r.height);
    SliceGrid g;
    g.x[0] = r.x;
    g.x[1] = r.x + left;
    g.x[3] = r.xMax();
    g.x[2] = std::max(g.x[3] - right, g.x[1]);
    g.y[0] = r.y;
    g.y[1] = r.y + bottom;
    g.y[3] = r.yMax();
    g.y[2] = std::max(g.y[3] - top, g.y[1]);
    g.u[0] = s.x / tw;
    g.u[1] = (s.x + s.border.x) / tw;
    g.u[2] = (s.x + s.w - s.border.z) / tw;
    g.u[3] = (s.x + s.w) / tw;
    g.v[0] = s.y / th;
    g.v[1] = (s.y + s.border.y) / th;
    g.v[2] = (s.y + s.h - s.border.w) / th;
    g.v[3] = (s.y + s.h) / th;
    return g;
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
