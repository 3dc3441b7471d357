/*
 * Builds the columns and tiles from a grid record and moves them. The pointer handlers change only
 * numbers: rootPosition, the sideways offset in columns, or the current column's columnPosition.
 * LateUpdate then turns whole steps of rootPosition into a new currentNum, lays out the columns
 * around it and eases the root toward its target. lastRoot and lastRootScale carry the growing and
 * shrinking, and CanDrag reads lastRoot to refuse input until the grid is back in place.
 */
#include "menu/ui_grid_control.h"

#include <algorithm>
#include <cmath>

#include "app/vistel_control.h"
#include "content/vistel_ui_grid.h"
#include "menu/ui_grid_column.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

Ref<UIGridControl> UIGridControl::instance;
bool UIGridControl::DragAllowed = true;
bool UIGridControl::ShowGrid = false;

namespace {

// Rounds to the nearest whole number, halves to the even one; a small negative value
// gives 0, not −0 (which the log would print as "-0").
float RoundHalfEven(float v) { return std::nearbyint(v) + 0.0f; }

// Share of the remaining distance to cover this frame. At rate 12 a frame of 0.05 s covers 0.6 of
// it; one of 0.1 s would give 1.2 and is clamped to 1, so a long frame lands on the target instead
// of overshooting.
float Factor(float rate) { return std::clamp(Time::deltaTime() * rate, 0.0f, 1.0f); }

}  // namespace

void UIGridControl::ResetStatics() {
    instance.reset();
    DragAllowed = true;
    ShowGrid = false;
}

void UIGridControl::Fields(FieldVisitor& v) {
    v("columnTemplate", columnTemplate);
    v("tileTemplates", tileTemplates);
    v("canvas", canvas);
    v("canvasRectTransform", canvasRectTransform);
    v("root", root);
    v("gridDragAreaImage", gridDragAreaImage);
    v("rootSpeed", rootSpeed);
    v("rootHideSpeed", rootHideSpeed);
    v("toggleGridButton", toggleGridButton);
    v("hiddenRootScale", hiddenRootScale);
    v("defaultPixelScale", defaultPixelScale);
    v("hiddenPixelScale", hiddenPixelScale);
}

void UIGridControl::Awake() { instance = this; }

void UIGridControl::OnDestroy() {
    // If another grid has registered itself since, its entry must survive this one's destruction.
    if (instance.get() == this) instance.reset();
}

// The test for empty columns keeps a grid that was built before Start from being destroyed here.
void UIGridControl::Start() {
    // Leftovers of the scene under the root go before the first build.
    if (root && columns.empty()) DestroyChildren(root->gameObject());
}

// C++ gives a remainder the sign of the dividend, so with 5 columns −1 % 5 is −1; adding 5 and
// taking the remainder again gives 4. Without columns the result is 0, which is no valid index, so
// callers check for an empty list first.
int32_t UIGridControl::Wrap(int32_t n) const {
    const int32_t count = int32_t(columns.size());
    if (count == 0) return 0;
    return ((n % count) + count) % count;
}

// Also null when a build stopped early and left this slot empty.
UIGridColumn* UIGridControl::CurrentColumn() const {
    if (columns.empty()) return nullptr;
    return columns[size_t(Wrap(currentNum))].get();
}

bool UIGridControl::FullyShown() const {
    // Both values ease toward their targets, so they are tested with a tolerance: under 0.2
    // squared is less than about 0.45 canvas units from the resting place.
    return ShowGrid && !columns.empty() && glm::dot(lastRoot, lastRoot) < 0.2f && std::abs(lastRootScale.x - 1) < 0.01f;
}

