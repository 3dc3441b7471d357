/*
 * Compares what the configuration and scene documents mention with what the content scan found,
 * and appends a warning for each mismatch. CheckCatalogue first collects the served file names,
 * then reads the configuration documents, taking from the main one the scenes its menu grid opens,
 * and finally holds those against the scene folders in both directions. One parser is reused
 * throughout, so a parsed document is valid only until the next load. Documents that cannot be
 * read or parsed are passed over.
 */
#include "pack/catalogue_check.h"

#include <simdjson.h>

#include <algorithm>
#include <functional>
#include <set>

namespace vistel::pack {

namespace {

using simdjson::dom::element;

// Walks depth first and visits a member before what lies inside it. Array elements have no name,
// so they are only descended into.
void EachMember(element e, const std::function<void(std::string_view, element)>& visit) {
    if (e.is_object()) {
        for (auto [key, value] : e.get_object()) {
            visit(key, value);
            EachMember(value, visit);
        }
    } else if (e.is_array()) {
        for (auto value : e.get_array()) EachMember(value, visit);
    }
}

bool IsFileReference(std::string_view member) {
    return member == "thumbnail" || member == "icon" || member == "filename" || member == "iconFilename";
}

// The configuration documents the application reads: .json files fetched at start.
bool IsConfigDocument(const SourceFile& f) {
    // At most one folder deep: "a/b.json" counts, "a/b/c.json" does not.
    return f.filename.ends_with(".json") && std::count(f.path.begin(), f.path.end(), '/') < 2;
}

}  // namespace

void CheckCatalogue(ContentScan& scan) {
    std::set<std::string> served;
    // Bare names without folders, since the documents are matched by file name alone.
    for (const auto& f : scan.files) served.insert(f.filename);
    std::set<std::string> gridScenes;
    simdjson::dom::parser parser;

    // A document with a byte-order mark is read past it (the application skips it too),
    // with a warning: other readers of the served file may not skip it.
    auto load = [&](const std::string& absPath, const std::string& shown, element& doc) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(absPath).get(text) != simdjson::SUCCESS) return false;
        std::string_view body(text.data(), text.size());
        if (body.starts_with("\xEF\xBB\xBF")) {
            scan.warnings.push_back(shown + ": starts with a UTF-8 byte-order mark, which the application skips");
            body.remove_prefix(3);
        }
        // The parser keeps its own copy of the strings, so doc outlives text, which is freed on
        // return.
        return parser.parse(body.data(), body.size(), true).get(doc) == simdjson::SUCCESS;
    };
    auto checkReferences = [&](element doc, const std::string& shown) {
        std::set<std::string> reported;
        EachMember(doc, [&](std::string_view member, element value) {
            if (!IsFileReference(member) || !value.is_string()) return;
            const std::string name(std::string_view(value.get_string()));
            // The insert stands last so that only missing names are recorded; each is then
            // reported once per document, however often it occurs.
            if (name.empty() || served.count(name) || !reported.insert(name).second) return;
            scan.warnings.push_back(shown + ": names " + name + ", which is not in the content folder");
        });
    };
    for (const auto& f : scan.files) {
        if (!IsConfigDocument(f)) continue;
        element doc;
        if (!load(f.absPath, f.path, doc)) continue;
        checkReferences(doc, f.path);
        if (f.path != "config_vistel.json") continue;
        element columns;
        if (doc.at_pointer("/grid/columns").get(columns) != simdjson::SUCCESS || !columns.is_array()) continue;
        for (auto column : columns.get_array()) {
            element panels;
            if (column["panels"].get(panels) != simdjson::SUCCESS || !panels.is_array()) continue;
            for (auto panel : panels.get_array()) {
                int64_t type = 0;
                // A missing or non-integer type counts as 0 and is read like a product.
                if (panel["type"].get(type) != simdjson::SUCCESS) type = 0;
                if (type == 1) continue;  // a comparison opens no scene
                std::string_view scene;
                if (panel.at_pointer(type == 2 ? "/mde/scene" : "/product/scene").get(scene) == simdjson::SUCCESS &&
                    !scene.empty()) {
                    // Copied into a std::string, because the view points into the parser and the
                    // next load overwrites it.
                    gridScenes.emplace(scene);
                }
            }
        }
    }
    std::set<std::string> folders;
    for (const auto& s : scan.scenes) {
        folders.insert(s.scene);
        for (const auto& e : s.entries) {
            if (!e.path.ends_with(".scene")) continue;
            element doc;
            const std::string shown = std::string(kScenesFolder) + "/" + s.scene + "/" + e.path;
            // Names in a scene document are looked up among the served files, not among the scene
            // folder's own entries.
            if (load(e.absPath, shown, doc)) checkReferences(doc, shown);
        }
        // With no grid scenes known, for example without a readable main configuration, every
        // folder would be flagged, so the check is dropped.
        if (!gridScenes.empty() && !gridScenes.count(s.scene)) {
            scan.warnings.push_back(std::string(kScenesFolder) + "/" + s.scene +
                                    ": no tile of the menu grid opens this scene");
        }
    }
    for (const auto& scene : gridScenes) {
        if (!folders.count(scene)) {
            scan.warnings.push_back("config_vistel.json: the grid opens " + scene + ", but there is no " +
                                    kScenesFolder + "/" + scene + "/ (fine only if the application has it built in)");
        }
    }
}

}  // namespace vistel::pack
