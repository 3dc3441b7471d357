#pragma once
// `vistel run`: the application on the engine's frame loop, headless or in a window.
//
// A headless run paces its frames to real time (one frame per --frame-dt of wall
// clock), so the game clock follows the wall clock as on a device. It ends when the
// --until stage has been reached (and --linger has passed), on SIGINT/SIGTERM, or at
// --timeout. Every normal end is delivered as a phone delivers it: focus lost, then
// pause, then frames until background work has settled (at most 2 s), then quit.

#include <string>

#include "hosts/cli/options.h"

namespace vistel::cli {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitBadArguments = 2, kExitTimeout = 3 };

int RunApplication(const RunOptions& options);

}  // namespace vistel::cli