void UIGridControl::BuildGrid(std::shared_ptr<const VistelUIGrid> newGrid) {
    grid = std::move(newGrid);
    if (root) DestroyChildren(root->gameObject());
    columns.clear();
    if (!grid) return;
    const int count = int(grid->columns.size());
    Log::Info("UIGridControl.BuildGrid {0} columns", count);
    // All slots exist from here on, but stay null if the build stops at one of the errors below.
    // The loops over columns therefore test each entry.
    columns.resize(size_t(count));
    Object* tileTemplate = tileTemplates.empty() ? nullptr : tileTemplates.front().get();
    if (!columnTemplate || !tileTemplate || !root) {
        Log::Error("UIGridControl.BuildGrid: templates or root missing");
        return;
    }
    for (int c = 0; c < count; ++c) {
        Object* colObj = Instantiate(columnTemplate.get(), root.get());
        colObj->SetName(columnTemplate->name() + " " + std::to_string(c));
        auto* column = colObj->GetComponent<UIGridColumn>();
        if (!column) {
            Log::Error("UIGridControl.BuildGrid: the column template has no UIGridColumn");
            return;
        }
        column->colNum = c;
        columns[size_t(c)] = column;
        column->Init();
        const auto& panels = grid->columns[size_t(c)].panels;
        Transform* parent = column->panelRoot ? column->panelRoot.get() : &colObj->transform();
        for (int p = 0; p < int(panels.size()); ++p) {
            Object* tileObj = Instantiate(tileTemplate, parent);
            tileObj->SetName(tileTemplate->name() + " " + std::to_string(p));
            auto* panel = tileObj->GetComponent<UIGridPanel>();
            if (!panel) {
                Log::Error("UIGridControl.BuildGrid: the tile template has no UIGridPanel");
                return;
            }
            // Set before Init, which places the tile from panelNum: tile 2 starts at y = −1010.
            panel->column = column;
            panel->colNum = c;
            panel->colCount = count;
            panel->panelNum = p;
            panel->panelCount = int(panels.size());
            column->AddPanel(panel);
            // The pointer handed over refers to one panel record but shares ownership of the whole
            // grid, so a tile keeps its data alive without a copy, even after the control has
            // taken a new grid.
            if (panel->content)
                panel->content->SetPanelData(std::shared_ptr<const VistelUIGridPanel>(grid, &panels[size_t(p)]));
            panel->Init();
        }
        Log::Info("UIGridControl.BuildGrid {0} : {1} panels", c, panels.size());
    }
}

// Expects colNum between 0 and the column count less one. Only the offset is set here;
// RoundRootPosition moves currentNum in the next LateUpdate, and a positive offset leads to lower
// column numbers.
void UIGridControl::SelectColumn(int32_t colNum) {
    if (!CanDrag()) return;
    const int32_t count = int32_t(columns.size());
    const int32_t d = currentNum - colNum;
    rootPosition = float(d);
    const int32_t ad = std::abs(d);
    // Goes the other way round when that is no longer. With 5 columns, from 0 to 4: d is −4, and 4
    // >= 1 turns the offset into +1, one step back from 0 to 4. A tie also takes the wrapped way.
    if (ad >= count - ad) rootPosition = d > 0 ? -float(count - ad) : float(count - ad);
    Log::Info("UIGridControl.SelectColumn {0} > {1}", colNum, rootPosition);
}

void UIGridControl::SelectPanel(UIGridPanel* gridPanel) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i]) continue;
        // The loop does not stop at a match, so the columns after it get the call too; if several
        // report the panel, the last one becomes current.
        if (columns[i]->SelectPanel(gridPanel)) {
            currentNum = int32_t(i);
            Log::Info("UIGridControl.SelectPanel in col {0}", i);
        }
    }
    // With the raycast target off, the drag area no longer catches pointers until DeselectPanel
    // turns it on again.
    if (gridDragAreaImage) {
        gridDragAreaImage->SetEnabled(false);
        gridDragAreaImage->raycastTarget = false;
    }
}

void UIGridControl::DeselectPanel() {
    for (auto& column : columns)
        if (column) column->DeselectPanel();
    if (gridDragAreaImage) {
        gridDragAreaImage->SetEnabled(true);
        gridDragAreaImage->raycastTarget = true;
    }
}

