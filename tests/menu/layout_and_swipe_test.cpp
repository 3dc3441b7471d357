// The justified layout (cells spread so that the first and last touch the padding) and
// the swipe button (one swipe per press, mostly along one axis, past 20 pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/justify_layout_group.h"
#include "menu/ui_swipe_button.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

// Gives each test a fresh 1080 × 1920 UI with one empty canvas, to which the tests attach what
// they examine. The statics outlast a single test, so they are reset before the size is set and
// the UI system installed.
class MenuWidgetsTest : public test::EngineTest {
protected:
    MenuWidgetsTest() {
        Screen::ResetStatics();
        Input::ResetStatics();
        EventSystem::ResetStatics();
        Canvas::ResetStatics();
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
        Object* c = Object::Create("Canvas");
        c->AddComponent<RectTransform>();
        c->AddComponent<Canvas>();
        canvas = c;
    }
    Object* canvas = nullptr;
};

// Justification 0 lays the cells in a row and 1 in a column. The padding reads left, right, top,
// bottom: {20, 30, 10, 0} puts the first corner at 20, 10. Spacing is the step from one cell's
// corner to the next, not the gap between cells.
struct JustifyCase {
    const char* name;
    int justification;
    TextAnchor alignment;
    Vec2 size;
    RectOffset padding;
    int children;
    Vec2 spacing;
    std::vector<Vec2> corners;  // each child's upper-left corner from the group's upper left (y down)
};

