// Canvases on the screen: scale factors, canvas and screen pixels, refitting, and
// canvas groups handing alpha and input flags down.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

// Checks the path from a screen size to what ends up on it. The parameterised cases call
// CanvasScaler's arithmetic directly, with no scene. The CanvasFit tests then apply such a factor
// to a live canvas and read the resulting rectangles in canvas units and in screen pixels, on a
// screen that starts at 400 × 800. The GroupChain cases look at the other thing a canvas hierarchy
// hands down: alpha and input flags, combined from the leaf up through its groups.
struct ScaleCase {
    const char* name;
    Vec2 screen, reference;
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    // matchWidthOrHeight runs from 0 (width ratio) to 1 (height ratio), and a dpi of 0 stands for
    // an unknown density.
    float matchWidthOrHeight, dpi, expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScaleCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScalerFactor : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalerFactor, FromScreenAndReference) {
    const ScaleCase& c = GetParam();
    CanvasScaler s;
    s.uiScaleMode = c.mode;
    s.referenceResolution = c.reference;
    s.screenMatchMode = c.match;
    s.matchWidthOrHeight = c.matchWidthOrHeight;
    // Set for every case, so a mode that wrongly used it would show up. With an unknown density
    // the expected result is 1, which proves the fallback is not this field.
    s.scaleFactor = 2;
    EXPECT_FLOAT_EQ(s.ComputeScaleFactor(c.screen, c.dpi), c.expected);
}

