// The menu grid: drags converted to columns and tiles and snapped on release, the five
// columns laid out around the current one, wrapping around, the shown and shrunk states,
// and each tile's place, tilt and fades at rest.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/grid_fixture.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

using test::GridRecord;

class GridTest : public test::GridFixture {
protected:
    void Settle(int frames = 120, double dt = 1.0 / 60) { Steps(frames, dt); }

    UIGridPanel* Tile(int c, int p) const { return Column(c)->panels[size_t(p)].get(); }
    float RootX() const { return grid()->root->anchoredPosition().x; }
    // Where column c is on the canvas, relative to the root's anchor.
    float ColumnX(int c) const { return RootX() + Column(c)->rect->anchoredPosition().x; }
};

TEST_F(GridTest, BuildMakesNamedColumnsAndTilesFromTheRecord) {
    Build({2, 3, 1});
    ASSERT_EQ(grid()->columns.size(), 3u);
    EXPECT_EQ(Column(1)->gameObject()->name(), "Column 1");
    EXPECT_EQ(Column(1)->PanelCount(), 3);
    EXPECT_EQ(Tile(1, 2)->gameObject()->name(), "Tile 2");
    EXPECT_EQ(Tile(1, 2)->colNum, 1);
    EXPECT_EQ(Tile(1, 2)->colCount, 3);
    EXPECT_EQ(Tile(1, 2)->panelNum, 2);
    EXPECT_EQ(Tile(1, 2)->panelCount, 3);
    EXPECT_EQ(Tile(1, 2)->column.get(), Column(1));
    EXPECT_EQ(VistelControl::ProductButtons["p1-2"].get(), Tile(1, 2));
    EXPECT_TRUE(logs->Has("UIGridControl.BuildGrid 3 columns"));
    EXPECT_TRUE(logs->Has("UIGridControl.BuildGrid 1 : 3 panels"));

    // A rebuild (a language change) replaces the tiles and keeps where the grid stands.
    grid()->currentNum = 2;
    Column(2)->columnPosition = 0;
    grid()->BuildGrid(GridRecord({1, 1, 1, 1}));
    Step();
    EXPECT_EQ(grid()->columns.size(), 4u);
    EXPECT_EQ(grid()->currentNum, 2);
    EXPECT_EQ(grid()->root->gameObject()->children().size(), 4u) << "the old columns are gone";

    grid()->BuildGrid(nullptr);
    Step();
    EXPECT_TRUE(grid()->columns.empty());
    EXPECT_TRUE(grid()->root->gameObject()->children().empty());
}

// One drag, as the pointer events deliver it: down at `from`, the drag begun at the
// first point, moved through the rest, released at the last.
struct DragCase {
    const char* name;
    int startColumn;
    std::vector<Vec2> path;  // screen pixels, from the press point on
    bool dragAllowed;
    float rootWhileDragging;    // right before the release
    float columnWhileDragging;  // the start column's position right before the release
    int endColumn;              // currentNum once settled
    float endColumnPosition;    // the start column's position once settled
};

