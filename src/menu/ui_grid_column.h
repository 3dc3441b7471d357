#pragma once
// One column of the menu grid: a vertical stack of tiles with its scroll position in
// tiles. Only the current column is interactable; a button over every other column
// selects it. Main thread only.

#include <vector>

#include "platform/core/component.h"

namespace vistel {

class Button;
class CanvasGroup;
class RectTransform;
class Transform;
class UIGridPanel;

class UIGridColumn : public Component {
    VISTEL_COMPONENT(UIGridColumn)
public:
    Ref<RectTransform> rect;
    // Which tile is current: 0 = the first; fractional while dragging.
    float columnPosition = 0;
    Ref<CanvasGroup> group;
    Ref<Button> columnButton;
    int32_t colNum = 0;
    std::vector<Ref<UIGridPanel>> panels;
    Ref<Transform> panelRoot;

    void Fields(FieldVisitor& v) override;

    void Init();
    void SetInteractable(bool interactable);
    void OnSelectColumn();
    bool SelectPanel(UIGridPanel* gridPanel);
    void DeselectPanel();
    void Reset();
    void UpdatePosition(int offset);
    void AddPanel(UIGridPanel* panel);
    float currentY() const;
    int PanelCount() const { return int(panels.size()); }

protected:
    void Awake() override;
    // OnSelectColumn (the column button's stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    bool m_interactableKnown = false;
    bool m_interactable = false;
};

}  // namespace vistel
