#pragma once
// The timing every fade shares (the canvas, scale and material-colour fades): after the
// fade's own delay, one step per fixed physics step, each placing the value where the
// elapsed game-clock time says along the curve (clamped to 0..1), until the elapsed time
// has reached the duration; a duration of 0 or less takes no step. The caller sets the
// exact target afterwards, so a fade always ends on it, whatever the curve's last value.
//
//     co_await FadeTween(duration, m_curve, [&](float t) { SetScale(start + (target - start) * t); });
//
// Main thread only.

#include <functional>

#include "platform/routine/routine.h"

namespace vistel {

class Curve;

// `step(t)` gets the curve's value, clamped to 0..1, at each step; the first step comes at
// once (elapsed time 0), the others after each fixed step. The curve must outlive the tween.
Routine FadeTween(float duration, const Curve& curve, std::function<void(float)> step);

}  // namespace vistel
