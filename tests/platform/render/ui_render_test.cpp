// The UI drawn: text layout with FreeType, the UI model turned into triangles
// (colours through canvas groups, fills, clipping), and a composed screen drawn
// offscreen against its reference picture.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/media/texture.h"
#include "platform/render/font_engine.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_batcher.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "reference_image.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

std::vector<TextRun> Plain(const std::string& s, float size = 20) { return {TextRun{s, size, Color::White()}}; }

// ---- text layout ---------------------------------------------------------------

TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // without the gap, \x9F followed by e would be read as one number. As an example of a valid
    // pair, C5 BC gives 5 * 64 + 60 = 380, which is U+017C.
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string expected;
    } const rows[] = {
        {"ascii", "Ab", U"Ab"},
        {"polish", "\xC5\xBC\xC3\xB3\xC5\x82w", U"żółw"},
        {"german sharp s and umlaut", "Gr\xC3\xBC\xC3\x9F" "e", U"Grüße"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation byte", "a\x80" "b", U"a\uFFFDb"},
        {"truncated at the end", "a\xC5", U"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    // In the malformed rows each bad byte costs one replacement and decoding resumes at the next
    // byte. ED may not be followed by A0, so it is replaced alone; A0 and 80 are then stray
    // continuation bytes, which makes three.
    for (const Row& r : rows) EXPECT_EQ(DecodeUtf8(r.bytes), r.expected) << r.name;
}

TEST(TextLayoutTest, LettersOfEveryOfferedLanguageHaveGlyphs) {
    FontEngine& fe = FontEngine::Get();
    const int face = fe.Face("", false, false);
    ASSERT_GE(face, 0) << "DejaVuSans must be installed (fonts-dejavu-core)";
    // This glyph serves as the sample of the missing-glyph box. A letter counts as missing only
    // when width, height and advance all equal the sample's, since one equal measure may be
    // chance.
    const auto& missing = fe.GetGlyph(face, U'\U0010FFFD', 24);  // a private-use point DejaVu lacks
    for (char32_t c : std::u32string(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻäöüßÄÖÜñáéíóúü¿¡ÑÁÉÍÓÚ")) {
        const auto& g = fe.GetGlyph(face, c, 24);
        EXPECT_GE(g.page, 0) << std::hex << uint32_t(c);
        EXPECT_FALSE(g.width == missing.width && g.height == missing.height && g.advance == missing.advance)
            << "U+" << std::hex << uint32_t(c) << " drawn as the missing-glyph box";
    }
}

// Text at many large sizes would fill page after page: the atlas keeps to its pages,
// and a glyph whose page was emptied for others is drawn again when asked for.
TEST(TextLayoutTest, TheGlyphAtlasKeepsToItsPagesAndRedrawsEvictedGlyphs) {
    // Starting with an empty atlas makes the page count depend on this test alone. The reset at
    // the end keeps later tests from inheriting an atlas filled with large letters.
    FontEngine::ResetStatics();
    FontEngine& fe = FontEngine::Get();
    const int face = fe.Face("", false, false);
    ASSERT_GE(face, 0);
    // Held by value and not by reference, because the requests below may evict the glyph and the
    // comparison needs its first measurements.
    const FontEngine::Glyph first = fe.GetGlyph(face, U'A', 300);
    // Eight sizes from 300 to 405 with 26 letters each make 208 large glyphs. The page limit is
    // checked after each request, so even a brief excess is caught.
    for (int size = 300; size < 420; size += 15)
        for (char32_t c = U'A'; c <= U'Z'; ++c) {
            EXPECT_GE(fe.GetGlyph(face, c, size).page, 0);
            ASSERT_LE(fe.pages().size(), FontEngine::kMaxPages);
        }
    const FontEngine::Glyph again = fe.GetGlyph(face, U'A', 300);
    EXPECT_GE(again.page, 0);
    // Only the measurements are compared; a redrawn glyph may sit at another place in the atlas.
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.height, first.height);
    FontEngine::ResetStatics();
}

TEST(TextLayoutTest, LinesBreakAtSpacesAndInsideOverlongWords) {
    TextLayoutSettings s;
    // The box is far larger than the text, so these two measurements are taken without any
    // wrapping.
    s.size = {1000, 1000};
    const Vec2 one = TextLayout::Measure(Plain("word"), s);
    const Vec2 two = TextLayout::Measure(Plain("word word"), s);
    ASSERT_GT(one.x, 0);
    EXPECT_GT(two.x, 2 * one.x) << "a blank between the words";

    // One and a half word widths hold one word but not a blank and a second word, so three words
    // need three lines.
    s.size.x = one.x * 1.5f;
    TextLayout wrapped = TextLayout::Build(Plain("word word word"), s);
    EXPECT_EQ(wrapped.lineCount, 3);
    EXPECT_NEAR(wrapped.size.x, one.x, 0.5f) << "blanks at a break do not count";
    // Three words of four letters make 12 quads; blanks take up width but draw nothing.
    EXPECT_EQ(wrapped.quads.size(), 12u);

    // The width is still one and a half times "word" and the text has no blank, so the break has
    // to fall between letters.
    TextLayout longWord = TextLayout::Build(Plain("abcdefghijklmnopqrstuvwxyz"), s);
    EXPECT_GE(longWord.lineCount, 2);
    EXPECT_EQ(longWord.quads.size(), 26u) << "no letter lost at a break";

    TextLayout explicitBreak = TextLayout::Build(Plain("a\nb\n\nc"), s);
    // The empty line between the two breaks counts: a, b, nothing, c.
    EXPECT_EQ(explicitBreak.lineCount, 4);

    // The narrow width stays in force, so the single line comes from the switch and not from the
    // space available.
    s.wrap = false;
    EXPECT_EQ(TextLayout::Build(Plain("word word word"), s).lineCount, 1);

    // The font's kerning closes up "AV"; runs of different sizes are not kerned together.
    const float a = TextLayout::Measure(Plain("A"), s).x, v = TextLayout::Measure(Plain("V"), s).x;
    // The half unit of margin keeps a rounding difference from passing for kerning.
    EXPECT_LT(TextLayout::Measure(Plain("AV"), s).x, a + v - 0.5f);
    std::vector<TextRun> apart{{"A", 20, Color::White()}, {"V", 24, Color::White()}};
    EXPECT_GT(TextLayout::Measure(apart, s).x, a + v);
}

TEST(TextLayoutTest, AlignmentTruncationAndRichSizes) {
    TextLayoutSettings s;
    s.size = {300, 100};
    s.alignment = TextAnchor::MiddleCenter;
    TextLayout centred = TextLayout::Build(Plain("Mitte"), s);
    ASSERT_FALSE(centred.quads.empty());
    // The limits start inverted so that the first quad replaces them all. The box around all quads
    // then stands for the drawn text, and its middle should lie at (150, 50), the middle of the
    // 300 x 100 area.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (auto& q : centred.quads) {
        left = std::min(left, q.rect.x);
        right = std::max(right, q.rect.xMax());
        bottom = std::min(bottom, q.rect.y);
        top = std::max(top, q.rect.yMax());
    }
    EXPECT_NEAR((left + right) / 2, 150, 3);
    EXPECT_NEAR((bottom + top) / 2, 50, 6);

    // Three lines of 20-unit text are about 70 units high: 50 keeps two of them.
    s.size = {300, 50};
    s.alignment = TextAnchor::UpperLeft;
    TextLayout cut = TextLayout::Build(Plain("one\ntwo\nthree"), s);
    // `lineCount` tells how many lines the text was broken into, `shownLines` how many are left
    // after truncation; a cut lowers only the second.
    EXPECT_EQ(cut.lineCount, 3);
    EXPECT_EQ(cut.shownLines, 2);
    s.truncate = false;
    EXPECT_EQ(TextLayout::Build(Plain("one\ntwo\nthree"), s).shownLines, 3);

    // A bigger run makes its line taller; the scale sets the pixel size, not the units.
    const float plainHeight = TextLayout::Measure(Plain("x"), s).y;
    // The tallest run sets the height of the whole line, so a 40-unit letter beside a 20-unit one
    // doubles it.
    std::vector<TextRun> mixed{{"x", 20, Color::White()}, {"X", 40, Color::White()}};
    EXPECT_NEAR(TextLayout::Measure(mixed, s).y, 2 * plainHeight, 1);
    s.scale = 3;
    EXPECT_NEAR(TextLayout::Measure(Plain("x"), s).y, plainHeight, 0.5f);
    TextLayout sharp = TextLayout::Build(Plain("x"), s);
    ASSERT_EQ(sharp.quads.size(), 1u);
    // Measure answers in units, while the quads come in pixels. A lower-case x of size 20 is lower
    // than 20 units, so a height above 20 can only come from the scale.
    EXPECT_GT(sharp.quads[0].rect.h, 20) << "glyphs rasterised at three times the size";
}

// ---- the UI model into triangles --------------------------------------------------

bool Near(const PixelRect& a, const PixelRect& b) {
    // A hundredth of a pixel absorbs the float rounding of the canvas scale, which is a third and
    // has no exact binary value.
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.w - b.w) < 0.01f &&
           std::abs(a.h - b.h) < 0.01f;
}

