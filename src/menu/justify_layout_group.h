#pragma once
// A layout group that spreads fixed-size cells over the whole width (one row) or the
// whole height (one column) of its rectangle, so that the first and the last cell touch
// the padding; the spacing follows from the space there is. Main thread only.

#include "platform/core/math.h"
#include "platform/ui/layout_group.h"

namespace vistel {

class JustifyLayoutGroup : public LayoutGroup {
    VISTEL_COMPONENT(JustifyLayoutGroup)
public:
    // 0: one row (cells spread along x); 1: one column (cells spread along y).
    int32_t justification = 0;
    Vec2 m_CellSize{100, 100};
    // Start of one cell to the start of the next; set by every layout.
    Vec2 m_Spacing{0, 0};
    float totalWidth = 0, totalHeight = 0;

    Vec2 cellSize() const { return m_CellSize; }
    void SetCellSize(Vec2 v) { m_CellSize = v; }
    Vec2 spacing() const { return m_Spacing; }

    void Fields(FieldVisitor& v) override;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { Place(); }
    void SetLayoutVertical() override { Place(); }

private:
    void Place();
};

}  // namespace vistel
