/*
 * Blends a material's colour between m_minCol and m_maxCol and switches the renderer's object on
 * and off around it. Show and Hide jump to an end value, while FadeIn and FadeOut go through
 * FadeTo, which starts the DoFade routine or, when the object is inactive, applies the end value
 * directly. Each path ends in Apply, which keeps the value in m_lastVal, and the next fade starts
 * from there.
 */
#include "ui/material_color_fade.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "ui/fade_tween.h"

namespace vistel {

void MaterialColorFade::Fields(FieldVisitor& v) {
    v("m_renderer", m_renderer);
    v("duration", duration);
    v("m_curve", m_curve);
    v("m_minCol", m_minCol);
    v("m_maxCol", m_maxCol);
    v("m_hiddenOnStart", m_hiddenOnStart);
    v("m_autoPlay", m_autoPlay);
    v("m_lastVal", m_lastVal);
    v("m_hidden", m_hidden);
    v("m_busy", m_busy);
}

void MaterialColorFade::Awake() { TakeMaterial(); }

bool MaterialColorFade::TakeMaterial() {
    // Once taken, the material is kept. Until then each Apply tries again, so m_renderer may be
    // set after Awake.
    if (m_mat) return true;
    if (m_renderer) m_mat = m_renderer->materialShared();
    return m_mat != nullptr;
}

void MaterialColorFade::Apply(float value) {
    // Stored before the material check, so the value moves on even while there is no material.
    m_lastVal = value;
    if (!TakeMaterial()) return;
    m_mat->SetColor(m_minCol + (m_maxCol - m_minCol) * value);
}

void MaterialColorFade::SetRendererActive(bool active) {
    if (m_renderer && m_renderer->gameObject()) m_renderer->gameObject()->SetActive(active);
}

void MaterialColorFade::Start() {
    if (m_hiddenOnStart) {
        Hide();
        if (m_autoPlay) SetRendererActive(true);
    }
    // m_hidden picks the direction: after the Hide above it is true and the object fades in,
    // otherwise a visible one fades out.
    if (m_autoPlay) {
        if (m_hidden) FadeIn();
        else FadeOut();
    }
}

void MaterialColorFade::Show() {
    Apply(1);
    SetRendererActive(true);
    m_hidden = false;
}

void MaterialColorFade::Hide() {
    Apply(0);
    SetRendererActive(false);
    m_hidden = true;
}

void MaterialColorFade::FadeIn(float p_delay) {
    // Set when the fade is requested, so Hidden() tells where the fade is heading and not what is
    // on screen.
    m_hidden = false;
    FadeTo(p_delay, 1, false);
}

void MaterialColorFade::FadeOut(float p_delay) {
    m_hidden = true;
    FadeTo(p_delay, 0, true);
}

void MaterialColorFade::FadeTo(float p_delay, float p_value, bool p_disableOnEnd) {
    // The renderer's object first: it is often this component's own, switched off by the
    // last fade-out.
    SetRendererActive(true);
    // Ends a fade still waiting or running, which would otherwise write its own values in between
    // the new ones.
    StopAllCoroutines();
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        // Switched off from above: no routine can run here, so the request takes effect at once.
        Apply(p_value);
        if (p_disableOnEnd) SetRendererActive(false);
        return;
    }
    StartCoroutine(DoFade(p_delay, p_value, p_disableOnEnd));
}

Routine MaterialColorFade::DoFade(float p_delay, float p_value, bool p_disableOnEnd) {
    m_busy = true;
    if (p_delay > 0) co_await WaitForSeconds{p_delay};
    // Read after the delay, so the blend leaves from the value of that moment. From 0.4 towards 1,
    // a t of 0.5 gives 0.4 + 0.6 × 0.5 = 0.7.
    const float start = m_lastVal;
    co_await FadeTween(duration, m_curve, [&](float t) { Apply(start + (p_value - start) * t); });
    // Sets the exact target, since m_curve need not end at 1.
    Apply(p_value);
    if (p_disableOnEnd) SetRendererActive(false);
    m_busy = false;
}

bool MaterialColorFade::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Show") Show();
    else if (name == "Hide") Hide();
    else if (name == "FadeIn") FadeIn(float(ArgNumber(arg, 0)));
    else if (name == "FadeOut") FadeOut(float(ArgNumber(arg, 0)));
    else return false;
    return true;
}

}  // namespace vistel