// Gives each test a 360 x 640 screen with one scaled canvas. A test hangs its elements below
// `canvas`, using the helpers, and then calls Build to get the triangles for the current state of
// the model. It may change the model and call Build again as often as it likes.
class UiRenderTest : public test::EngineTest {
public:
    void SetUp() override {
        Screen::ResetStatics();
        Screen::SetSize(360, 640);
        UiSystem::Install();
        UiBatcher::InstallHooks();
        Object* root = Object::Create("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        auto scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        // Width and height give the same ratio, 360 / 1080 = 640 / 1920 = 1/3, so the match weight
        // has no influence. Sizes in the tests are canvas units, and the expected positions are
        // pixels at a third of them.
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
    }

    // An element anchored at a point of its parent (or stretched when the anchors differ).
    RectTransform* Element(Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                           Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        Object* o = Object::Create(name, parent);
        auto rt = o->AddComponent<RectTransform>();
        // Where the two anchors differ along an axis, `size` is added to the stretched extent
        // instead of being the size itself: 0 fills the parent, and -20 leaves the element 20
        // units smaller.
        rt->Set(anchorMin, anchorMax, pivot, position, size);
        return rt;
    }
    Image* Box(Object* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color c) {
        auto img = Element(parent, name, anchor, anchor, position, size)->gameObject()->AddComponent<Image>();
        img->color = c;
        return img;
    }
    Text* Label(Object* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, const std::string& s,
                int fontSize, Color c = Color::Black()) {
        auto t = Element(parent, name, anchor, anchor, position, size)->gameObject()->AddComponent<Text>();
        t->text = s;
        t->fontSize = fontSize;
        t->color = c;
        return t;
    }
    UiDrawList Build() {
        // Without this step the triangles would be built from the layout of the previous frame,
        // and changes made since then would not show.
        Step();  // the layout pass runs in the Render phase
        UiDrawList list;
        UiBatcher::Build(list);
        return list;
    }

    // Set in SetUp and owned by its object, so it is not deleted here.
    Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, ColoursCarryTheAlphaOfEveryEnclosingGroup) {
    Object* outer = Element(canvas->gameObject(), "Outer", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600})->gameObject();
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Object* inner = Element(outer, "Inner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300})->gameObject();
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Box(inner, "Box", {0.5f, 0.5f}, {0, 0}, {90, 90}, {1, 0, 0, 0.8f});
    Label(inner, "Label", {0.5f, 0.5f}, {0, 0}, {300, 90}, "Ab<color=#00FF00FF>c</color>", 40, {0, 0, 1, 1});

    UiDrawList list = Build();
    ASSERT_GE(list.vertices().size(), 4u);
    // The box was created before the label and is drawn first, so the first four vertices are its
    // own. Its alpha passes through both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(list.vertices()[0].color.a, 0.8f * 0.25f);
    // A 90-unit box at a third of the reference size is 30 pixels, centred on the screen.
    EXPECT_NEAR(list.vertices()[0].position.x, 180 - 15, 0.01);
    EXPECT_NEAR(list.vertices()[2].position.y, 320 + 15, 0.01);
    int blue = 0, green = 0;
    // Each letter has four vertices, so a step of 4 visits every letter once and the sums count
    // letters. Characters of the tag would raise the blue count if they were drawn.
    for (size_t i = 4; i < list.vertices().size(); i += 4) {
        const Color c = list.vertices()[i].color;
        EXPECT_FLOAT_EQ(c.a, 0.25f);
        blue += c.b == 1;
        green += c.g == 1;
    }
    EXPECT_EQ(blue, 2);
    EXPECT_EQ(green, 1) << "a <color> run keeps its own colour under the groups' alpha";

    inner->GetComponent<CanvasGroup>()->alpha = 0;
    // A group at alpha 0 yields no triangles at all, rather than fully transparent ones.
    EXPECT_TRUE(Build().Empty());
}

TEST_F(UiRenderTest, FillsCoverTheirShareOfTheImage) {
    auto img = Box(canvas->gameObject(), "Bar", {0.5f, 0.5f}, {0, 0}, {600, 300}, Color::White());
    img->type = Image::Type::Filled;
    // Sums the triangle areas as half the cross product of two edges. The absolute value makes the
    // winding irrelevant, and an empty list gives 0, which the last row relies on.
    auto area = [](const UiDrawList& l) {
        double a = 0;
        const auto& v = l.vertices();
        const auto& idx = l.indices();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec2 p = v[idx[i]].position, q = v[idx[i + 1]].position, r = v[idx[i + 2]].position;
            a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        }
        return a;
    };
    const double full = 200.0 * 100.0;  // in pixels at a third of the size
    // A radial amount is a share of the angle, not of the area. One eighth of a turn from the
    // vertical sweeps 45 degrees, and in the 200 x 100 picture that cuts out a triangle with legs
    // of 50 and 50: 1250 of 20000 square pixels, or 0.0625.
    struct Row {
        Image::FillMethod method;
        int origin;
        float amount;
        double share;
    } const rows[] = {
        {Image::FillMethod::Horizontal, 0, 0.6f, 0.6},  {Image::FillMethod::Vertical, 1, 0.25f, 0.25},
        {Image::FillMethod::Radial360, 0, 0.5f, 0.5},   {Image::FillMethod::Radial360, 2, 0.125f, 0.125 * 0.5},
        {Image::FillMethod::Radial180, 0, 0.5f, 0.5},   {Image::FillMethod::Radial90, 0, 1.0f, 1.0},
        {Image::FillMethod::Radial360, 0, 0.0f, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.method) << " origin " << r.origin << " amount " << r.amount);
        img->fillMethod = r.method;
        img->fillOrigin = r.origin;
        img->fillAmount = r.amount;
        EXPECT_NEAR(area(Build()) / full, r.share, 0.01);
    }

    // Horizontal from the right keeps the right part of the texture.
    auto tex = Texture2D::Create(4, 4);
    img->sprite = Sprite::Create(tex, {0.5f, 0.5f}, 100);
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->fillAmount = 0.25f;
    UiDrawList l = Build();
    ASSERT_EQ(l.vertices().size(), 4u);
    // The fill takes the last quarter of the width, so it starts at u = 0.75 and at pixel 230,
    // which is 50 left of the picture's right edge at 280.
    EXPECT_NEAR(l.vertices()[0].uv.x, 0.75f, 1e-5);
    EXPECT_NEAR(l.vertices()[0].position.x, 180 + 100 - 50, 0.01);
}

