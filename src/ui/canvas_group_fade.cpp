/*
 * Drives one canvas group's alpha, input flags and active state from show and hide requests. Show
 * and Hide apply their state at once, while FadeIn and FadeOut record the request and pass through
 * FadeTo to the DoFade routine. m_hidden and m_shouldHide carry the last request across inactive
 * periods, and OnEnable applies it.
 */
#include "ui/canvas_group_fade.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/canvas_group.h"
#include "ui/fade_tween.h"

namespace vistel {

void CanvasGroupFade::Fields(FieldVisitor& v) {
    v("m_group", m_group);
    v("duration", duration);
    v("m_curve", m_curve);
    v("m_maxAlpha", m_maxAlpha);
    v("m_hiddenOnStart", m_hiddenOnStart);
    v("m_autoPlay", m_autoPlay);
}

bool CanvasGroupFade::HasGroup(const char* operation) const {
    if (m_group) return true;
    // A scene without the group would otherwise fail here on every call; say so instead.
    Log::Error("CanvasGroupFade.{0}: '{1}' has no canvas group", operation, name());
    return false;
}

void CanvasGroupFade::StopFade() {
    // Ending the old routine keeps it from writing alpha or raising its event after a newer
    // request.
    if (fadeRoutine.Running()) StopCoroutine(fadeRoutine);
}

bool CanvasGroupFade::FullyShown() const {
    return gameObject() && gameObject()->activeInHierarchy() && !m_hidden && !m_busy;
}

void CanvasGroupFade::Show() {
    StopFade();
    if (HasGroup("Show")) {
        CanvasGroup* g = m_group.get();
        g->interactable = true;
        g->blocksRaycasts = true;
        g->alpha = m_maxAlpha;
        g->gameObject()->SetActive(true);
    }
    m_hidden = m_shouldHide = false;
    m_inited = true;
    // A stopped DoFade never reaches its own reset of m_busy, so it is cleared here.
    m_busy = false;
}

void CanvasGroupFade::Hide() {
    StopFade();
    if (HasGroup("Hide")) {
        CanvasGroup* g = m_group.get();
        g->interactable = false;
        g->blocksRaycasts = false;
        g->alpha = 0;
        g->gameObject()->SetActive(false);
    }
    m_hidden = m_shouldHide = true;
    m_inited = true;
    m_busy = false;
}

void CanvasGroupFade::ResetToInitialState() {
    if (m_hiddenOnStart) Hide();
    else Show();
}

void CanvasGroupFade::ToggleFade() {
    if (m_hidden) FadeIn();
    else FadeOut();
}

void CanvasGroupFade::FadeIn(float p_delay) {
    // Set before FadeTo, which may return early on an inactive object; DoFade also reads m_hidden
    // at its end to choose the event.
    m_hidden = m_shouldHide = false;
    FadeTo(p_delay, m_maxAlpha, false);
}

void CanvasGroupFade::FadeOut(float p_delay) {
    m_hidden = m_shouldHide = true;
    FadeTo(p_delay, 0, true);
}

void CanvasGroupFade::FadeTo(float p_delay, float p_alpha, bool p_disableOnEnd) {
    // Inactive: the request stays in m_hidden/m_shouldHide for the next enabling.
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    // From now on an enabling restores the last request instead of applying m_hiddenOnStart.
    m_inited = true;
    if (!HasGroup(p_disableOnEnd ? "FadeOut" : "FadeIn")) return;
    m_group->gameObject()->SetActive(true);
    StopFade();
    fadeRoutine = StartCoroutine(DoFade(p_delay, p_alpha, p_disableOnEnd));
}

Routine CanvasGroupFade::DoFade(float p_delay, float p_alpha, bool p_disableOnEnd) {
    if (p_disableOnEnd) {
        m_group->interactable = false;
        m_group->blocksRaycasts = false;
    }
    // Set before the delay, so Busy() covers the waiting time too.
    m_busy = true;
    if (p_delay > 0) co_await WaitForSeconds{p_delay};

    // Read after the delay, so the fade starts from the alpha of that moment. From 0.4 to 1, a
    // curve value of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7.
    const float startAlpha = m_group ? m_group->alpha : 0;
    co_await FadeTween(duration, m_curve, [&](float t) {
        // The group is looked up again at each step because it may disappear while the routine is
        // suspended.
        if (CanvasGroup* g = m_group.get()) g->alpha = startAlpha + (p_alpha - startAlpha) * t;
    });

    if (CanvasGroup* g = m_group.get()) {
        g->alpha = p_alpha;
        if (p_disableOnEnd) {
            g->gameObject()->SetActive(false);
        } else {
            g->interactable = true;
            g->blocksRaycasts = true;
        }
    }
    // Cleared before the events, so a handler sees the finished state, and the busy flag of a fade
    // it starts is not overwritten.
    m_busy = false;
    if (m_hidden) OnHide.Invoke();
    else OnShow.Invoke();
}

void CanvasGroupFade::OnEnable() {
    if (m_inited) {
        // Re-enabled (perhaps mid-fade, whose routine ended with the object): snap to the last request.
        if (m_shouldHide) Hide();
        else Show();
        return;
    }
    m_inited = true;
    if (m_hiddenOnStart) Hide();
    // Toggling follows the state set just above: after Hide it fades in, otherwise it fades out.
    // With both options off, the group stays as the scene left it.
    if (m_autoPlay) ToggleFade();
}

bool CanvasGroupFade::OnMessage(std::string_view name, const MessageArg& arg) {
    // Read for every message, with 0 when no number is given; only the two fades use it.
    const float delay = float(ArgNumber(arg, 0));
    if (name == "Show") Show();
    else if (name == "Hide") Hide();
    else if (name == "ResetToInitialState") ResetToInitialState();
    else if (name == "ToggleFade") ToggleFade();
    else if (name == "FadeIn") FadeIn(delay);
    else if (name == "FadeOut") FadeOut(delay);
    else return false;
    return true;
}

}  // namespace vistel
