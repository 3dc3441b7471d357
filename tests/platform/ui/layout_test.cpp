// Layout groups, layout elements and content size fitters.

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/content_size_fitter.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

// Child rectangles as "x,y,w,h" of their lower-left corner in the group's rectangle.
std::vector<std::string> Cells(RectTransform* group) {
    std::vector<std::string> out;
    Rect g = group->rect();
    for (int i = 0; i < group->childCount(); ++i) {
        auto* rt = dynamic_cast<RectTransform*>(group->GetChild(i));
        // localPosition is the child's pivot measured from the group's pivot, so r.x steps from
        // there to the child's own corner and g.x takes off the way from the group's pivot to its
        // corner. The result is independent of both pivots. The %g format keeps six significant
        // digits, which is why thirds appear as 151.667 or 73.3333 in the expected cells.
        Vec3 p = rt->localPosition();
        Rect r = rt->rect();
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g,%g,%g,%g", p.x + r.x - g.x, p.y + r.y - g.y, r.width, r.height);
        out.push_back(buf);
    }
    return out;
}

struct GroupCase {
    const char* name;
    bool vertical;
    bool controlWidth, controlHeight, expandWidth, expandHeight;
    TextAnchor alignment;
    // One string per child in child order, exactly as Cells prints them. The y value counts
    // upwards from the group's bottom edge, so the first child of a column has the largest one.
    std::vector<std::string> cells;
};
// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class Groups : public UiTest, public ::testing::WithParamInterface<GroupCase> {};

// A 200 × 300 group with padding (left 10, right 20, top 30, bottom 40) and spacing 5;
// three children of own size 50 × 40, the second one with a LayoutElement asking for
// preferred 80 × 60 and flexible width 1.
TEST_P(Groups, PlacesThreeChildren) {
    const GroupCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    RectTransform* g = MakeBox("G", canvas->gameObject(), 0, 0, 200, 300);
    HorizontalOrVerticalLayoutGroup* group;
    if (c.vertical) group = g->gameObject()->AddComponent<VerticalLayoutGroup>();
    else group = g->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    group->childControlWidth = c.controlWidth;
    group->childControlHeight = c.controlHeight;
    group->childForceExpandWidth = c.expandWidth;
    group->childForceExpandHeight = c.expandHeight;
    group->childAlignment = c.alignment;
    for (int i = 0; i < 3; ++i) {
        RectTransform* ch = MakeBox("C" + std::to_string(i), g->gameObject(), 0, 0, 50, 40);
        // The element's wishes count only along an axis whose size the group controls. In the
        // cases without control this child stays 50 × 40 like its neighbours.
        if (i == 1) {
            auto* le = ch->gameObject()->AddComponent<LayoutElement>();
            le->SetPreferredWidth(80);
            le->SetPreferredHeight(60);
            le->SetFlexibleWidth(1);
        }
    }
    Step();
    EXPECT_EQ(Cells(g), c.cells);
}

