#include "ui/canvas_group_scale.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"
#include "ui/fade_tween.h"

namespace vistel {

void CanvasGroupScale::Fields(FieldVisitor& v) {
    v("m_group", m_group);
    v("duration", duration);
    v("m_curve", m_curve);
    v("m_minScale", m_minScale);
    v("m_maxScale", m_maxScale);
    v("m_hiddenOnStart", m_hiddenOnStart);
    v("m_autoPlay", m_autoPlay);
}

void CanvasGroupScale::SetScale(float s) {
    if (RectTransform* rt = m_group.get()) rt->SetLocalScale({s, s, s});
    else Log::Error("CanvasGroupScale: '{0}' has no element to scale", name());
}

void CanvasGroupScale::Show() {
    SetScale(m_maxScale);
    m_hidden = false;
}

void CanvasGroupScale::Hide() {
    SetScale(m_minScale);
    m_hidden = true;
}

void CanvasGroupScale::FadeIn(float p_delay) {
    m_hidden = false;
    FadeTo(p_delay, m_maxScale, false);
}

void CanvasGroupScale::FadeOut(float p_delay) {
    m_hidden = true;
    FadeTo(p_delay, m_minScale, true);
}

void CanvasGroupScale::FadeTo(float p_delay, float p_scale, bool p_disableOnEnd) {
    StopAllCoroutines();
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        // Switched off from above (a pop-up of a feature left while the list covers the
        // product): no routine can run here, so the request takes effect at once.
        SetScale(p_scale);
        m_busy = false;
        return;
    }
    StartCoroutine(DoFade(p_delay, p_scale, p_disableOnEnd));
}

// p_disableOnEnd is part of the shared fade signature; an element that is scaled is never switched off.
Routine CanvasGroupScale::DoFade(float p_delay, float p_scale, bool) {
    m_busy = true;
    if (p_delay > 0) co_await WaitForSeconds{p_delay};
    const float start = m_group ? m_group->localScale().x : p_scale;
    co_await FadeTween(duration, m_curve, [&](float t) { SetScale(start + (p_scale - start) * t); });
    SetScale(p_scale);
    m_busy = false;
}

void CanvasGroupScale::Start() {
    if (m_hiddenOnStart) Hide();
    if (m_autoPlay) {
        if (m_hidden) FadeIn();
        else FadeOut();
    }
}

bool CanvasGroupScale::OnMessage(std::string_view name, const MessageArg& arg) {
    const float delay = float(ArgNumber(arg, 0));
    if (name == "Show") Show();
    else if (name == "Hide") Hide();
    else if (name == "FadeIn") FadeIn(delay);
    else if (name == "FadeOut") FadeOut(delay);
    else return false;
    return true;
}

}  // namespace vistel