using SM = CanvasScaler::ScaleMode;
using MM = CanvasScaler::ScreenMatchMode;
INSTANTIATE_TEST_SUITE_P(
    Canvas, ScalerFactor,
    ::testing::Values(
        ScaleCase{"HalfTheReferenceWidth", {540, 960}, {1080, 1920}, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, 0, 0.5f},
        ScaleCase{"LandscapeMatchingHeight", {1920, 1080}, {1080, 1920}, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 1, 0, 1080.0f / 1920},
        ScaleCase{"HalfwayIsTheGeometricMean", {1920, 1080}, {1080, 1920}, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0.5f, 0,
                  std::sqrt((1920.0f / 1080) * (1080.0f / 1920))},
        ScaleCase{"ExpandTakesTheSmallerRatio", {1920, 1080}, {1080, 1920}, SM::ScaleWithScreenSize, MM::Expand, 0, 0, 1080.0f / 1920},
        ScaleCase{"ShrinkTakesTheLargerRatio", {1920, 1080}, {1080, 1920}, SM::ScaleWithScreenSize, MM::Shrink, 0, 0, 1920.0f / 1080},
        ScaleCase{"ConstantPixelSizeIsTheFactor", {1920, 1080}, {1080, 1920}, SM::ConstantPixelSize, MM::MatchWidthOrHeight, 0, 0, 2},
        ScaleCase{"PhysicalWithUnknownDensityFallsBack", {100, 100}, {1, 1}, SM::ConstantPhysicalSize, MM::MatchWidthOrHeight, 0, 0, 1},
        ScaleCase{"PhysicalFromDensity", {100, 100}, {1, 1}, SM::ConstantPhysicalSize, MM::MatchWidthOrHeight, 0, 192, 2},
        ScaleCase{"BrokenReferenceScalesByOne", {100, 100}, {0, 0}, SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class CanvasFit : public UiTest {};

TEST_F(CanvasFit, ScaledCanvasMapsCanvasUnitsToScreenPixels) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {800, 1600};
    // The new scaler settings are read back without a frame in between, so the refit has to be
    // forced here. The factor is 400 / 800 = 0.5, and the canvas then measures 400 / 0.5 = 800 by
    // 800 / 0.5 = 1600 units.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(canvas->effectiveScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->rectTransform()->rect().size(), Vec2(800, 1600));

    // Anchor and pivot both sit at the upper right, so the box spans 700 to 800 and 1500 to 1600
    // in canvas units. Halving origin and size gives the screen rectangle.
    RectTransform* corner = MakeRect("Corner", canvas->gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    EXPECT_EQ(corner->ScreenRect(), (Rect{350, 750, 50, 50}));
    EXPECT_EQ(corner->CanvasRect(), (Rect{700, 1500, 100, 100}));
    RectTransform* middle = MakeRect("Middle", canvas->gameObject(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    EXPECT_EQ(middle->position(), Vec3(200, 400, 0)) << "world coordinates are screen pixels";
}

TEST_F(CanvasFit, ScreenChangesRefitAtTheNextLayoutPass) {
    Canvas* canvas = MakeCanvas();
    // Anchors from corner to corner with no extra size make this element copy the canvas
    // rectangle, so it shows when the canvas was last fitted.
    RectTransform* full = MakeRect("Full", canvas->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    EXPECT_EQ(full->ScreenRect(), (Rect{0, 0, 400, 800}));
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Step();
    EXPECT_EQ(full->ScreenRect(), (Rect{0, 0, 800, 400})) << "the Render phase refits";
    Screen::SetSize(300, 300);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(full->ScreenRect(), (Rect{0, 0, 300, 300})) << "and so does a forced update, at once";
}

TEST_F(CanvasFit, ScreenPointsMapIntoRotatedAndScaledElements) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect("R", canvas->gameObject(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 20});
    // The box is centred on (200, 400). Upright it covers x 190 to 210 and y 350 to 450, so (245,
    // 400), which lay inside the unrotated 150 to 250, now misses.
    r->SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(r->ContainsScreenPoint({200, 445})) << "turned upright: 20 wide, 100 high";
    EXPECT_FALSE(r->ContainsScreenPoint({245, 400}));
    r->SetLocalRotation(kIdentity);
    r->SetLocalScale({2, 2, 1});
    EXPECT_TRUE(r->ContainsScreenPoint({295, 400}));
    Vec2 local;
    // Local coordinates count from the pivot, here the centre, and undo the scale: (300 - 200, 410
    // - 400) / 2 = (50, 5).
    ASSERT_TRUE(r->ScreenPointToLocal({300, 410}, local));
    EXPECT_EQ(local, Vec2(50, 5));
}

struct GroupCase {
    const char* name;
    float outerAlpha, innerAlpha;
    // Inputs for the two groups. innerIgnoresParents cuts the chain at the inner group, and
    // outerEnabled switches the outer component off while its values stay set.
    bool outerInteractable, innerInteractable, outerBlocks, innerBlocks, innerIgnoresParents, outerEnabled;
    // From here on, the expected results for the leaf. The alpha is that of the groups alone,
    // without the image's own.
    float alpha;
    bool interactable, blocks;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because UiTest is already a test fixture, and
// TestWithParam would bring in a second Test base.
class GroupChain : public UiTest, public ::testing::WithParamInterface<GroupCase> {};

// Canvas / Outer (group) / Inner (group) / Leaf (image): what the leaf gets.
TEST_P(GroupChain, LeafInheritsFromBothGroups) {
    const GroupCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    RectTransform* outer = MakeBox("Outer", canvas->gameObject(), 0, 0, 100, 100);
    RectTransform* inner = MakeBox("Inner", outer->gameObject(), 0, 0, 100, 100);
    RectTransform* leaf = MakeBox("Leaf", inner->gameObject(), 0, 0, 100, 100);
    auto* og = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* ig = inner->gameObject()->AddComponent<CanvasGroup>();
    og->alpha = c.outerAlpha;
    og->interactable = c.outerInteractable;
    og->blocksRaycasts = c.outerBlocks;
    og->SetEnabled(c.outerEnabled);
    ig->alpha = c.innerAlpha;
    ig->interactable = c.innerInteractable;
    ig->blocksRaycasts = c.innerBlocks;
    ig->ignoreParentGroups = c.innerIgnoresParents;
    auto* image = leaf->gameObject()->AddComponent<Image>();
    image->color = {1, 1, 1, 0.5f};
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(leaf->gameObject()), c.alpha);
    // The image's own alpha multiplies on top of the groups' product: in AlphasMultiply, 0.5 × 0.5
    // × 0.5 = 0.125.
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.5f * c.alpha);
    EXPECT_EQ(CanvasGroup::IsInteractable(leaf->gameObject()), c.interactable);
    EXPECT_EQ(CanvasGroup::BlocksRaycasts(leaf->gameObject()), c.blocks);
}

// Ignoring parents drops the outer values but not the group's own, so InnerCutsEvenWhenIgnoring
// still ends up with both flags off. A disabled outer group contributes nothing, neither its alpha
// of 0.1 nor its two false flags.
INSTANTIATE_TEST_SUITE_P(
    Canvas, GroupChain,
    ::testing::Values(
        GroupCase{"AlphasMultiply", 0.5f, 0.5f, true, true, true, true, false, true, 0.25f, true, true},
        GroupCase{"OuterNotInteractable", 1, 1, false, true, true, true, false, true, 1, false, true},
        GroupCase{"OuterLetsPointersThrough", 1, 1, true, true, false, true, false, true, 1, true, false},
        GroupCase{"InnerIgnoresItsParents", 0.5f, 0.8f, false, true, false, true, true, true, 0.8f, true, true},
        GroupCase{"InnerCutsEvenWhenIgnoring", 1, 0.8f, true, false, true, false, true, true, 0.8f, false, false},
        GroupCase{"DisabledGroupCountsForNothing", 0.1f, 1, false, true, false, true, false, false, 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistel::test
