/*
 * Finds faults in a scene folder and describes each in one line, without changing the folder. A
 * first pass over the entries collects the names present and the first scene document; a second
 * parses each scene document and compares its references with those names. A document that cannot
 * be read, parsed or recognised is reported and skipped, so one run still covers the others.
 */
#include "pack/scene_folder_check.h"

#include <simdjson.h>

#include <set>

namespace vistel::pack {

namespace {

constexpr int64_t kSceneFormatVersion = 1;

bool IsSceneDocument(const std::string& path) {
    // Position 7 is just past "scenes/", so "scenes/a.scene" matches and "scenes/old/a.scene" does
    // not.
    return path.starts_with("scenes/") && path.ends_with(".scene") && path.find('/', 7) == std::string::npos;
}

// Every "$asset" text anywhere in the document.
void CollectAssets(simdjson::dom::element e, std::vector<std::string>& out) {
    // Descends through objects and arrays; other values end the recursion. Repeats are kept, and
    // an "$asset" that is not text is searched like any other value.
    if (e.is_object()) {
        for (auto [key, value] : e.get_object()) {
            if (key == "$asset" && value.is_string()) {
                out.emplace_back(std::string_view(value.get_string()));
            } else {
                CollectAssets(value, out);
            }
        }
    } else if (e.is_array()) {
        for (auto value : e.get_array()) CollectAssets(value, out);
    }
}

}  // namespace

void CheckSceneFolder(const SceneFolder& folder, std::vector<std::string>& problems) {
    const std::string shown = std::string(kScenesFolder) + "/" + folder.scene + "/";
    const std::string main = "scenes/" + folder.scene + ".scene";
    std::set<std::string> present;
    std::string firstScene;
    for (const auto& e : folder.entries) {
        present.insert(e.path);
        if (firstScene.empty() && IsSceneDocument(e.path)) firstScene = e.path;
    }
    if (!present.count(main)) {
        problems.push_back(shown + main + ": missing (the scene document of the product)");
    } else if (firstScene != main) {
        // Neighbouring names can cause this: in byte order "scenes/shop-2.scene" comes before
        // "scenes/shop.scene", because '-' sorts before '.'.
        problems.push_back(shown + firstScene + ": sorts before " + main +
                           ", but the first scene of an archive is the one the application opens");
    }

    // Shared by all documents. Each parse invalidates the elements of the one before, so a
    // document must be finished within its turn of the loop.
    simdjson::dom::parser parser;
    for (const auto& e : folder.entries) {
        if (!IsSceneDocument(e.path)) continue;
        simdjson::padded_string text;
        if (simdjson::padded_string::load(e.absPath).get(text) != simdjson::SUCCESS) {
            problems.push_back(shown + e.path + ": cannot be read");
            continue;
        }
        // Past a byte-order mark, as the application reads it (the catalogue check warns).
        std::string_view body(text.data(), text.size());
        if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
        simdjson::dom::element doc;
        if (auto err = parser.parse(body.data(), body.size(), true).get(doc); err) {
            problems.push_back(shown + e.path + ": not JSON (" + simdjson::error_message(err) + ")");
            continue;
        }
        int64_t version = 0;
        // A missing version, the text "1" and the number 1.0 all fail get_int64; 2 is read but
        // differs.
        if (!doc.is_object() || doc["version"].get_int64().get(version) != simdjson::SUCCESS ||
            version != kSceneFormatVersion) {
            problems.push_back(shown + e.path + ": not a scene document of format version " +
                               std::to_string(kSceneFormatVersion));
            continue;
        }
        std::vector<std::string> assets;
        CollectAssets(doc, assets);
        std::set<std::string> defined, reported;
        simdjson::dom::object own;
        // Without an "assets" object the set stays empty, and every "#name" counts as undefined.
        if (doc["assets"].get(own) == simdjson::SUCCESS) {
            for (auto [name, value] : own) defined.emplace(name);
        }
        for (const auto& ref : assets) {
            if (ref.starts_with("#")) {
                if (!defined.count(ref.substr(1)) && reported.insert(ref).second) {
                    problems.push_back(shown + e.path + ": refers to the asset " + ref +
                                       ", which its \"assets\" do not define");
                }
                continue;
            }
            const std::string file = ref.substr(0, ref.find('#'));
            // "models/chair.glb#seat" looks for "models/chair.glb"; without a '#' the whole text
            // is the file. Presence is tested before the insert, so only missing files enter the
            // set, and each is reported once per document.
            if (file.empty() || present.count(file) || !reported.insert(file).second) continue;
            problems.push_back(shown + e.path + ": refers to " + file + ", which is not in the scene folder");
        }
    }
}

}  // namespace vistel::pack
