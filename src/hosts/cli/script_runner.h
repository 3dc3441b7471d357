#pragma once
// Carries out a script (script.h) on the running application, one step after another,
// as a person would: touches go through Input's simulated fingers, so the frames that
// follow deliver them exactly as a real finger (touch snapshot, UI pointer events);
// links, pause and resume, low memory and the network go through the device seams
// (platform/device); `ar` steps go to the AR session's provider (platform/ar/ar_script.h).
// Nothing calls a handler of the application directly.
//
// The host calls Poll once after every frame. A step begins in the Poll after the
// previous one finished; steps that finish at once (link, pause, network, ...) let the
// next one begin in the same Poll. Input steps finish once the frames have delivered
// them: a tap after its finger was seen going up, key and type after one frame, a
// screenshot after the next frame was drawn. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "hosts/cli/script.h"
#include "platform/core/math.h"
#include "platform/core/result.h"

namespace vistel::cli {

class Stages;
class LogWatch;

class ScriptRunner {
public:
    struct Host {
        Stages* stages = nullptr;
        // Writes the frame drawn last as a PNG file.
        std::function<Result<void>(const std::string& path)> picture;
    };

    ScriptRunner(Script script, Host host);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void Poll();
    // Every step has finished.
    bool Done() const { return !m_failed && m_next >= m_script.steps.size() && !m_running; }
    // A step could not be carried out; Error() names its line and says why.
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    // "FILE:LINE: STEP" of the step in progress (empty when none), for a time-out.
    std::string Current() const;

    // A script point (logical pixels, origin top left) as a screen point of Input
    // (origin bottom left).
    static Vec2 ToScreen(double x, double y);

private:
    // Whether the step in progress has finished; a failure ends the script.
    using Check = std::function<Result<bool>()>;
    Result<Check> Begin(const ScriptStep& step);
    void Fail(const ScriptStep& step, const std::string& why);

    Script m_script;
    Host m_host;
    std::shared_ptr<LogWatch> m_log;
    size_t m_next = 0;
    bool m_running = false;
    Check m_check;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace vistel::cli
