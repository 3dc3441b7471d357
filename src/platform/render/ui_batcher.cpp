/*
 * Walks the UI model's draw list in order and appends each screen-space graphic to the output as
 * quads or fans, so list order becomes painting order. Build picks a helper by the graphic's type;
 * the helper works in the element's local units, and a Frame turns its points into screen pixels.
 * Text is laid out in target pixels, then divided back into local units so that it takes the same
 * route. Drawing and measuring build their layout settings in one shared function, which keeps
 * font, style and line spacing in agreement.
 */
#include "platform/render/ui_batcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/render/font_engine.h"
#include "platform/render/text_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace vistel {

namespace {

// Maps a point of the element's own rectangle (local units) to screen pixels through
// the corners the model computed: exact for any placement a screen-space canvas can
// give (translation, scale, rotation).
struct Frame {
    Vec2 origin, ex, ey;  // screen position of rect.min, and of one unit along x and y
    Rect rect;

    // Corner 0 is read as lower left, 1 as upper left and 3 as lower right. A side without length
    // gets a zero axis instead of a division by zero. With 100 units of width and lower corners
    // 200 pixels apart, ex is 2 pixels per unit.
    Frame(const UiDrawItem& item, const Rect& local) : rect(local) {
        const Vec2 ll = item.screenCorners[0], ul = item.screenCorners[1], lr = item.screenCorners[3];
        ex = local.width > 0 ? (lr - ll) / local.width : Vec2(0);
        ey = local.height > 0 ? (ul - ll) / local.height : Vec2(0);
        origin = ll;
    }
    Vec2 operator()(Vec2 p) const { return origin + ex * (p.x - rect.x) + ey * (p.y - rect.y); }
    // Also true for a mirrored or half-turned element, which is why AddText checks the signs of
    // the axes as well.
    bool axisAligned() const { return std::abs(ex.y) < 1e-4f && std::abs(ey.x) < 1e-4f; }
};

std::optional<PixelRect> ClipOf(const UiDrawItem& item) {
    if (!item.clipped) return std::nullopt;
    return PixelRect{item.clipRect.x, item.clipRect.y, item.clipRect.width, item.clipRect.height};
}

// A local rectangle as a quad with uvs spread linearly over it.
void AddRect(UiDrawList& out, const Frame& f, const Rect& r, Vec2 uv0, Vec2 uv1, Color c,
             const std::shared_ptr<Texture>& tex, const std::optional<PixelRect>& clip) {
    // Empty cells of a sliced image and fills of zero width end here, so callers need not test for
    // them.
    if (r.width <= 0 || r.height <= 0) return;
    const Vec2 corners[4] = {f({r.x, r.y}), f({r.xMax(), r.y}), f({r.xMax(), r.yMax()}), f({r.x, r.yMax()})};
    const Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    out.AddQuad(corners, uvs, c, tex, clip);
}

// Where the ray from `p` at `angle` (radians) leaves rectangle r.
Vec2 RayToEdge(const Rect& r, Vec2 p, float angle) {
    // The direction has unit length, so t is a distance. Each side the ray heads towards offers
    // one and the nearest wins; components within 1e-6 of zero are skipped, as dividing by them
    // would be meaningless.
    Vec2 d(std::cos(angle), std::sin(angle));
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - p.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - p.y) / d.y);
    return p + d * std::max(t, 0.0f);
}

