/*
 * A coroutine loop that measures from one start time, so uneven steps do not add up to drift.
 */
#include "ui/fade_tween.h"

#include <algorithm>

#include "platform/anim/curve.h"
#include "platform/core/engine.h"

namespace vistel {

Routine FadeTween(float duration, const Curve& curve, std::function<void(float)> step) {
    const double startTime = Time::time();
    double elapsed = 0;
    while (!Time::Reached(elapsed, duration)) {
        // With duration 2 and elapsed 0.5 the curve is read at 0.25.
        step(std::clamp(curve.Evaluate(float(elapsed / duration)), 0.0f, 1.0f));
        co_await WaitForFixedUpdate{};
        elapsed = Time::time() - startTime;
    }
}

}  // namespace vistel
