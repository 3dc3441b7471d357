#pragma once
// One tile of the menu grid. Every frame its column hands it the column's scroll
// position, and the tile places, tilts, scales and fades itself from it: the current
// tile sits upright at full size, the tiles below it wait at full size, and the tiles
// scrolled past tilt back, shrink and fade. It fades as a whole while a selection hides
// it, and its content fades while the grid is shrunk away. Main thread only.

#include "platform/anim/curve.h"
#include "platform/core/component.h"

namespace vistel {

class Button;
class CanvasGroup;
class RectTransform;
class Transform;
class UIGridColumn;
class UIGridPanelContent;

class UIGridPanel : public Component {
    VISTEL_COMPONENT(UIGridPanel)
public:
    Ref<RectTransform> rect;
    float columnSpeed = 25;
    Ref<Button> button;
    Ref<CanvasGroup> fullGroup;
    Ref<CanvasGroup> group;
    Ref<CanvasGroup> dragGroup;
    Ref<UIGridColumn> column;
    int32_t colNum = 0, colCount = 0, panelNum = 0, panelCount = 0;
    // Smoothed scroll phase: −0.25 at rest as the current tile, below 0 under it, above
    // 0 once scrolled past.
    float lastFade = 0;
    Curve groupFadeCurve = Curve::Linear(0, 1, 1, 0);
    Curve groupDragCurve = Curve::Linear(0, 0, 1, 1);
    Curve groupHideCurve = Curve::Linear(0, 1, 1, 0);
    Curve turnCurve = Curve::EaseInOut();
    Curve scaleCurve = Curve::EaseInOut();
    float maxTurn = 80;
    float maxScale = 0.05f;
    Ref<UIGridPanelContent> content;
    bool hidden = false;
    double hideTime = 0;
    bool hideContent = false;
    double hideContentTime = 0;
    Ref<Transform> markerRoot;

    void Fields(FieldVisitor& v) override;

    void Init();
    void Show();
    void Hide();
    void HideContent();
    void UpdatePosition(float columnPosition, int currentColumnNum);
    void LoadingEnabled(bool load);
    void SetProgress(float progress);
    void StatusEnabled(bool success);
    bool Hidden() const { return hidden; }

protected:
    void Awake() override;
};

}  // namespace vistel