// currentNum is kept, so the grid stays on the same column.
void UIGridControl::Reset() {
    rootPosition = 0;
    for (auto& column : columns)
        if (column) column->Reset();
}

bool UIGridControl::CanDrag() const {
    return ShowGrid && !VistelControl::willLoadScene && DragAllowed && glm::dot(lastRoot, lastRoot) < 0.2f;
}

// Must come before BeginDrag, which judges the direction from the position stored here.
void UIGridControl::InitializePotentialDrag(Vec2 position) {
    if (!CanDrag()) return;
    Log::Info("UIGridControl.InitializePotentialDrag");
    dragInited = false;
    startDragPosition = position;
}

void UIGridControl::BeginDrag(Vec2 position) {
    if (!CanDrag()) return;
    drag = true;
    // Movement is counted from here, so the distance covered since the press does not make the
    // grid jump.
    lastDragPosition = position;
    // The direction holds for the whole drag; equal distances count as sideways.
    dragVertical = std::abs(position.y - startDragPosition.y) > std::abs(position.x - startDragPosition.x);
    Log::Info(dragVertical ? "UIGridControl.BeginDrag VERTICAL" : "UIGridControl.BeginDrag HORISONTAL");
}

void UIGridControl::LimitColumnScroll() {
    UIGridColumn* column = CurrentColumn();
    if (!column) return;
    // An empty column would give an upper bound of −1, below the lower one, which std::clamp does
    // not allow; max keeps it at 0.
    column->columnPosition = std::clamp(column->columnPosition, 0.0f, float(std::max(column->PanelCount() - 1, 0)));
}

void UIGridControl::Drag(Vec2 position) {
    if (!CanDrag() || !drag) return;
    if (!dragInited) {
        dragInited = true;
        Log::Info(dragVertical ? "UIGridControl.Drag VERTICAL" : "UIGridControl.Drag HORISONTAL");
    }
    if (dragVertical) {
        if (UIGridColumn* column = CurrentColumn()) {
            // Pixels become a fraction of a tile: 101 pixels move the column by 0.2.
            column->columnPosition += (position.y - lastDragPosition.y) / float(HEIGHT);
            LimitColumnScroll();
        }
    } else {
        // Needs no limit, because the carousel wraps and RoundRootPosition takes out whole columns
        // each frame.
        rootPosition += (position.x - lastDragPosition.x) / float(WIDTH);
    }
    lastDragPosition = position;
}

void UIGridControl::EndDrag(Vec2 position) {
    if (!CanDrag() || !drag) return;
    Release();
}

// Also called from LateUpdate when CanDrag turns false during a drag. The flag is cleared first,
// so the drag ends even if there is no current column to snap.
void UIGridControl::Release() {
    drag = false;
    if (dragVertical) {
        UIGridColumn* column = CurrentColumn();
        if (!column) return;
        column->columnPosition = RoundHalfEven(column->columnPosition);
        LimitColumnScroll();
        Log::Info("UIGridControl.EndDrag {0} Vertical #{1}", currentNum, column->columnPosition);
    } else {
        rootPosition = RoundHalfEven(rootPosition);
        Log::Info("UIGridControl.EndDrag {0} Horisontal #{1}", currentNum, rootPosition);
    }
}

// Only the sign of delta.x counts: one column for each event, however large the delta.
void UIGridControl::Scroll(Vec2 delta) {
    if (!CanDrag()) return;
    Log::Info("UIGridControl.Scroll");
    if (delta.x > 0) rootPosition += 1;
    else if (delta.x < 0) rootPosition -= 1;
}

