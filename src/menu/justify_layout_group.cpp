/*
 * Lays out equal cells in one row or one column by deriving the distance between cell starts from
 * the rectangle. Both layout passes run the same Place, which sets both axes and recomputes its
 * offsets from scratch, so repeating it gives the same result.
 */
#include "menu/justify_layout_group.h"

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void JustifyLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("justification", justification);
    v("m_CellSize", m_CellSize);
    v("m_Spacing", m_Spacing);
}

void JustifyLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const float n = float(rectChildren().size());
    const float total = (m_CellSize.x + m_Spacing.x) * n + float(padding.left + padding.right) - m_Spacing.x;
    SetLayoutInputForAxis(0, 0, total, Axis::Horizontal);
}

void JustifyLayoutGroup::CalculateLayoutInputVertical() {
    const float n = float(rectChildren().size());
    const float total = (m_CellSize.y + m_Spacing.y) * n + float(padding.top + padding.bottom) - m_Spacing.y;
    SetLayoutInputForAxis(0, 0, total, Axis::Vertical);
}

void JustifyLayoutGroup::Place() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vec2 size = rt->rect().size();
    const float left = float(padding.left), right = float(padding.right);
    const float top = float(padding.top), bottom = float(padding.bottom);
    const auto& children = rectChildren();
    const size_t n = children.size();

    float x0 = left, y0 = top;
    // The alignment is read as a three-by-three grid, row by row: value 5 gives column 2 and row
    // 1, right and middle.
    const int column = int(childAlignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = int(childAlignment) / 3;     // 0 upper, 1 middle, 2 lower
    // Alignment acts only across the spreading direction; along it the cells start at the padding.
    // Centring ignores the padding: height 300 with cell height 100 gives y0 = 100.
    if (justification == 1) {
        if (column == 1) x0 = (size.x - m_CellSize.x) * 0.5f;
        else if (column == 2) x0 = size.x - right - m_CellSize.x;
    } else {
        if (row == 1) y0 = (size.y - m_CellSize.y) * 0.5f;
        else if (row == 2) y0 = size.y - bottom - m_CellSize.y;
    }

    // Width 500, no padding, cell width 100 and three children give (500 - 100) / 2 = 200: cells
    // start at 0, 200 and 400, and the last ends at 500. Fewer than two children would divide by
    // zero or wrap n - 1. In a tight rectangle the step falls below the cell size and cells
    // overlap.
    m_Spacing = n < 2 ? Vec2(0, 0)
                      : Vec2((size.x - left - right - m_CellSize.x) / float(n - 1),
                             (size.y - top - bottom - m_CellSize.y) / float(n - 1));

    totalWidth = totalHeight = 0;
    for (RectTransform* child : children) {
        SetChildAlongAxis(child, Axis::Horizontal, x0 + totalWidth, m_CellSize.x, 1);
        SetChildAlongAxis(child, Axis::Vertical, y0 + totalHeight, m_CellSize.y, 1);
        if (justification == 1) totalHeight += m_Spacing.y;
        else totalWidth += m_Spacing.x;
    }
}

}  // namespace vistel