// A sliced image's parts: lower-left and upper-right corner in pixels and in texture
// coordinates, left to right, then bottom to top.
struct SlicePart {
    Vec2 min, max, uvMin, uvMax;
};

std::vector<SlicePart> SliceParts(const UiDrawList& l) {
    std::vector<SlicePart> parts;
    const auto& v = l.vertices();
    // Each part has four vertices of its own, with the lower-left corner first and the opposite
    // corner third, so these two describe the whole rectangle.
    for (size_t i = 0; i + 3 < v.size(); i += 4) parts.push_back({v[i].position, v[i + 2].position, v[i].uv, v[i + 2].uv});
    return parts;
}

TEST_F(UiRenderTest, SlicedImagesKeepTheirCornersAndStretchTheRest) {
    // A 32 x 32 sprite in the middle of a 64 x 32 texture, with a frame of 6 (left),
    // 3 (bottom), 9 (right) and 12 (top) pixels; at 50 pixels per unit on a canvas of 100
    // they are twice that in canvas units, and a third of that on this screen.
    auto tex = Texture2D::Create(64, 32);
    auto sprite = Sprite::Create(tex, {0.5f, 0.5f}, 50);
    // Only the horizontal range is narrowed; vertically the sprite keeps the full 32 rows of the
    // texture.
    sprite->x = 16;
    sprite->w = 32;
    sprite->border = {6, 3, 9, 12};
    auto img = Box(canvas->gameObject(), "Panel", {0.5f, 0.5f}, {0, 0}, {300, 150}, Color::White());
    img->sprite = sprite;
    img->type = Image::Type::Sliced;

    // Texture coordinates of the columns and rows: the corners' texels whole, the
    // stretched middle half a texel inside its own.
    const float us[3][2] = {{16 / 64.0f, 22 / 64.0f}, {22.5f / 64, 38.5f / 64}, {39 / 64.0f, 48 / 64.0f}};
    const float vs[3][2] = {{0, 3 / 32.0f}, {3.5f / 32, 19.5f / 32}, {20 / 32.0f, 1}};
    // `xs` and `ys` hold the four edges of the three columns and rows, and `cells` names the parts
    // expected, in drawing order. A failed ASSERT leaves only this lambda, so the test goes on
    // with its next size.
    auto expectParts = [&](const std::vector<SlicePart>& parts, const std::vector<float>& xs,
                           const std::vector<float>& ys, const std::vector<std::pair<int, int>>& cells) {
        ASSERT_EQ(parts.size(), cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            const auto [i, j] = cells[k];
            SCOPED_TRACE(testing::Message() << "column " << i << " row " << j);
            EXPECT_NEAR(parts[k].min.x, xs[size_t(i)], 0.01);
            EXPECT_NEAR(parts[k].max.x, xs[size_t(i) + 1], 0.01);
            EXPECT_NEAR(parts[k].min.y, ys[size_t(j)], 0.01);
            EXPECT_NEAR(parts[k].max.y, ys[size_t(j) + 1], 0.01);
            EXPECT_NEAR(parts[k].uvMin.x, us[i][0], 1e-5);
            EXPECT_NEAR(parts[k].uvMax.x, us[i][1], 1e-5);
            EXPECT_NEAR(parts[k].uvMin.y, vs[j][0], 1e-5);
            EXPECT_NEAR(parts[k].uvMax.y, vs[j][1], 1e-5);
        }
    };

    // 100 x 50 pixels about the centre (180, 320): the corners 4, 2, 6 and 8 pixels.
    std::vector<std::pair<int, int>> all;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) all.emplace_back(i, j);
    // The edges follow from the frame: 130 + 4 = 134 and 230 - 6 = 224 across, 295 + 2 = 297 and
    // 345 - 8 = 337 upwards.
    expectParts(SliceParts(Build()), {130, 134, 224, 230}, {295, 297, 337, 345}, all);

    // 10 x 5 pixels: left and right fit exactly (no middle column), bottom and top are
    // twice the height and shrink to half, keeping their share; the corners stay whole.
    img->rectTransform()->SetSizeDelta({30, 15});
    expectParts(SliceParts(Build()), {175, 179, 179, 185}, {317.5f, 318.5f, 318.5f, 322.5f},
                {{0, 0}, {2, 0}, {0, 2}, {2, 2}});

    // Without a frame, and as any other type, the sprite is one quad over its rectangle.
    for (auto [type, border] : {std::pair{Image::Type::Sliced, Vec4(0)}, std::pair{Image::Type::Simple, sprite->border}}) {
        img->type = type;
        sprite->border = border;
        const auto parts = SliceParts(Build());
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_NEAR(parts[0].min.x, 175, 0.01);
        EXPECT_NEAR(parts[0].uvMin.x, us[0][0], 1e-5);
        EXPECT_NEAR(parts[0].uvMax.y, 1, 1e-5);
    }
}