void AddRadialFill(UiDrawList& out, const Frame& f, const Image& img, const Rect& r, Vec2 uv0, Vec2 uv1, Color c,
                   const std::shared_ptr<Texture>& tex, const std::optional<PixelRect>& clip) {
    const float pi = std::numbers::pi_v<float>;
    const float amount = img.ClampedFill();
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    // Wraps the origin into 0 to 3 so that it can index the tables: -1 becomes 3, where a single %
    // would leave it negative.
    const int origin = ((img.fillOrigin % 4) + 4) % 4;
    // The centre of the sweep and the span of directions that point into the rectangle
    // (degrees, counter-clockwise from +x); a clockwise fill starts at the span's upper end.
    Vec2 centre = r.center();
    float lo = 0, span = 360;
    switch (img.fillMethod) {
        // From a corner only a quarter turn points inwards. Origin 1, the upper left corner, spans
        // -90 to 0 degrees, from straight down to straight right.
        case Image::FillMethod::Radial90: {
            const Vec2 corners[4] = {r.min(), {r.x, r.yMax()}, r.max(), {r.xMax(), r.y}};
            const float starts[4] = {0, -90, 180, 90};
            centre = corners[origin];
            lo = starts[origin];
            span = 90;
            break;
        }
        case Image::FillMethod::Radial180: {
            const Vec2 mids[4] = {{r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
            const float starts[4] = {0, -90, 180, 90};
            centre = mids[origin];
            lo = starts[origin];
            span = 180;
            break;
        }
        // A full turn about the centre. Taking 360 off a clockwise start cancels the span added
        // below, so both directions begin at the same side: from the top, lo is -270 and a0 is 90
        // again.
        default: {
            const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
            lo = starts[origin] - (img.fillClockwise ? 360 : 0);
            span = 360;
            break;
        }
    }
    // A clockwise fill runs down from the upper end with a negative sweep: Radial90 at origin 0
    // and amount 0.5 goes from 90 to 45 degrees.
    float a0 = img.fillClockwise ? lo + span : lo;
    float sweep = (img.fillClockwise ? -1.0f : 1.0f) * span * amount;
    // Points along the edge: the start, every corner passed, the end.
    std::vector<Vec2> pts{centre};
    // Rays are at most 5 degrees apart, so a sweep of 90 takes 18 + 1 = 19. The minimum of two
    // gives AddFan its three points together with the centre, and keeps steps - 1 from being zero.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / 5.0f)) + 1);
    for (int i = 0; i < steps; ++i) {
        float a = a0 + sweep * float(i) / float(steps - 1);
        pts.push_back(RayToEdge(r, centre, a * pi / 180.0f));
    }
    std::vector<Vec2> screen, uvs;
    for (Vec2 p : pts) {
        screen.push_back(f(p));
        Vec2 t((p.x - r.x) / r.width, (p.y - r.y) / r.height);
        uvs.push_back(uv0 + (uv1 - uv0) * t);
    }
    out.AddFan(screen, uvs, c, tex, clip);
}

void AddImage(UiDrawList& out, const UiDrawItem& item, const Image& img) {
    RectTransform* rt = img.rectTransform();
    if (!rt) return;
    const Frame f(item, rt->rect());
    std::shared_ptr<Texture> tex;
    Vec2 uv0(0, 0), uv1(1, 1);
    // Without a usable texture tex stays null and the image is plain colour. The size test also
    // guards the divisions below.
    if (img.sprite && img.sprite->texture && img.sprite->texture->width() > 0 && img.sprite->texture->height() > 0) {
        const Sprite& s = *img.sprite;
        tex = s.texture;
        const float tw = float(tex->width()), th = float(tex->height());
        // Pixels become fractions of the texture: a sprite at x 64, 32 wide, in a texture 256 wide
        // covers u from 0.25 to 0.375.
        uv0 = {s.x / tw, s.y / th};
        uv1 = {(s.x + s.w) / tw, (s.y + s.h) / th};
    }
    const auto clip = ClipOf(item);
    // A grid takes precedence over a fill, because this branch returns before the type is looked
    // at.
    if (const auto g = img.Slices()) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                AddRect(out, f, {g->x[i], g->y[j], g->x[i + 1] - g->x[i], g->y[j + 1] - g->y[j]},
                        {g->u[i][0], g->v[j][0]}, {g->u[i][1], g->v[j][1]}, item.color, tex, clip);
        return;
    }
    const Rect draw = img.DrawRect();
    if (img.type == Image::Type::Filled) {
        if (img.fillMethod == Image::FillMethod::Horizontal || img.fillMethod == Image::FillMethod::Vertical) {
            // The part's uvs are interpolated within the whole draw rectangle, so the first 30 of
            // 100 units show the first 30 percent of the sprite instead of all of it squeezed.
            const Rect part = img.FilledRect();
            auto at = [&](Vec2 p) {
                return uv0 + (uv1 - uv0) * Vec2((p.x - draw.x) / std::max(draw.width, 1e-6f),
                                                (p.y - draw.y) / std::max(draw.height, 1e-6f));
            };
            AddRect(out, f, part, at(part.min()), at(part.max()), item.color, tex, clip);
        } else {
            AddRadialFill(out, f, img, draw, uv0, uv1, item.color, tex, clip);
        }
        return;
    }
    AddRect(out, f, draw, uv0, uv1, item.color, tex, clip);
}

void AddRawImage(UiDrawList& out, const UiDrawItem& item, const RawImage& raw) {
    RectTransform* rt = raw.rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Frame f(item, r);
    const Rect uv = raw.uvRect;
    AddRect(out, f, r, uv.min(), uv.max(), item.color, raw.texture, ClipOf(item));
}

TextLayoutSettings SettingsFor(const Text& t, Vec2 size, float scale) {
    TextLayoutSettings s;
    s.font = t.font;
    s.bold = t.fontStyle == Text::FontStyle::Bold || t.fontStyle == Text::FontStyle::BoldAndItalic;
    s.italic = t.fontStyle == Text::FontStyle::Italic || t.fontStyle == Text::FontStyle::BoldAndItalic;
    s.scale = scale;
    s.size = size;
    s.alignment = t.alignment;
    s.wrap = t.horizontalOverflow == Text::HorizontalWrapMode::Wrap;
    s.truncate = t.verticalOverflow == Text::VerticalWrapMode::Truncate;
    s.lineSpacing = t.lineSpacing;
    return s;
}

void AddText(UiDrawList& out, const UiDrawItem& item, const Text& text) {
    RectTransform* rt = text.rectTransform();
    if (!rt || text.text.empty()) return;
    const Rect r = rt->rect();
    Frame f(item, r);
    // Pixels per unit: how long one unit of the element is on screen.
    const float scale = std::max(glm::length(f.ex), 1e-3f);
    if (f.axisAligned() && f.ex.x > 0 && f.ey.y > 0) {
        // Whole pixels for the text box, so glyph bitmaps land on pixels unfiltered.
        f.origin = glm::round(f.origin);
    }
    TextLayout layout = TextLayout::Build(text.Runs(), SettingsFor(text, r.size(), scale));
    const auto& pages = FontEngine::Get().pages();
    const auto clip = ClipOf(item);
    // Runs carry the authored colours (the base colour or a <color> tag); the element's
    // tint and its canvas groups' alpha multiply them, as for every graphic.
    const Color tint = text.tint;
    const float groupAlpha = CanvasGroup::GroupAlpha(text.gameObject());
    for (const auto& q : layout.quads) {
        Color c = q.color * tint;
        c.a *= groupAlpha;
        // Glyph pixels to local units from the rectangle's lower-left corner.
        Rect local{r.x + q.rect.x / scale, r.y + q.rect.y / scale, q.rect.w / scale, q.rect.h / scale};
        // Dividing by scale and multiplying by ex in Frame cancel out: at scale 2, a glyph 10
        // pixels in lies 5 units in and lands 10 pixels from the origin again.
        AddRect(out, f, local, q.uv0, q.uv1, c, pages[size_t(q.page)], clip);
    }
}

}  // namespace