TEST_F(MenuWidgetsTest, JustifiedCellsTouchBothEnds) {
    const JustifyCase cases[] = {
        {"one cell sits at the start", 0, TextAnchor::UpperLeft, {500, 300}, {}, 1, {0, 0}, {{0, 0}}},
        {"three in a 500-wide row",
         0,
         TextAnchor::UpperLeft,
         {500, 300},
         {},
         3,
         {200, 100},
         {{0, 0}, {200, 0}, {400, 0}}},
        {"two in a row with padding",
         0,
         TextAnchor::UpperLeft,
         {500, 300},
         {20, 30, 10, 0},
         2,
         {350, 190},
         {{20, 10}, {370, 10}}},
        {"a row centred across", 0, TextAnchor::MiddleCenter, {500, 300}, {}, 2, {400, 200}, {{0, 100}, {400, 100}}},
        {"a row at the bottom",
         0,
         TextAnchor::LowerRight,
         {500, 300},
         {0, 0, 0, 20},
         2,
         {400, 180},
         {{0, 180}, {400, 180}}},
        {"five in a column",
         1,
         TextAnchor::UpperLeft,
         {300, 900},
         {},
         5,
         {50, 200},
         {{0, 0}, {0, 200}, {0, 400}, {0, 600}, {0, 800}}},
        {"a column centred with padding",
         1,
         TextAnchor::MiddleCenter,
         {300, 600},
         {10, 10, 50, 50},
         3,
         {90, 200},
         {{100, 50}, {100, 250}, {100, 450}}},
        {"a column on the right",
         1,
         TextAnchor::UpperRight,
         {300, 600},
         {0, 40, 0, 0},
         2,
         {160, 500},
         {{160, 0}, {160, 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = Object::Create("Group", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        // With anchors and pivot at the upper left, the cells' local positions start from the
        // group's upper left corner.
        rt->Set({0, 1}, {0, 1}, {0, 1}, {0, 0}, c.size);
        auto* group = o->AddComponent<JustifyLayoutGroup>();
        group->justification = c.justification;
        group->childAlignment = c.alignment;
        group->padding = c.padding;
        std::vector<RectTransform*> cells;
        for (int i = 0; i < c.children; ++i) {
            Object* cell = Object::Create("Cell" + std::to_string(i), o);
            cells.push_back(cell->AddComponent<RectTransform>());
        }
        Step();
        // Both axes use the same sum, whichever one the cells follow: size less padding less one
        // cell of 100, divided by the children less one. Three cells in 500 × 300 give 400 / 2 =
        // 200 and 200 / 2 = 100; a single cell has spacing 0.
        EXPECT_EQ(group->spacing(), c.spacing);
        for (int i = 0; i < c.children; ++i) {
            const Rect r = cells[size_t(i)]->rect();
            const Vec2 ll = Vec2(cells[size_t(i)]->localPosition()) + r.min();
            // Local y runs upwards, so the cell's top edge is negated to match the table: a lower
            // edge at -110 and a height of 100 give 10.
            const Vec2 upperLeft{ll.x, -(ll.y + r.height)};
            EXPECT_EQ(upperLeft, c.corners[size_t(i)]) << "cell " << i;
            EXPECT_EQ(r.size(), Vec2(100, 100)) << "cell " << i;
        }
        // What the group asks of its parent's layout, from the spacing it had when asked:
        // none before the first horizontal pass, the new one for the vertical pass.
        EXPECT_EQ(group->minWidth(), 0);
        EXPECT_EQ(group->preferredWidth(), 0);
        // The width leaves spacing out, while the height counts it between cells even for a row:
        // three cells in 500 × 300 ask for 300 wide and (100 + 100) * 3 - 100 = 500 high.
        EXPECT_EQ(group->flexibleWidth(), 100.0f * float(c.children) + float(c.padding.left + c.padding.right));
        EXPECT_EQ(group->flexibleHeight(),
                  (100 + c.spacing.y) * float(c.children) + float(c.padding.top + c.padding.bottom) - c.spacing.y);
        DestroyImmediate(o);
    }
}

class SwipeTest : public MenuWidgetsTest {
protected:
    SwipeTest() {
        Object* o = Object::Create("Tile", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        // The tile covers 100 to 500 on both axes, so a press at 300, 300 hits its middle and one
        // at 50, 50 misses it.
        rt->Set({0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400});
        o->AddComponent<Image>();
        swipe = o->AddComponent<UISwipeButton>();
        // The first entry spells out the pair type, which the other three take over. Names are
        // recorded in the order the events arrive, so a second swipe would show up as an extra
        // entry.
        for (auto [event, name] : {std::pair{&swipe->OnSwipeUp, "up"},
                                   {&swipe->OnSwipeDown, "down"},
                                   {&swipe->OnSwipeRight, "right"},
                                   {&swipe->OnSwipeLeft, "left"}})
            event->Add([this, name = std::string(name)] { fired.push_back(name); });
        Step();
    }
    // One finger: down at the first point, moved through the rest a frame each, up.
    void Finger(std::vector<Vec2> path) {
        // The path needs at least one point. The release repeats the last point and so adds no
        // movement of its own; two frames follow it before the checks.
        Input::FingerDown(7, path[0]);
        Step();
        for (size_t i = 1; i < path.size(); ++i) {
            Input::FingerMove(7, path[i]);
            Step();
        }
        Input::FingerUp(7, path.back());
        Step();
        Step();
    }
    UISwipeButton* swipe = nullptr;
    std::vector<std::string> fired;
};

TEST_F(SwipeTest, DirectionsAndLimits) {
    struct {
        const char* name;
        // True judges the line from press to release: 300 to 400 and back to 310 is only 10 pixels
        // and fires nothing. False judges each move: 15 pixels up is too little, 22 fires.
        bool afterRelease;
        std::vector<Vec2> path;
        std::vector<std::string> fired;
    } cases[] = {
        {"up", true, {{300, 300}, {305, 340}}, {"up"}},
        {"down", true, {{300, 300}, {290, 250}}, {"down"}},
        {"right", true, {{300, 300}, {360, 310}}, {"right"}},
        {"left", true, {{300, 300}, {250, 295}}, {"left"}},
        {"too short", true, {{300, 300}, {318, 305}}, {}},
        {"diagonal 30 by 30", true, {{300, 300}, {330, 330}}, {}},
        {"one swipe per press, even moving on", false, {{300, 300}, {330, 302}, {400, 305}, {400, 500}}, {"right"}},
        {"on the way back only the release counts", true, {{300, 300}, {400, 300}, {310, 300}}, {}},
        {"fires while moving past 20 pixels", false, {{300, 300}, {300, 315}, {300, 322}}, {"up"}},
        {"a swipe that starts outside", true, {{50, 50}, {200, 60}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        swipe->swipeAfterRelease = c.afterRelease;
        Finger(c.path);
        EXPECT_EQ(fired, c.fired);
        EXPECT_FALSE(swipe->available) << "no swipe once every finger is up";
    }
}

TEST_F(SwipeTest, FiresWhileTheFingerStillMoves) {
    swipe->swipeAfterRelease = false;
    Input::FingerDown(3, {300, 300});
    Step();
    // 21 pixels is just past the limit of 20, so the swipe must come from the move itself, with
    // the finger still down.
    Input::FingerMove(3, {300, 321});
    Step();
    EXPECT_EQ(fired, std::vector<std::string>{"up"});
    EXPECT_EQ(swipe->startPos, swipe->endPos);
    EXPECT_TRUE(logs->Has("downTile"));
    // Another 79 pixels upwards before the release must not fire a second swipe.
    Input::FingerUp(3, {300, 400});
    Steps(2);
    EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
}  // namespace vistel