TEST_F(UiRenderTest, ScrollViewsAndMasksClipTheirContent) {
    auto view = Element(canvas->gameObject(), "Scroll", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    auto scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto viewport = Element(view->gameObject(), "Viewport", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The content hangs from the viewport's top and is three times as high, so an unclipped
    // picture would reach far below the view.
    auto content = Element(viewport->gameObject(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, 900}, {0.5f, 1});
    scroll->viewport = viewport;
    scroll->content = content;
    content->gameObject()->AddComponent<Image>();
    Box(canvas->gameObject(), "Outside", {0.5f, 0.5f}, {0, 600}, {60, 60}, Color::White());

    UiDrawList l = Build();
    ASSERT_EQ(l.batches().size(), 2u);
    ASSERT_TRUE(l.batches()[0].clip.has_value());
    // The view measures 200 x 100 pixels about (180, 320), so its lower-left corner is (80, 270).
    // The viewport fills the view, and the clip is the viewport's rectangle, not that of the
    // taller content.
    EXPECT_TRUE(Near(*l.batches()[0].clip, {80, 270, 200, 100}));
    EXPECT_FALSE(l.batches()[1].clip.has_value()) << "what lies outside the scroll view is not clipped";

    // A mask inside clips further; a canvas switched off draws nothing.
    Object* inner = Element(content->gameObject(), "Masked", {0.5f, 1}, {0.5f, 1}, {0, -150}, {150, 150})->gameObject();
    inner->AddComponent<RectMask2D>();
    Box(inner, "Dot", {0.5f, 0.5f}, {0, 0}, {300, 300}, Color::White());
    l = Build();
    bool found = false;
    for (auto& b : l.batches())
        if (b.clip && Near(*b.clip, {155, 295, 50, 50})) found = true;
    // The streamed text is evaluated only when the check fails; it then lists the clip rectangles
    // that were found.
    EXPECT_TRUE(found) << [&] {
        std::string all;
        for (auto& b : l.batches())
            if (b.clip) all += " (" + std::to_string(b.clip->x) + "," + std::to_string(b.clip->y) + "," +
                               std::to_string(b.clip->w) + "," + std::to_string(b.clip->h) + ")";
        return all;
    }();
    canvas->SetEnabled(false);
    EXPECT_TRUE(Build().Empty());
}

TEST_F(UiRenderTest, WorldSpaceCanvasesAreHitAlongTheCameraRay) {
    auto cam = Object::Create("Camera")->AddComponent<Camera>();
    Object* world = Object::Create("World");
    auto rt = world->AddComponent<RectTransform>();
    auto wc = world->AddComponent<Canvas>();
    wc->renderMode = RenderMode::WorldSpace;
    rt->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // 100 units at a scale of 0.01 make a square one world unit wide, five units in front of the
    // camera.
    rt->SetLocalScale({0.01f, 0.01f, 0.01f});
    rt->SetPosition({0, 0, 5});
    Object* face = Element(world, "Face", {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    face->AddComponent<Image>();
    // The face is stretched to its parent, so the layout has to run once before it has a rectangle
    // to hit.
    Step();
    const Vec2 centre(180, 320);
    EXPECT_EQ(EventSystem::RaycastTop(centre), face) << "the main camera serves when the canvas names none";
    EXPECT_EQ(EventSystem::RaycastTop({10, 10}), nullptr);
    // The camera moves 3 sideways while the square reaches only 0.5 from its centre, so the ray
    // through the middle of the screen passes it by. No further Step runs, so the ray must follow
    // the camera's present position.
    cam->transform()->SetPosition({3, 0, 0});
    wc->worldCamera = cam;
    EXPECT_EQ(EventSystem::RaycastTop(centre), nullptr);
}

// ---- a composed screen against its reference --------------------------------------

TEST_F(UiRenderTest, ScreenMatchesReference) {
    auto offscreen = OffscreenRenderer::Create(0);
    ASSERT_TRUE(offscreen) << offscreen.error();
    Object* root = canvas->gameObject();

    // Siblings are painted in the order they are created: the background has to come first or it
    // would cover the rest.
    auto bg = Element(root, "Background", {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>();
    bg->color = {0.96f, 0.95f, 0.92f, 1};
    auto header = Element(root, "Header", {0, 1}, {1, 1}, {0, 0}, {0, 220}, {0.5f, 1})->gameObject();
    header->AddComponent<Image>()->color = {0.10f, 0.24f, 0.42f, 1};
    auto title = Label(header, "Title", {0.5f, 0.5f}, {0, 0}, {1000, 160}, "Witaj! Zażółć gęślą jaźń", 64, Color::White());
    title->alignment = TextAnchor::MiddleCenter;

    // A column of rows laid out by a vertical group.
    auto column = Element(root, "Rows", {0, 1}, {1, 1}, {0, -260}, {-120, 560}, {0.5f, 1})->gameObject();
    auto group = column->AddComponent<VerticalLayoutGroup>();
    group->spacing = 30;
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandWidth = group->childForceExpandHeight = true;
    const char* rows[] = {"Größe: <size=72>XL</size>", "<color=#D03020FF>Neu</color> im Katalog", "Año de diseño"};
    for (const char* r : rows) {
        // The size given here is replaced, since the group controls both directions. Without
        // padding, three rows and two gaps of 30 share 560 units, about 167 for each row.
        auto row = Element(column, "Row", {0, 1}, {0, 1}, {0, 0}, {100, 100})->gameObject();
        row->AddComponent<Image>()->color = Color::White();
        auto t = Label(row, "Text", {0, 0}, {0, 0}, {0, 0}, r, 54);
        // The label is stretched over its row and 60 units narrower, which leaves a margin of 30
        // on either side.
        t->rectTransform()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, 0});
        t->alignment = TextAnchor::MiddleLeft;
    }

    // Progress: a horizontal fill and a radial one, on a sprite of two colours.
    auto tex = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, y < 4 ? Color{0.15f, 0.65f, 0.35f, 1} : Color{0.25f, 0.8f, 0.45f, 1});
    tex->Apply();
    auto sprite = Sprite::Create(tex, {0.5f, 0.5f}, 100);
    auto bar = Box(root, "Progress", {0.5f, 0.5f}, {0, -200}, {840, 48}, Color::White());
    bar->sprite = sprite;
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.65f;
    // The fill method and origin are not set, so the reference picture also depends on their
    // defaults.
    auto dial = Box(root, "Dial", {0.5f, 0.5f}, {-300, -420}, {220, 220}, Color::White());
    dial->sprite = sprite;
    dial->type = Image::Type::Filled;
    dial->fillAmount = 0.7f;

    // A faded panel: everything in it at 40 % of its colour's alpha.
    auto panel = Element(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {150, -420}, {560, 220})->gameObject();
    // The group's alpha goes into each element's own colour, so the label is blended over the
    // already faded panel instead of the two being faded as one picture.
    panel->AddComponent<CanvasGroup>()->alpha = 0.4f;
    panel->AddComponent<Image>()->color = {0.10f, 0.24f, 0.42f, 1};
    Label(panel, "Faded", {0.5f, 0.5f}, {0, 0}, {520, 200}, "Gedämpft", 60, Color::White())->alignment =
        TextAnchor::MiddleCenter;

    // A raw image showing the lower half of its texture.
    auto raw = Element(root, "Raw", {0.5f, 0}, {0.5f, 0}, {-250, 250}, {300, 150})->gameObject()->AddComponent<RawImage>();
    raw->texture = tex;
    // Half of v covers four of the eight texel rows, so only one of the two colours may appear; a
    // flipped axis would show the other.
    raw->uvRect = {0, 0, 1, 0.5f};

    // A scroll view whose long list is cut at the viewport.
    auto scrollRt = Element(root, "Scroll", {0.5f, 0}, {0.5f, 0}, {200, 250}, {480, 300});
    scrollRt->gameObject()->AddComponent<Image>()->color = {0.85f, 0.85f, 0.85f, 1};
    auto scroll = scrollRt->gameObject()->AddComponent<ScrollRect>();
    // The viewport is 20 units smaller than the view in both directions, so a grey rim of 10
    // remains around the list. Its height of 280 shows less than half of the 700-unit content.
    auto viewport = Element(scrollRt->gameObject(), "Viewport", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    auto content = Element(viewport->gameObject(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, 700}, {0.5f, 1});
    scroll->viewport = viewport;
    scroll->content = content;
    auto list = Label(content->gameObject(), "List", {0, 0}, {0, 0}, {0, 0},
                      "Eins\nZwei\nDrei\nVier\nFünf\nSechs\nSieben", 48);
    list->rectTransform()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0});

    UiDrawList l = Build();
    // The size has to be that of the screen set in SetUp, because the list already holds pixel
    // positions. The list is passed by pointer and must live until the call returns.
    auto img = (*offscreen)->Render(360, 640, &l);
    ASSERT_TRUE(img) << img.error();
    // Comparing with an empty string, instead of testing for emptiness, makes a failure print the
    // description and the paths of the saved pictures.
    EXPECT_EQ(test::MatchReference(*img, "ui_screen.png"), "");
}

}  // namespace
}  // namespace vistel
