// vistel: the application's command line (run, prefs, --version, --help).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "hosts/cli/options.h"
#include "hosts/cli/runner.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"

namespace {

using namespace vistel;
using namespace vistel::cli;

const char* kUsage =
    "usage: vistel COMMAND [OPTIONS]\n\n"
    "  run      run the application (vistel run --help for its options)\n"
    "  prefs    show stored preferences: vistel prefs --data-dir D list | get KEY\n"
    "  --version  print the application version\n"
    "  --help     this text\n";

const char* kPrefsUsage =
    "usage: vistel prefs [--data-dir D] list\n"
    "       vistel prefs [--data-dir D] get KEY\n\n"
    "Prints the stored preferences as key=value lines (integers in decimal).\n";

int PrefsCommand(const std::vector<std::string>& args) {
    std::string dataDir;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kPrefsUsage;
            return kExitOk;
        }
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) {
                std::cerr << "vistel prefs: --data-dir needs a folder\n";
                return kExitBadArguments;
            }
            dataDir = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.empty() || (rest[0] == "list" && rest.size() != 1) || (rest[0] == "get" && rest.size() != 2) ||
        (rest[0] != "list" && rest[0] != "get")) {
        std::cerr << kPrefsUsage;
        return kExitBadArguments;
    }
    if (dataDir.empty()) dataDir = Files::DataPath();
    std::string db = Files::Join(dataDir, "prefs.db");
    if (!Files::Exists(db)) {
        std::cerr << "vistel prefs: no preferences in " << dataDir << "\n";
        return kExitFailure;
    }
    if (auto r = vistel::Prefs::Open(db); !r) {
        std::cerr << "vistel prefs: " << r.error() << "\n";
        return kExitFailure;
    }
    int code = kExitOk;
    for (const auto& e : vistel::Prefs::All()) {
        if (rest[0] == "get" && e.key != rest[1]) continue;
        std::cout << e.key << "=" << (e.isInt ? std::to_string(e.number) : e.text) << "\n";
    }
    if (rest[0] == "get" && !vistel::Prefs::HasKey(rest[1])) {
        std::cerr << "vistel prefs: no key " << rest[1] << "\n";
        code = kExitFailure;
    }
    vistel::Prefs::Close();
    return code;
}

}  // namespace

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
        if (parsed.help) {
            std::cout << RunHelp();
            return kExitOk;
        }
        if (!parsed.error.empty()) {
            std::cerr << "vistel run: " << parsed.error << "\n(vistel run --help lists the options)\n";
            return kExitBadArguments;
        }
        return RunApplication(parsed.options);
    }
    std::cerr << "vistel: unknown command '" << cmd << "'\n" << kUsage;
    return kExitBadArguments;
}