TEST_F(GridTest, DragsConvertPixelsToColumnsAndTilesAndSnapOnRelease) {
    // Columns of 1, 3, 2, 1, 3 and 2 tiles; one column is 505 pixels, as is one tile.
    const DragCase cases[] = {
        {"short sideways drag snaps back", 1, {{540, 900}, {560, 905}, {640, 905}}, true, 80 / 505.f, 0, 1, 0},
        {"long drag to the left moves one column on",
         1,
         {{800, 900}, {780, 902}, {400, 900}},
         true,
         -380 / 505.f,
         0,
         2,
         0},
        {"two columns to the right", 1, {{100, 900}, {120, 900}, {1130, 910}}, true, 2, 0, 5, 0},
        {"exactly half a column snaps to the even 0", 1, {{200, 900}, {220, 900}, {472.5f, 900}}, true, 0.5f, 0, 1, 0},
        {"one and a half columns snap to the even 2", 1, {{100, 900}, {120, 900}, {877.5f, 900}}, true, 1.5f, 0, 5, 0},
        {"past the last column wraps to the first", 5, {{900, 900}, {880, 900}, {375, 900}}, true, -1, 0, 0, 0},
        {"before the first column wraps to the last", 0, {{100, 900}, {120, 900}, {625, 900}}, true, 1, 0, 5, 0},
        {"up by one tile in a column of three", 1, {{540, 400}, {540, 420}, {540, 925}}, true, 0, 1, 1, 1},
        {"up by 1.4 tiles snaps to the next", 1, {{540, 200}, {545, 220}, {540, 927}}, true, 0, 707 / 505.f, 1, 1},
        {"far up is clamped to the last tile while dragging",
         1,
         {{540, 100}, {540, 120}, {540, 1500}, {540, 1800}},
         true,
         0,
         2,
         1,
         2},
        {"down from the first tile stays on it", 1, {{540, 1500}, {540, 1480}, {540, 600}}, true, 0, 0, 1, 0},
        {"a column of one does not scroll", 0, {{540, 300}, {540, 320}, {540, 1200}}, true, 0, 0, 0, 0},
        {"vertical start keeps a drag vertical when it turns sideways",
         1,
         {{540, 400}, {545, 440}, {1000, 700}, {1040, 900}},
         true,
         0,
         460 / 505.f,
         1,
         1},
        {"nothing while dragging is not allowed", 1, {{800, 900}, {780, 900}, {100, 900}}, false, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VistelControl::ResetStatics();
        ResetMenuStatics();
        parts = test::MakeGrid();
        Step();
        Build({1, 3, 2, 1, 3, 2});
        grid()->currentNum = c.startColumn;
        Settle();
        UIGridControl::DragAllowed = c.dragAllowed;

        grid()->InitializePotentialDrag(c.path[0]);
        grid()->BeginDrag(c.path[1]);
        for (size_t i = 2; i < c.path.size(); ++i) grid()->Drag(c.path[i]);
        // The start column's own position before any snap (a wrap may change currentNum
        // only in the after-frame pass).
        EXPECT_NEAR(grid()->rootPosition, c.rootWhileDragging, 1e-4f);
        EXPECT_NEAR(Column(c.startColumn)->columnPosition, c.columnWhileDragging, 1e-4f);
        grid()->EndDrag(c.path.back());
        Settle();

        EXPECT_EQ(grid()->currentNum, c.endColumn);
        EXPECT_EQ(grid()->rootPosition, 0);
        EXPECT_EQ(Column(c.startColumn)->columnPosition, c.endColumnPosition);
        EXPECT_NEAR(ColumnX(c.endColumn), 0, 0.5f) << "the current column sits over the root";
        UIGridControl::DragAllowed = true;
        logs->Clear();
    }
}

TEST_F(GridTest, DragLogsNameTheDirection) {
    Build({3, 3});
    grid()->InitializePotentialDrag({500, 500});
    grid()->BeginDrag({500, 540});
    grid()->Drag({500, 700});
    grid()->Drag({500, 800});
    grid()->EndDrag({500, 800});
    EXPECT_TRUE(logs->Has("UIGridControl.InitializePotentialDrag"));
    EXPECT_TRUE(logs->Has("UIGridControl.BeginDrag VERTICAL"));
    EXPECT_EQ(logs->Count("UIGridControl.Drag VERTICAL"), 1) << "logged at the first move only";
    EXPECT_TRUE(logs->Has("UIGridControl.EndDrag 0 Vertical #1"));

    // A tie between the axes is sideways.
    grid()->InitializePotentialDrag({500, 500});
    grid()->BeginDrag({540, 540});
    EXPECT_FALSE(grid()->dragVertical);
    EXPECT_TRUE(logs->Has("UIGridControl.BeginDrag HORISONTAL"));

    // A short drag to the left snaps back to 0, written without a sign.
    grid()->Drag({500, 540});
    grid()->EndDrag({500, 540});
    EXPECT_TRUE(logs->Has("UIGridControl.EndDrag 0 Horisontal #0"));
}

TEST_F(GridTest, ARealFingerDragGoesThroughThePointerEvents) {
    Build({2, 2, 2, 2});
    // Starts on the current column's first tile (its button) and moves left by two columns.
    Input::SimulateDrag({540, 1400}, {540 - 2 * 505 - 40, 1400}, 0.5);
    for (int i = 0; i < 60 && Input::SimulationPending(); ++i) Step(1.0 / 60);
    Settle();
    EXPECT_EQ(grid()->currentNum, 2);
    EXPECT_TRUE(logs->Has("UIGridControl.BeginDrag HORISONTAL"));
    // The wrap happens while dragging, as the finger passes half a column.
    EXPECT_TRUE(logs->HasSubstring("UIGridControl.EndDrag 2 Horisontal #"));
}

TEST_F(GridTest, ScrollAndSelectColumnTakeTheShortWayAround) {
    Build({1, 1, 1, 1, 1, 1});
    grid()->Scroll({1, 0});
    EXPECT_EQ(grid()->rootPosition, 1);
    grid()->Scroll({-1, 0});
    grid()->Scroll({-1, 0});
    EXPECT_EQ(grid()->rootPosition, -1);
    grid()->Scroll({0, 3});
    EXPECT_EQ(grid()->rootPosition, -1) << "only a sideways scroll moves the grid";
    Settle();
    EXPECT_EQ(grid()->currentNum, 1);

    struct {
        int from, to;
        float root;
    } selects[] = {{0, 2, -2}, {0, 3, 3}, {0, 4, 2}, {5, 0, -1}, {1, 5, 2}, {3, 3, 0}};
    for (auto s : selects) {
        grid()->currentNum = s.from;
        grid()->rootPosition = 0;
        grid()->SelectColumn(s.to);
        EXPECT_EQ(grid()->rootPosition, s.root) << s.from << " → " << s.to;
        Settle();
        EXPECT_EQ(grid()->currentNum, s.to) << s.from << " → " << s.to;
    }

    // A column's button selects it.
    grid()->currentNum = 0;
    Settle();
    Column(1)->OnSelectColumn();
    EXPECT_TRUE(logs->Has("UIGridColumn.OnSelectColumn : 1"));
    EXPECT_TRUE(logs->Has("UIGridControl.SelectColumn 1 > -1"));
}

TEST_F(GridTest, WhileAProductLoadIsRequestedNothingMovesTheGrid) {
    Build({2, 2, 2});
    VistelControl::willLoadScene = true;
    grid()->InitializePotentialDrag({800, 900});
    grid()->BeginDrag({780, 900});
    grid()->Drag({100, 900});
    grid()->EndDrag({100, 900});
    grid()->Scroll({1, 0});
    grid()->SelectColumn(2);
    EXPECT_FALSE(grid()->drag);
    EXPECT_EQ(grid()->rootPosition, 0);
    Settle();
    EXPECT_EQ(grid()->currentNum, 0);
}

TEST_F(GridTest, FiveColumnsAroundTheCurrentOneAreLaidOutAndTheRestSwitchedOff) {
    Build({1, 1, 1, 1, 1, 1, 1, 1});
    auto active = [&] {
        std::vector<int> on;
        for (int c = 0; c < 8; ++c)
            if (Column(c)->gameObject()->activeSelf()) on.push_back(c);
        return on;
    };
    EXPECT_EQ(active(), (std::vector<int>{0, 1, 2, 6, 7}));
    EXPECT_NEAR(ColumnX(6), -1010, 0.5f);
    EXPECT_NEAR(ColumnX(7), -505, 0.5f);
    EXPECT_NEAR(ColumnX(2), 1010, 0.5f);
    EXPECT_TRUE(Column(0)->group->interactable);
    EXPECT_FALSE(Column(1)->group->interactable);
    EXPECT_FALSE(Column(0)->columnButton->gameObject()->activeSelf());
    EXPECT_TRUE(Column(7)->columnButton->gameObject()->activeSelf());

    // Three columns to the left, past the first: column 5 is current.
    grid()->rootPosition = 3;
    Step(1.0 / 60);
    EXPECT_EQ(grid()->currentNum, 5);
    EXPECT_EQ(active(), (std::vector<int>{3, 4, 5, 6, 7}));
    Settle();
    EXPECT_NEAR(ColumnX(5), 0, 0.5f);
    EXPECT_NEAR(ColumnX(7), 1010, 0.5f);
}

TEST_F(GridTest, WrappingPastTheEndDoesNotJump) {
    Build({1, 1, 1, 1});
    grid()->currentNum = 3;
    Settle();
    // Half way between the last column and the first, then one frame past the wrap.
    grid()->rootPosition = -0.45f;
    Settle(30);
    const float before = ColumnX(0);
    grid()->rootPosition = -0.55f;
    Step(1.0 / 60);
    EXPECT_EQ(grid()->currentNum, 0);
    EXPECT_NEAR(grid()->rootPosition, 0.45f, 1e-5f);
    EXPECT_NEAR(ColumnX(0), before, 25) << "moves on smoothly, not by a column";
}

TEST_F(GridTest, SmallGridsKeepTheCurrentColumnInTheMiddle) {
    struct {
        int columns;
        std::vector<float> x;  // each column's place once settled, current column 0
    } cases[] = {
        // Offsets −2 and +1 reach column 1, −1 and +2 column 2: the later offset wins.
        {3, {0, 505, 1010}},
        {4, {0, 505, 1010, -505}},
        // Column 0 is also reached by −2 and +2, column 1 by −1 and +1.
        {2, {0, 505}},
        {1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        Build(std::vector<int>(size_t(c.columns), 2));
        for (int i = 0; i < c.columns; ++i) {
            EXPECT_NEAR(ColumnX(i), c.x[size_t(i)], 0.5f) << "column " << i;
            EXPECT_TRUE(Column(i)->gameObject()->activeSelf());
        }
        EXPECT_NEAR(Tile(0, 0)->rect->anchoredPosition().y, 30, 0.05f) << "the current column is raised";
    }
}

TEST_F(GridTest, HiddenGridShrinksIntoTheCornerAndGrowsBack) {
    Build({2, 2, 2});
    EXPECT_TRUE(grid()->CanDrag());
    EXPECT_TRUE(parts.toggleButton->activeSelf());
    EXPECT_TRUE(grid()->FullyShown());

    parts.control->CloseProductList();
    EXPECT_FALSE(UIGridControl::ShowGrid);
    EXPECT_FALSE(UIGridControl::DragAllowed);
    Settle();
    const Vec2 canvas = parts.canvas->rectTransform()->rect().size();
    EXPECT_EQ(canvas, Vec2(1080, 1920));
    const Vec2 corner{1080 * 0.5f + 0.25f * 505 * 0.25f, 1920 * 0.25f};
    EXPECT_NEAR(grid()->lastRoot.x, corner.x, 0.01f);
    EXPECT_NEAR(grid()->lastRoot.y, corner.y, 0.01f);
    EXPECT_NEAR(grid()->root->anchoredPosition().x, corner.x, 0.5f);
    EXPECT_NEAR(grid()->root->localScale().x, 0.25f, 1e-3f);
    EXPECT_NEAR(parts.canvas->referencePixelsPerUnit, 50, 1e-3f);
    EXPECT_FALSE(parts.toggleButton->activeSelf());
    EXPECT_TRUE(Tile(0, 0)->hideContent);
    EXPECT_FALSE(grid()->CanDrag());
    EXPECT_NEAR(Tile(0, 0)->group->alpha, 0, 1e-3f) << "content faded with the grid";

    parts.control->OpenProductList();
    Step(1.0 / 60);
    EXPECT_FALSE(grid()->CanDrag()) << "refused until the root is back near its place";
    Settle();
    EXPECT_TRUE(grid()->CanDrag());
    EXPECT_NEAR(grid()->root->localScale().x, 1, 1e-3f);
    EXPECT_NEAR(parts.canvas->referencePixelsPerUnit, 25, 1e-3f);
    EXPECT_TRUE(parts.toggleButton->activeSelf());
    EXPECT_FALSE(Tile(0, 0)->hideContent) << "Show (through DeselectPanel) brings the content back";
}

TEST_F(GridTest, SelectingATileHidesTheOthersAndStopsTheDragArea) {
    Build({2, 3, 1});
    grid()->SelectPanel(Tile(1, 2));
    EXPECT_EQ(grid()->currentNum, 1);
    EXPECT_EQ(Column(1)->columnPosition, 2);
    EXPECT_FALSE(Tile(1, 2)->Hidden());
    EXPECT_TRUE(Tile(1, 0)->Hidden());
    EXPECT_TRUE(Tile(0, 0)->Hidden());
    EXPECT_FALSE(Tile(0, 0)->fullGroup->interactable);
    EXPECT_FALSE(grid()->gridDragAreaImage->raycastTarget);
    EXPECT_TRUE(logs->Has("UIGridColumn.SelectPanel num 2"));
    EXPECT_TRUE(logs->Has("UIGridControl.SelectPanel in col 1"));
    Settle(90);
    EXPECT_NEAR(Tile(0, 0)->fullGroup->alpha, 0, 1e-4f) << "faded out over one second";

    grid()->DeselectPanel();
    EXPECT_FALSE(Tile(0, 0)->Hidden());
    EXPECT_TRUE(grid()->gridDragAreaImage->raycastTarget);
    Settle(90);
    EXPECT_NEAR(Tile(0, 0)->fullGroup->alpha, 1, 1e-4f);

    grid()->Reset();
    EXPECT_EQ(Column(1)->columnPosition, 0);
}

// A tile at rest for a column position, in the current column or its neighbour.
struct TileCase {
    const char* name;
    float columnPosition;
    int panel;
    bool currentColumn;
    float lastFade, turn, scale, y;
    bool interactable;
};

TEST_F(GridTest, TilesPlaceTiltAndFadeFromTheColumnPosition) {
    const TileCase cases[] = {
        {"the current tile stands upright, raised by 30", 1, 1, true, -0.25f, 0, 1, 30, true},
        {"the tile above is tilted, shrunk, one pitch up", 1, 0, true, 2.25f, 80, 0.05f, 30 + 505, false},
        {"the tile below waits at full size", 1, 2, true, -2.75f, 0, 1, 30 - 505, false},
        {"two above stack 2.5 % of a pitch further", 3, 1, true, 4.75f, 80, 0.05f, 30 + 505 * 1.025f, false},
        {"a neighbouring column is not raised", 1, 1, false, -0.25f, 0, 1, 0, true},
    };
    for (double dt : {1.0 / 60, 0.125}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at dt " + std::to_string(dt));
            Build({4, 4});
            grid()->currentNum = c.currentColumn ? 0 : 1;
            Column(0)->columnPosition = c.columnPosition;
            Settle(dt > 0.1 ? 40 : 240, dt);
            UIGridPanel* t = Tile(0, c.panel);
            EXPECT_NEAR(t->lastFade, c.lastFade, 1e-3f);
            EXPECT_NEAR(t->rect->localEulerAngles().x, c.turn, 0.05f);
            EXPECT_NEAR(t->rect->localScale().x, c.scale, 1e-3f);
            EXPECT_NEAR(t->rect->anchoredPosition().y, c.y, 0.05f);
            EXPECT_EQ(t->button->interactable, c.interactable);
            // The default curves: content fully shown at rest, gone once scrolled past.
            EXPECT_NEAR(t->group->alpha, c.lastFade > 1 ? 0 : 1, 1e-3f);
        }
    }
}

TEST_F(GridTest, TileMotionIsSmoothAtRealFrameRates) {
    Build({3});
    // A finger moving the column up by one tile per second: the tile leaving the top
    // tilts, shrinks and rises a little each frame, never jumping.
    UIGridPanel* leaving = Tile(0, 0);
    float lastTurn = 0, lastScale = 1, lastY = leaving->rect->anchoredPosition().y;
    for (int i = 0; i < 90; ++i) {
        Column(0)->columnPosition = std::min(1.0f, float(i) / 60);
        Step(1.0 / 60);
        const float turn = leaving->rect->localEulerAngles().x, scale = leaving->rect->localScale().x;
        const float y = leaving->rect->anchoredPosition().y;
        EXPECT_GE(turn, lastTurn - 1e-3f) << "frame " << i;
        EXPECT_LE(scale, lastScale + 1e-4f) << "frame " << i;
        EXPECT_GE(y, lastY - 1e-3f) << "frame " << i;
        EXPECT_LT(turn - lastTurn, 10) << "frame " << i;
        EXPECT_LT(y - lastY, 40) << "frame " << i;
        lastTurn = turn;
        lastScale = scale;
        lastY = y;
    }
    EXPECT_NEAR(lastTurn, 80, 0.1f);
}

}  // namespace
}  // namespace vistel
