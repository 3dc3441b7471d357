// vistel: the application's command line (run, prefs, --version, --help).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "hosts/cli/options.h"
#include "hosts/cli/prefs_command.h"
#include "hosts/cli/runner.h"

namespace {

using namespace vistel;
using namespace vistel::cli;

const char* kUsage =
    "usage: vistel COMMAND [OPTIONS]\n\n"
    "  run      run the application (vistel run --help for its options)\n"
    "  prefs    show stored preferences: vistel prefs --data-dir D list | get KEY\n"
    "  --version  print the application version\n"
    "  --help     this text\n";

}  // namespace

// The first argument picks the command and the rest goes to it untouched. Usage text goes to
// standard output when it was asked for, and to standard error with kExitBadArguments when the
// arguments are wrong, so redirected output does not mix with complaints.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return kExitBadArguments;
    }
    const std::string& cmd = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (cmd == "--version") {
        std::cout << VistelAssetLoader::Version << "\n";
        return kExitOk;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (cmd == "prefs") return PrefsCommand(rest);
    if (cmd == "run") {
        ParseOutcome parsed = ParseRunOptions(rest);
        // Help and error are never both set, as the parser returns at whichever it meets first.
        // The error must be tested before the options are used, because they may be only partly
        // filled.
        if (parsed.help) {
            std::cout << RunHelp();
            return kExitOk;
        }
        if (!parsed.error.empty()) {
            std::cerr << "vistel run: " << parsed.error << "\n(vistel run --help lists the options)\n";
            return kExitBadArguments;
        }
        // The status of the run becomes the exit status of the process.
        return RunApplication(parsed.options);
    }
    std::cerr << "vistel: unknown command '" << cmd << "'\n" << kUsage;
    return kExitBadArguments;
}
