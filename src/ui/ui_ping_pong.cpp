/*
 * Drives an image's fill from the game clock, not from summed steps. The two ping-pong types take
 * their value from Wave, which also notes in m_pong whether it is rising, and then set fill amount
 * and direction. UIVerticalRepeat computes its own sawtooth.
 */
#include "ui/ui_ping_pong.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace vistel {

void UIPingPongBase::Fields(FieldVisitor& v) {
    v("m_pong", m_pong);
    v("m_speed", m_speed);
    v("m_fade", m_fade);
    v("m_radialImage", m_radialImage);
}

void UIPingPongBase::Start() {
    if (!m_radialImage) m_radialImage = GetComponent<Image>();
}

float UIPingPongBase::Wave() {
    // 0 → 1 → 0 over two units of game time × speed; a negative speed runs the same wave.
    const double phase = std::fabs(std::fmod(Time::time() * double(m_speed), 2.0));
    // The second half is folded back: a phase of 1.3 gives 0.7.
    const float v = float(phase <= 1 ? phase : 2 - phase);
    // Compares with the last value in m_fade; an equal value, as with a speed of 0, keeps the
    // direction.
    if (v > m_fade) m_pong = true;
    else if (v < m_fade) m_pong = false;
    m_fade = v;
    return v;
}

void UIRadialPingPong::Update() {
    const float v = Wave();
    if (!m_radialImage) return;
    m_radialImage->fillClockwise = m_pong;
    m_radialImage->fillAmount = v;
}

void UIVerticalPingPong::Update() {
    const float v = Wave();
    if (!m_radialImage) return;
    m_radialImage->fillOrigin = m_pong ? 0 : 1;
    m_radialImage->fillAmount = v;
}

void UIVerticalRepeat::Fields(FieldVisitor& v) {
    v("m_pong", m_pong);
    v("m_speed", m_speed);
    v("m_min", m_min);
    v("m_delta", m_delta);
    v("m_fade", m_fade);
    v("m_radialImage", m_radialImage);
}

void UIVerticalRepeat::Start() {
    if (!m_radialImage) m_radialImage = GetComponent<Image>();
}

void UIVerticalRepeat::Update() {
    double v = std::fmod(Time::time() * double(m_speed), 1.0);
    // fmod keeps the sign, so with a negative speed -0.25 becomes 0.75 and the fill runs
    // downwards.
    if (v < 0) v += 1;
    if (m_radialImage) m_radialImage->fillAmount = m_min + float(v) * m_delta;
}

}  // namespace vistel
