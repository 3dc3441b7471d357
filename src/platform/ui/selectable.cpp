/*
 * Keeps pointer and selection flags for a control and shows the resulting state as a tint on its
 * target graphic. The handlers merely set flags; currentSelectionState derives the state from them
 * on demand, and Update passes its colour to ApplyTint each time it runs. A change that raises no
 * event here, such as a CanvasGroup being switched off, is therefore picked up by the next Update.
 * Enabling and disabling skip the fade.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace vistel {

void ColorBlock::Fields(FieldVisitor& v) {
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("selectedColor", selectedColor);
    v("disabledColor", disabledColor);
    v("colorMultiplier", colorMultiplier);
    v("fadeDuration", fadeDuration);
}

void Selectable::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("transition", transition);
    v("colors", colors);
    v("targetGraphic", targetGraphic);
}

bool Selectable::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetInteractable") {
        interactable = ArgBool(arg, interactable);
        return true;
    }
    return false;
}

void Selectable::Awake() {
    // A graphic assigned beforehand is kept. If none is found, ApplyTint does nothing.
    if (!targetGraphic && gameObject()) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyTint(true); }

void Selectable::OnDisable() {
    // The release or exit may not reach a disabled control, so its flags are cleared here rather
    // than left to show when it is enabled again.
    m_pressed = m_hovered = false;
    // The comparison keeps this control from clearing a selection that belongs to another object.
    if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
    m_selected = false;
    ApplyTint(true);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pressed) return SelectionState::Pressed;
    if (m_hovered) return SelectionState::Highlighted;
    if (m_selected) return SelectionState::Selected;
    return SelectionState::Normal;
}

Color Selectable::StateColor() const {
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    Color m = c * colors.colorMultiplier;
    // A multiplier above 1 can leave the valid range: a red of 0.784 times 2 is 1.57 and is held
    // at 1.
    return {std::clamp(m.r, 0.0f, 1.0f), std::clamp(m.g, 0.0f, 1.0f), std::clamp(m.b, 0.0f, 1.0f), std::clamp(m.a, 0.0f, 1.0f)};
}

void Selectable::ApplyTint(bool instant) {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    const Color want = StateColor();
    if (instant || colors.fadeDuration <= 0) {
        g->tint = want;
        // Recording the target as reached keeps the next Update from starting a fade to the same
        // colour.
        m_fadeTo = want;
        m_fadeT = 1;
        m_hasTint = true;
        return;
    }
    if (!m_hasTint || want != m_fadeTo) {
        // Starting from the tint now shown lets a state change in the middle of a fade continue
        // without a jump.
        m_fadeFrom = g->tint;
        m_fadeTo = want;
        m_fadeT = 0;
        m_hasTint = true;
    }
    // With a duration of 0.1 s and frames of 0.016 s the fade ends in the seventh step. After that
    // the tint is left alone until the wanted colour changes.
    if (m_fadeT < 1) {
        m_fadeT = std::min(1.0f, m_fadeT + Time::unscaledDeltaTime() / colors.fadeDuration);
        g->tint = Color::Lerp(m_fadeFrom, m_fadeTo, m_fadeT);
    }
}

void Selectable::Update() { ApplyTint(false); }

void Selectable::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    m_pressed = true;
    EventSystem::SetSelectedGameObject(gameObject());
}

// Not tied to IsInteractable, so a control switched off while held does not stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { m_pressed = false; }
void Selectable::OnPointerEnter(PointerEventData& e) {
    // A touch does not highlight. Hover is noted even while the control is not interactable, so
    // the highlight shows once it becomes so.
    if (e.pointerId == PointerEventData::kMousePointer) m_hovered = true;
}
void Selectable::OnPointerExit(PointerEventData&) { m_hovered = false; }

}  // namespace vistel