// The inner area is 200 − 10 − 20 = 170 wide and 300 − 30 − 40 = 230 high. An uncontrolled column
// needs 3 · 40 + 2 · 5 = 130, which leaves 100: centred, it starts 50 below the padding, at y =
// 300 − 30 − 50 − 40 = 180; expanded, each cell gains 33.33, so the rows step by 40 + 33.33 + 5 =
// 78.33. Where the group controls sizes, a child without a LayoutElement gets 0, so the controlled
// row needs 80 + 2 · 5 = 90 and its flexible child grows to 80 + 80 = 160.
INSTANTIATE_TEST_SUITE_P(
    Layout, Groups,
    ::testing::Values(
        // Own sizes, no expansion: the column sits where the alignment puts it.
        GroupCase{"VerticalUpperLeft", true, false, false, false, false, TextAnchor::UpperLeft,
                  {"10,230,50,40", "10,185,50,40", "10,140,50,40"}},
        GroupCase{"VerticalMiddleCenter", true, false, false, false, false, TextAnchor::MiddleCenter,
                  {"70,180,50,40", "70,135,50,40", "70,90,50,40"}},
        GroupCase{"VerticalLowerRight", true, false, false, false, false, TextAnchor::LowerRight,
                  {"130,130,50,40", "130,85,50,40", "130,40,50,40"}},
        // Expanding rows share the spare height, children keep their size in their cell.
        GroupCase{"VerticalExpandHeightUpperCenter", true, false, false, false, true, TextAnchor::UpperCenter,
                  {"70,230,50,40", "70,151.667,50,40", "70,73.3333,50,40"}},
        // Controlled sizes: widths fill the inner width (a flexible child may grow to the group's size),
        // heights are the preferred ones.
        GroupCase{"VerticalControlBoth", true, true, true, false, false, TextAnchor::UpperLeft,
                  {"10,270,0,0", "10,205,170,60", "10,200,0,0"}},
        // In a row the flexible child takes all spare width.
        GroupCase{"HorizontalControlWidth", false, true, false, false, false, TextAnchor::UpperLeft,
                  {"10,230,0,40", "15,230,160,40", "180,230,0,40"}},
        GroupCase{"HorizontalExpandWidthMiddleLeft", false, false, false, true, false, TextAnchor::MiddleLeft,
                  {"10,135,50,40", "68.3333,135,50,40", "126.667,135,50,40"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts how often the layout pass reaches it: a self-controller that keeps its own size.
struct CountingController : Component, ILayoutSelfController {
    VISTEL_COMPONENT(CountingController)
public:
    int passes = 0;
    // Only the horizontal step counts, so a pass that runs both axes adds one and not two.
    void SetLayoutHorizontal() override { ++passes; }
    void SetLayoutVertical() override {}
};

// Two root canvases, each with a text whose height a fitter follows and a counting
// controller; frames lay out only the canvas in which something changed, and only in the
// frame of the change.
class ChangedLayout : public UiTest {
protected:
    struct Screen_ {
        Canvas* canvas;
        Text* text;
        RectTransform* box;
        CountingController* counter;
    };
    Screen_ Make(const std::string& name) {
        Screen_ s;
        s.canvas = MakeCanvas(name);
        s.box = MakeBox(name + "Label", s.canvas->gameObject(), 0, 0, 100, 10);
        s.text = s.box->gameObject()->AddComponent<Text>();
        s.text->fontSize = 20;
        s.text->text = "one";
        auto* fit = s.box->gameObject()->AddComponent<ContentSizeFitter>();
        fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        // The counter has a box of its own beside the label, so it tells whether the canvas was
        // laid out at all, not whether its own object changed.
        s.counter = MakeBox(name + "Count", s.canvas->gameObject(), 0, 0, 10, 10)->gameObject()->AddComponent<CountingController>();
        return s;
    }
};

TEST_F(ChangedLayout, OnlyACanvasWhoseInputsChangedIsLaidOutAgain) {
    Screen_ a = Make("A"), b = Make("B");
    Step();
    // The baselines are read after the first frame, which lays out both new canvases. How many
    // passes that takes is left open; only the differences from here on matter.
    const int a0 = a.counter->passes, b0 = b.counter->passes;
    ASSERT_GT(a0, 0);
    Steps(3);
    EXPECT_EQ(a.counter->passes, a0) << "nothing changed: no layout";
    EXPECT_EQ(b.counter->passes, b0);

    const float oneLine = a.box->rect().height;
    // At font size 20 a line is 23 units high, so the fitter has to take the label from one line
    // (23) to three (69).
    a.text->text = "one\ntwo\nthree";  // written directly, as components do
    Step();
    EXPECT_GT(a.box->rect().height, oneLine) << "laid out in the frame of the change";
    EXPECT_EQ(a.counter->passes, a0 + 1);
    EXPECT_EQ(b.counter->passes, b0) << "the other canvas did not change";
    // The fitter has just resized the label itself. That write must not count as a new change, or
    // the canvas would be laid out again in each following frame.
    Step();
    EXPECT_EQ(a.counter->passes, a0 + 1);
}

TEST_F(ChangedLayout, TreeScreenAndPlacementChangesLayOutEveryCanvas) {
    Screen_ a = Make("A"), b = Make("B");
    Step();
    // Each change is made in canvas B or to the screen, but the counter read is the one in A:
    // these kinds of change are not narrowed down to one canvas. The cases run in order on the
    // same objects, so "and on again" relies on the case before it.
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"an object switched off", [&] { b.box->gameObject()->SetActive(false); }},
        {"and on again", [&] { b.box->gameObject()->SetActive(true); }},
        {"a component switched off", [&] { b.text->SetEnabled(false); }},
        {"a new object", [&] { MakeBox("New", b.canvas->gameObject(), 0, 0, 5, 5); }},
        {"a rectangle resized", [&] { b.box->SetSizeDelta({120, 10}); }},
        {"the screen turned", [&] { Screen::SetSize(800, 400); }},
    };
    for (auto& c : cases) {
        // The baseline is taken anew for each case, so exactly one further pass is expected
        // whatever the earlier cases added.
        const int before = a.counter->passes;
        c.change();
        Step();
        EXPECT_EQ(a.counter->passes, before + 1) << c.name;
    }
    const int settled = a.counter->passes;
    Step();
    EXPECT_EQ(a.counter->passes, settled);
}

TEST_F(UiTest, FitterSizesAColumnToItsContentAtOnceWhenForced) {
    Canvas* canvas = MakeCanvas();
    // Anchors and pivot are at the upper-left corner, so the top edge stays in place and the
    // column grows downwards when the fitter changes its height.
    RectTransform* g = MakeRect("G", canvas->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 10});
    auto* group = g->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->childControlHeight = true;
    group->childForceExpandHeight = false;
    group->spacing = 10;
    group->padding = {0, 0, 5, 5};
    auto* fitter = g->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) {
        RectTransform* ch = MakeBox("Row" + std::to_string(i), g->gameObject(), 0, 0, 100, 20);
        // The rows ask for 20, 30 and 40, while their own height is 20 throughout. Because the
        // group controls heights, the sum below can only come out right if the preferred values
        // are used.
        ch->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(20.0f + float(i) * 10);
    }
    RectTransform* ignored = MakeBox("Ignored", g->gameObject(), 0, 0, 100, 500);
    // An ignored child adds neither its height nor a gap to the column, and its own rectangle is
    // left as it was.
    ignored->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    EXPECT_EQ(g->rect().height, 10) << "nothing laid out yet";
    LayoutRebuilder::ForceRebuildLayoutImmediate(g);
    // Top padding, the three rows with two gaps between them, then bottom padding: 120.
    EXPECT_EQ(g->rect().height, 5 + 20 + 10 + 30 + 10 + 40 + 5);
    EXPECT_EQ(ignored->rect().height, 500);
    // Child 2 is the row of 40. Switched off, it takes its gap with it: 120 − 40 − 10 = 70.
    g->GetChild(2)->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(g->rect().height, 5 + 20 + 10 + 30 + 5) << "the Render phase relays out every frame";
}

