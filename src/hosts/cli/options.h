#pragma once
// The command line of `vistel run`: one table of options, which also writes --help.

#include <optional>
#include <string>
#include <vector>

namespace vistel::cli {

struct RunOptions {
    std::string contentHost, analyticsHost, appKey, caFile, dataDir;
    bool headless = false;
    bool window = false;
    int width = 1080, height = 1920;
    std::string network;  // "", "lan", "mobile", "offline"
    std::string until;    // "" runs until stopped
    double timeout = 0;   // seconds, 0 = none
    std::vector<std::pair<std::string, std::string>> answers;
    double frameDt = 1.0 / 60.0;
    double linger = 0;
    std::string screenshot, screenshotAt, screenshotsDir;
    std::string script;  // a script of steps (script.h)
    std::string link;    // the URL the application is launched with
    std::string ar;      // "", "simulated", "unsupported"
    bool quiet = false;    // standard error shows only the command's own lines
    std::string logFile;   // the whole log, also written to this file
};

struct ParseOutcome {
    RunOptions options;
    bool help = false;
    std::string error;  // non-empty: bad arguments (exit 2)
};

ParseOutcome ParseRunOptions(const std::vector<std::string>& args);
std::string RunHelp();

// "user=U,pass-file=F,lang=EN" → pairs; empty error text when well-formed.
std::string ParseAnswers(const std::string& text, std::vector<std::pair<std::string, std::string>>& out);

}  // namespace vistel::cli
