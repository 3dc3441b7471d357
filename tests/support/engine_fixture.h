#pragma once
// Test helper: a fresh engine on a fake clock, with the log captured.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "support/log_capture.h"

namespace vistel::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : logs(LogCapture::Install(/*echo=*/false)) {}
    ~EngineTest() override { logs->Uninstall(); }

    // A frame step that is exact in binary, so clock comparisons are exact.
    static constexpr double kStep = 0.125;

    void Step(double dt = kStep, double realDt = -1) { engine.RunFrame(dt, realDt); }
    void Steps(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    // Steps until cond() holds (checked before each frame); false after maxFrames.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 1000, double dt = kStep) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) return true;
            Step(dt);
        }
        return cond();
    }

    std::shared_ptr<LogCapture> logs;
    Engine engine;
};

}  // namespace vistel::test
