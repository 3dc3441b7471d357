/*
 * Works out the geometry of a sprite element: the rectangle to draw, the part a fill leaves, the
 * nine-slice grid and the preferred size. FilledRect and Slices both start from DrawRect, while
 * Slices and the preferred sizes share SpriteScale to turn sprite pixels into canvas units.
 * Everything is computed from the current fields at each call. Without a sprite there is no grid
 * and the preferred size is zero.
 */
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

// The field keeps what was written, even out of range; only the value used for geometry is
// limited.
float Image::ClampedFill() const { return std::clamp(fillAmount, 0.0f, 1.0f); }

Rect Image::DrawRect() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserveAspect || !sprite || sprite->w <= 0 || sprite->h <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = sprite->w / sprite->h;
    const float rectAspect = r.width / r.height;
    // A sprite wider in shape than the rectangle keeps the full width and is centred vertically. A
    // 200x100 sprite in a 100x100 rectangle becomes 50 high and starts 25 above the bottom.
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
        // With width 200, fill 0.25 and origin 1, the part is 50 wide and starts 150 from the left
        // edge.
        return {fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        return {r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
    }
    // The remaining fill methods get the whole rectangle, whatever the fill amount.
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
        // Borders of 30 and 10 in a width of 20 are scaled by 0.5 to 15 and 5, which leaves a
        // middle of zero width.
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
    // Keeps the grid lines in order if rounding would put the right one before the left.
    g.x[2] = std::max(g.x[3] - right, g.x[1]);
    g.y[0] = r.y;
    g.y[1] = r.y + bottom;
    g.y[3] = r.yMax();
    g.y[2] = std::max(g.y[3] - top, g.y[1]);
    // Texture coordinates of the three spans of one axis: a, a + lo, b - hi, b in texels.
    auto spans = [](float (&out)[3][2], float a, float b, float lo, float hi, float size) {
        const float line[4] = {a, a + lo, b - hi, b};
        for (int i = 0; i < 3; ++i) {
            float from = line[i], to = line[i + 1];
            if (i == 1) {
                // Pulls the middle span in by half a texel at each end, so that linear filtering
                // does not blend border texels into the stretched part. A span from 8 to 24
                // becomes 8.5 to 23.5; one narrower than a texel shrinks to its centre, never past
                // it.
                const float inset = std::min(0.5f, std::max(to - from, 0.0f) * 0.5f);
                from += inset;
                to -= inset;
            }
            out[i][0] = from / size;
            out[i][1] = to / size;
        }
    };
    // Uses the borders in texels, without the scale or the shrinking applied above, so a corner
    // that lacks room is squeezed rather than cropped.
    spans(g.u, s.x, s.x + s.w, s.border.x, s.border.z, tw);
    spans(g.v, s.y, s.y + s.h, s.border.y, s.border.w, th);
    return g;
}

float Image::SpriteScale() const {
    if (!sprite || sprite->pixelsPerUnit <= 0) return 1;
    Canvas* c = canvas();
    float ref = c ? c->effectiveReferencePixelsPerUnit() : 100;
    // Canvas units per sprite pixel: a reference of 100 and a sprite with 50 pixels per unit give
    // 2, so 64 pixels prefer 128 units.
    return ref / sprite->pixelsPerUnit;
}

float Image::preferredWidth() const { return sprite ? sprite->w * SpriteScale() : 0; }
float Image::preferredHeight() const { return sprite ? sprite->h * SpriteScale() : 0; }

}  // namespace vistel
