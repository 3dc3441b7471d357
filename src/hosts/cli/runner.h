#pragma once
// `vistel run`: the application on the engine's frame loop, headless or in a window.
//
// A headless run paces its frames to real time (one frame per --frame-dt of wall
// clock), so the game clock follows the wall clock as on a device. It ends when the
// --until stage has been reached (and --linger has passed), on SIGINT/SIGTERM, or at
// --timeout; a headless run without a script also ends (exit 1) once its stage cannot be
// reached without a person: start-up stopped for good, or a screen waiting for an answer
// that --answer does not give. Every normal end is delivered as a phone delivers it: focus
// lost, then pause, then frames until background work has settled (at most 2 s), then
// quit. A run that ends before its stage says why in its last line: the error that stands
// in the way (VistelAssetLoader::StandingError) and the screen that waits.
//
// Arguments are checked before anything is created on disk: the stages, the script, the
// CA file (readable, with a certificate), the folders of --screenshot and --log-file, the
// password file, and for --window a display to show it on.

#include <string>

#include "hosts/cli/options.h"
#include "platform/log/log.h"

namespace vistel::cli {

// 128 + the signal's number when SIGINT or SIGTERM ends a run before its stage.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitBadArguments = 2, kExitTimeout = 3, kExitSignalBase = 128 };

int RunApplication(const RunOptions& options);

// The command's own lines: stages reached, pictures written, the downloads summary, and
// why a run ended before its stage (always its last line). They are log lines like every
// other, "vistel: " first; with --quiet they are the only ones on standard error.
void Say(LogType type, const std::string& text);
template <class... A>
void Say(LogType type, std::string_view fmt, const A&... a) {
    Say(type, Format(fmt, a...));
}

}  // namespace vistel::cli
