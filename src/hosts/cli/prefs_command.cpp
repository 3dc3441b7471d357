/*
 * Prints preferences straight from the prefs.db of a data folder, without running the application.
 * PrefsCommand settles the arguments first, then opens the store, prints the entries and closes
 * it, while ValueText makes each value readable. Prefs is used through static calls on one opened
 * store, so all reading has to lie between Open and Close.
 */
#include "hosts/cli/prefs_command.h"

#include <iostream>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "hosts/cli/runner.h"
#include "platform/json/json_reader.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"

namespace vistel::cli {

namespace {

const char* kPrefsUsage =
    "usage: vistel prefs [--data-dir D] list\n"
    "       vistel prefs [--data-dir D] get KEY\n\n"
    "Prints the stored preferences as key=value lines: integers and cache stamps in decimal;\n"
    "list shows the stored asset list by its size (get config prints it whole).\n";

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The cache stamps ("checksum" and "updated_at" + a file's slug) as the numbers they encode.
bool IsStamp(const Prefs::Entry& e) {
    // Integers are left out because they need no decoding, whatever their key is.
    return !e.isInt && (StartsWith(e.key, VistelDataFile::ChecksumPrefKeyPrefix) ||
                        StartsWith(e.key, VistelDataFile::UpdatedAtPrefKeyPrefix));
}

// Text that does not parse is still reported with its size, so the listing goes on past a damaged
// entry.
std::string AssetListSummary(const std::string& text) {
    VistelDataList list;
    std::string files = ReadJsonInto(text, list) ? std::to_string(list.assets.size()) + " files" : "unreadable";
    return "(the stored asset list: " + files + ", " + std::to_string(text.size()) + " bytes)";
}

// The order matters: a stamp that cannot be decoded falls through and is printed as stored.
// `whole` is set for get, which therefore shows the asset list in full.
std::string ValueText(const Prefs::Entry& e, bool whole) {
    if (e.isInt) return std::to_string(e.number);
    if (IsStamp(e))
        if (auto stamp = VistelDataFile::DecodeUint(e.text)) return std::to_string(*stamp);
    if (!whole && e.key == VistelAssetLoader::DefaultConfigPrefKey) return AssetListSummary(e.text);
    return e.text;
}

}  // namespace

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
            // A mistyped option lands here too and fails the check below, unless it stands where
            // get expects its key.
            rest.push_back(args[i]);
        }
    }
    // The test for an empty list comes first, as the others read rest[0].
    if (rest.empty() || (rest[0] == "list" && rest.size() != 1) || (rest[0] == "get" && rest.size() != 2) ||
        (rest[0] != "list" && rest[0] != "get")) {
        std::cerr << kPrefsUsage;
        return kExitBadArguments;
    }
    if (dataDir.empty()) dataDir = Files::DataPath();
    std::string db = Files::Join(dataDir, "prefs.db");
    // Tested before opening, so that a wrong folder gets a message naming it.
    if (!Files::Exists(db)) {
        std::cerr << "vistel prefs: no preferences in " << dataDir << "\n";
        return kExitFailure;
    }
    if (auto r = Prefs::Open(db); !r) {
        std::cerr << "vistel prefs: " << r.error() << "\n";
        return kExitFailure;
    }
    const bool get = rest[0] == "get";
    int code = kExitOk;
    for (const auto& e : Prefs::All()) {
        if (get && e.key != rest[1]) continue;
        std::cout << e.key << "=" << ValueText(e, get) << "\n";
    }
    // The loop has printed nothing in this case. The code is kept for the end instead of returned
    // here, so that the store is closed first. A list without entries is no failure.
    if (get && !Prefs::HasKey(rest[1])) {
        std::cerr << "vistel prefs: no key " << rest[1] << "\n";
        code = kExitFailure;
    }
    Prefs::Close();
    return code;
}

}  // namespace vistel::cli