// Moves whole columns from the offset into currentNum until the offset lies within half a column.
// The root is shifted by the same pitch, so the picture does not jump: at −0.6 currentNum goes up
// by 1, the offset becomes 0.4 and x grows by 505, while the columns are laid out one place
// further left.
void UIGridControl::RoundRootPosition() {
    const int32_t count = int32_t(columns.size());
    while (std::abs(rootPosition) > 0.5f) {
        Vec2 p = root ? root->anchoredPosition() : Vec2(0);
        if (rootPosition < 0) {
            currentNum += 1;
            rootPosition += 1;
            p.x += float(WIDTH);
        } else {
            currentNum -= 1;
            rootPosition -= 1;
            p.x -= float(WIDTH);
        }
        if (root) root->SetAnchoredPosition(p);
        if (count > 0) currentNum = ((currentNum % count) + count) % count;
    }
}

void UIGridControl::LateUpdate() {
    // The list closed (or a product began to load) under a running drag: its release is
    // refused, so the grid would come back resting where the finger left it.
    if (drag && !CanDrag()) Release();
    // Comes after the release above, whose snapped offset it takes in, and before the layout,
    // which needs the new currentNum.
    RoundRootPosition();
    if (!grid || columns.empty()) return;
    const int32_t count = int32_t(columns.size());

    // Each of the five columns around the current one is placed once, at the offset of the
    // last of −2, −1, 1, 2, 0 that reaches it: with fewer than five columns one column is
    // reached by several offsets, and the current column always stays in the middle.
    m_offsets.assign(columns.size(), kNotLaidOut);
    // With four columns and currentNum 0, both −2 and 2 reach column 2, which ends at 2; column 3
    // gets −1 and column 1 gets 1.
    for (int offset : {-2, -1, 1, 2, 0}) m_offsets[size_t(Wrap(currentNum + offset))] = int8_t(offset);
    for (int32_t j = 0; j < count; ++j) {
        const int offset = m_offsets[size_t(j)];
        if (offset != kNotLaidOut && columns[size_t(j)]) columns[size_t(j)]->UpdatePosition(offset);
    }
    for (int32_t j = 0; j < count; ++j) {
        UIGridColumn* column = columns[size_t(j)].get();
        if (!column) continue;
        column->SetInteractable(j == currentNum);
        if (m_offsets[size_t(j)] == kNotLaidOut && column->gameObject()->activeSelf())
            column->gameObject()->SetActive(false);
    }

    // Growing back and shrinking into the corner.
    const float f = Factor(rootHideSpeed);
    float pixelTarget;
    if (ShowGrid) {
        if (toggleGridButton && !toggleGridButton->activeSelf()) toggleGridButton->SetActive(true);
        lastRoot += (Vec2(0) - lastRoot) * f;
        lastRootScale += (Vec3(1) - lastRootScale) * f;
        pixelTarget = defaultPixelScale;
    } else {
        if (toggleGridButton && toggleGridButton->activeSelf()) toggleGridButton->SetActive(false);
        const Vec2 size = canvasRectTransform ? canvasRectTransform->rect().size() : Vec2(0);
        // Worked out every frame, so it follows a change of canvas size. For a canvas of 1920 by
        // 1080 and a scale of 0.25 it is x = 960 + 31.56 and y = 270.
        hiddenRoot = {size.x * 0.5f + hiddenRootScale.x * float(WIDTH) * 0.25f, size.y * 0.25f};
        lastRoot += (hiddenRoot - lastRoot) * f;
        lastRootScale += (hiddenRootScale - lastRootScale) * f;
        pixelTarget = hiddenPixelScale;
    }
    lastPixelScale += (pixelTarget - lastPixelScale) * Factor(rootHideSpeed);
    if (canvas) canvas->referencePixelsPerUnit = lastPixelScale;

    if (root) {
        const float g = Factor(rootSpeed);
        // The root chases a target that is itself easing through lastRoot. An offset of 0.4 aims
        // 202 units to the right of it.
        const Vec2 target{rootPosition * float(WIDTH) + lastRoot.x, lastRoot.y};
        const Vec2 p = root->anchoredPosition();
        root->SetAnchoredPosition(p + (target - p) * g);
        const Vec3 s = root->localScale();
        root->SetLocalScale(s + (lastRootScale - s) * g);
    }
}

}  // namespace vistel
