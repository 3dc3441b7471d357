// The menu grid at its edges: a drag that the list's closing cut short, and what the
// grid shows when it comes back.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/grid_fixture.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

using GridEdges = test::GridFixture;

// The list closes under a finger that is still dragging (a link or a promotion opens a
// product, a mode is applied): the release comes while drags are refused. When the
// list is shown again the grid must rest on whole columns and tiles, not where the
// finger left it.
TEST_F(GridEdges, AListClosedDuringADragComesBackSnapped) {
    struct Case {
        const char* name;
        Vec2 start, begin, moved;
    };
    const Case cases[] = {
        {"sideways", {540, 900}, {560, 900}, {760, 900}},
        {"up a column", {540, 400}, {540, 420}, {540, 620}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VistelControl::ResetStatics();
        ResetMenuStatics();
        parts = test::MakeGrid();
        Step();
        Build({3, 3, 3, 3});
        grid()->InitializePotentialDrag(c.start);
        grid()->BeginDrag(c.begin);
        grid()->Drag(c.moved);
        Steps(3, 1.0 / 60);
        parts.control->CloseProductList();
        grid()->EndDrag(c.moved);
        Steps(60, 1.0 / 60);
        parts.control->OpenProductList();
        Steps(120, 1.0 / 60);
        EXPECT_EQ(grid()->rootPosition, std::round(grid()->rootPosition)) << "between two columns";
        const float column = Column(grid()->currentNum)->columnPosition;
        EXPECT_EQ(column, std::round(column)) << "between two tiles";
        EXPECT_FALSE(grid()->drag) << "no drag is running";
    }
}

}  // namespace
}  // namespace vistel