TEST_F(UiTest, ImagesReportTheirSpriteSizeInCanvasUnits) {
    Canvas* canvas = MakeCanvas();
    canvas->referencePixelsPerUnit = 100;
    RectTransform* rt = MakeBox("I", canvas->gameObject(), 0, 0, 1, 1);
    auto* image = rt->gameObject()->AddComponent<Image>();
    auto tex = Texture2D::Create(64, 32);
    // The third argument is the sprite's pixels per unit. The preferred size is pixels / 50 · 100,
    // with the canvas's reference value as the last factor: 64 becomes 128 and 32 becomes 64.
    image->sprite = Sprite::Create(tex, {0, 0}, 50);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rt, Axis::Horizontal), 128);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rt, Axis::Vertical), 64);
    auto* le = rt->gameObject()->AddComponent<LayoutElement>();
    le->SetPreferredWidth(10);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rt, Axis::Horizontal), 10) << "the higher priority wins";
    // The minimum is applied after the preferred value has been chosen: max(10, 30) = 30.
    le->SetMinWidth(30);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(rt, Axis::Horizontal), 30) << "never below the minimum";
}

TEST_F(UiTest, TextWrapsAtItsWidthForItsPreferredHeight) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeBox("T", canvas->gameObject(), 0, 0, 100, 10);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 20;  // 11 units a character, 23 a line
    t->text = "aaaa bbbb cccc";
    // The preferred width is that of the unwrapped line, 14 characters with the spaces, so it is
    // 154 although the box is only 100 wide.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 14 * 11);
    // Nine characters take 99 of the 100 units; adding the next word would make 154.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * 23) << "\"aaaa bbbb\" fits 100, \"cccc\" goes on";
    t->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_FLOAT_EQ(t->preferredHeight(), 23);
    // The measurer is static and so serves every Text, not just this one; the fixture's
    // constructor calls Text::ResetStatics before each test. The 7 is far from the estimate of
    // 154, so it can only come from here.
    Text::SetMeasurer([](const Text&, float maxWidth) { return Vec2(7, maxWidth > 0 ? 1 : 2); });
    EXPECT_EQ(t->preferredWidth(), 7) << "a host's measurer replaces the estimate";
}

}  // namespace
}  // namespace vistel::test
