/*
 * Turns a column's scroll position into the tile's place, tilt, scale and opacity. UpdatePosition
 * does all of this from lastFade, which follows its target smoothly. Show, Hide and HideContent
 * only switch flags and input and note the time; UpdatePosition reads these to run fades of one
 * second.
 */
#include "menu/ui_grid_panel.h"

#include <algorithm>
#include <cmath>

#include "menu/ui_grid_column.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_loaders.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void UIGridPanel::Fields(FieldVisitor& v) {
    v("columnSpeed", columnSpeed);
    v("button", button);
    v("fullGroup", fullGroup);
    v("group", group);
    v("dragGroup", dragGroup);
    v("groupFadeCurve", groupFadeCurve);
    v("groupDragCurve", groupDragCurve);
    v("groupHideCurve", groupHideCurve);
    v("turnCurve", turnCurve);
    v("scaleCurve", scaleCurve);
    v("maxTurn", maxTurn);
    v("maxScale", maxScale);
    v("content", content);
    v("markerRoot", markerRoot);
}

void UIGridPanel::Awake() {
    rect = RectTransform::Of(transform());
    if (markerRoot) DestroyChildren(markerRoot->gameObject());
}

void UIGridPanel::Init() {
    if (rect) rect->SetAnchoredPosition({0, -float(UIGridControl::HEIGHT) * float(panelNum)});
    if (markerRoot) DestroyChildren(markerRoot->gameObject());
}

// The time is noted only on a change, so repeated calls do not restart the fade.
void UIGridPanel::Hide() {
    if (!hidden) {
        hidden = true;
        hideTime = Time::time();
        Log::Info("UIGridPanel.Hide {0} - {1}", colNum, panelNum);
    }
    if (fullGroup) fullGroup->interactable = false;
}

void UIGridPanel::Show() {
    if (hidden) {
        hidden = false;
        hideTime = Time::time();
        Log::Info("UIGridPanel.Show {0} - {1}", colNum, panelNum);
    }
    if (hideContent) {
        hideContent = false;
        hideContentTime = Time::time();
    }
    if (fullGroup) fullGroup->interactable = true;
}

void UIGridPanel::HideContent() {
    if (hideContent) return;
    hideContent = true;
    hideContentTime = Time::time();
    Log::Info("UIGridPanel.HideContent {0} - {1}", colNum, panelNum);
}

void UIGridPanel::UpdatePosition(float columnPosition, int currentColumnNum) {
    const double now = Time::time();
    const float dt = Time::deltaTime();
    const float follow = std::clamp(dt * columnSpeed, 0.0f, 1.0f);

    // Gives −0.25 for the current tile, −2.75 for the one below it and 2.25 for one scrolled a
    // whole tile past. Tilt and fade start 0.1 tile past rest and are complete at 0.5.
    const float fadeTarget = (columnPosition - float(panelNum + 1) + 0.9f) * 2.5f;
    lastFade += (fadeTarget - lastFade) * follow;
    const float t = std::clamp(lastFade, 0.0f, 1.0f);

    if (rect) {
        rect->SetLocalEulerAngles({turnCurve.Evaluate(t) * maxTurn, 0, 0});
        const float s = 1 + (maxScale - 1) * std::clamp(scaleCurve.Evaluate(t), 0.0f, 1.0f);
        rect->SetLocalScale({s, s, s});
    }

    // Show clears the flag again; until then the content stays faded even if the grid is back.
    if (!UIGridControl::ShowGrid && !hideContent) HideContent();

    // After this h is 1 for hidden content and 0 for shown. Added to t below, it lets either
    // scrolling past or hiding fade the group.
    float h = std::clamp(float(now - hideContentTime), 0.0f, 1.0f);
    if (!hideContent) h = 1 - h;
    if (group) group->alpha = groupFadeCurve.Evaluate(std::clamp(t + h, 0.0f, 1.0f));
    if (dragGroup) dragGroup->alpha = groupDragCurve.Evaluate(std::clamp(1 - h, 0.0f, 1.0f));

    const float k = std::clamp(float(now - hideTime), 0.0f, 1.0f);
    if (fullGroup) fullGroup->alpha = groupHideCurve.Evaluate(hidden ? k : 1 - k);

    if (button) {
        // Covers scroll positions from 0.3 tile before rest to 0.1 past it, so neighbouring tiles
        // at rest take no clicks.
        const bool current = lastFade >= -1 && lastFade <= 0;
        if (button->interactable != current) button->interactable = current;
    }

    // Blends from the plain stacking to the place of passed tiles as lastFade goes from 1 to 2.
    // Passed tiles gather closely above: one tile past gives y = −1, or 505 units up, and three
    // past −1.05, or 530.25.
    const float o = lastFade >= 0 ? std::clamp(lastFade - t, 0.0f, 1.0f) : 0.0f;
    const float below = float(panelNum) - columnPosition;
    const float above = (columnPosition - float(panelNum + 1)) * -0.025f - 1;
    const float y = below + (above - below) * o;

    if (rect) {
        const Vec2 target{0, (currentColumnNum == 0 ? 30.0f : 0.0f) + y * -float(UIGridControl::HEIGHT)};
        const Vec2 p = rect->anchoredPosition();
        rect->SetAnchoredPosition(p + (target - p) * follow);
    }
}

void UIGridPanel::LoadingEnabled(bool load) {
    if (content) content->LoadingEnabled(load);
}

void UIGridPanel::SetProgress(float progress) {
    if (content) content->SetProgress(progress);
}

// The value of success is only logged; the offline hint is checked again either way.
void UIGridPanel::StatusEnabled(bool success) {
    Log::Info("UIGridPanel.StatusEnabled {0} - {1} : success {2}", colNum, panelNum, success);
    if (content) content->RefreshOffline();
}

}  // namespace vistel