void UiBatcher::Build(UiDrawList& out) {
    out.Clear();
    for (const UiDrawItem& item : UiSystem::DrawList()) {
        if (!item.screenSpace) continue;
        // An empty clip rectangle hides the whole item, so its layout and geometry are not built
        // at all.
        if (item.clipped && (item.clipRect.width <= 0 || item.clipRect.height <= 0)) continue;
        if (auto* img = dynamic_cast<const Image*>(item.graphic)) AddImage(out, item, *img);
        else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) AddRawImage(out, item, *raw);
        else if (auto* text = dynamic_cast<const Text*>(item.graphic)) AddText(out, item, *text);
    }
}

Vec2 UiBatcher::MeasureText(const Text& text, float maxWidth) {
    float scale = 1;
    if (Canvas* c = text.canvas()) scale = std::max(c->rootCanvas()->effectiveScaleFactor(), 1e-3f);
    TextLayoutSettings s = SettingsFor(text, {maxWidth > 0 ? maxWidth : 0, 0}, scale);
    // These two replace the text's own overflow modes. Truncation has to be off because the
    // rectangle's height is 0, which would otherwise keep no line.
    s.wrap = maxWidth > 0;
    s.truncate = false;
    return TextLayout::Measure(text.Runs(), s);
}

void UiBatcher::InstallTextMeasurer() { Text::SetMeasurer(&UiBatcher::MeasureText); }

void UiBatcher::InstallHooks() {
    InstallTextMeasurer();
    // A missing camera, or a component that is not a Camera, falls back to the main one. With
    // neither, the result is false and origin and direction stay untouched.
    Canvas::SetScreenRayProvider([](Component* camera, Vec2 screen, Vec3& origin, Vec3& direction) {
        Camera* cam = dynamic_cast<Camera*>(camera);
        if (!cam) cam = Camera::main();
        if (!cam) return false;
        Ray r = cam->ScreenPointToRay(screen);
        origin = r.origin;
        direction = r.direction;
        return true;
    });
}

}  // namespace vistel
