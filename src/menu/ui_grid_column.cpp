/*
 * Manages one column of the menu grid: its place, its panels and whether it takes input. Awake
 * must run first, since it finds the rect that the positioning calls use. A press on the column's
 * button goes to the grid, which gets the column number, while SelectPanel and DeselectPanel
 * switch the panels' visibility.
 */
#include "menu/ui_grid_column.h"

#include "menu/ui_grid_control.h"
#include "menu/ui_grid_panel.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void UIGridColumn::Fields(FieldVisitor& v) {
    v("columnPosition", columnPosition);
    v("group", group);
    v("columnButton", columnButton);
    v("colNum", colNum);
    v("panelRoot", panelRoot);
}

void UIGridColumn::Awake() {
    rect = RectTransform::Of(transform());
    // Children already under the root are removed here, so this must come before panels are placed
    // there.
    if (panelRoot) DestroyChildren(panelRoot->gameObject(), /*lastFirst=*/true);
    if (columnButton) columnButton->gameObject()->SetActive(false);
}

bool UIGridColumn::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnSelectColumn") return false;
    OnSelectColumn();
    return true;
}

void UIGridColumn::Init() {
    // Column 2 starts at twice WIDTH; without a rect nothing moves.
    if (rect) rect->SetAnchoredPosition({float(UIGridControl::WIDTH) * float(colNum), 0});
}

void UIGridColumn::SetInteractable(bool interactable) {
    // Written only on a change: the grid asks every column every frame.
    if (m_interactableKnown && m_interactable == interactable) return;
    // Until this is set the first request is always written, whatever m_interactable starts as.
    m_interactableKnown = true;
    m_interactable = interactable;
    if (group) group->interactable = interactable;
    // The button is the column's opposite: active exactly while the group takes no input, so a
    // press can select the column.
    if (columnButton) columnButton->gameObject()->SetActive(!interactable);
}

void UIGridColumn::OnSelectColumn() {
    Log::Info("UIGridColumn.OnSelectColumn : {0}", colNum);
    if (auto* grid = UIGridControl::Instance()) grid->SelectColumn(colNum);
}

// Shows the given panel and hides the others. If it is not in the list, or is null, all panels end
// up hidden, columnPosition stays and false comes back.
bool UIGridColumn::SelectPanel(UIGridPanel* gridPanel) {
    bool found = false;
    for (size_t i = 0; i < panels.size(); ++i) {
        UIGridPanel* p = panels[i].get();
        if (!p) continue;
        if (p != gridPanel) {
            p->Hide();
            continue;
        }
        p->Show();
        // The index counts empty entries too: with an empty slot at 0, the panel after it gives
        // position 1.
        columnPosition = float(i);
        Log::Info("UIGridColumn.SelectPanel num {0}", i);
        found = true;
    }
    return found;
}

// Undoes the hiding of SelectPanel but keeps columnPosition; Reset is what returns that to 0.
void UIGridColumn::DeselectPanel() {
    for (auto& p : panels)
        if (p) p->Show();
}

void UIGridColumn::Reset() { columnPosition = 0; }

void UIGridColumn::UpdatePosition(int offset) {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    // The offset passed in replaces the place Init derived from colNum, and y goes back to 0.
    if (rect) rect->SetAnchoredPosition({float(UIGridControl::WIDTH) * float(offset), 0});
    for (auto& p : panels)
        if (p) p->UpdatePosition(columnPosition, offset);
}

void UIGridColumn::AddPanel(UIGridPanel* panel) { panels.emplace_back(panel); }

float UIGridColumn::currentY() const { return rect ? rect->anchoredPosition().y : 0; }

}  // namespace vistel
