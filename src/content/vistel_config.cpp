/*
 * Hands the configuration's fields to a visitor and answers lookups by scanning the lists from the
 * front; no index is kept, so a changed list is seen at the next call. The named lookups share one
 * template, GetString adds the choice of language from VistelLanguage, and the scene search walks
 * the whole grid. That search is const for the configuration, yet writes the radius range shared
 * through VistelControl.
 */
#include "content/vistel_config.h"

#include <algorithm>

#include "app/vistel_control.h"
#include "i18n/vistel_language.h"
#include "platform/log/log.h"

namespace vistel {

void VistelConfig::Fields(FieldVisitor& v) {
    v("version", version);
    v("firstrunkey", firstrunkey);
    v("updateurl", updateurl);
    v("products", products);
    v("preload", preload);
    v("languages", languages);
    v("strings", strings);
    v("galleries", galleries);
    v("specs", specs);
    v("catalogs", catalogs);
    v("claims", claims);
    v("grid", grid);
    v("promos", promos);
    v("startPromoPanel", startPromoPanel);
}

namespace {

// Works for element types with a `name` member. The result points at the vector's own element, so
// the loop must bind by reference: the address of a copy would dangle.
template <class T>
const T* FindByName(const std::optional<std::vector<T>>& list, std::string_view key) {
    if (!list) return nullptr;
    for (auto& entry : *list)
        if (entry.name == key) return &entry;
    return nullptr;
}

}  // namespace

std::string VistelConfig::GetString(std::string_view key, std::string_view orig) const {
    if (key.empty()) return std::string(orig);
    const VistelString* found = nullptr;
    if (strings) {
        for (auto& s : *strings)
            if (s.key == key) {
                found = &s;
                break;
            }
    }
    // An absent list and an unknown key both end here; an empty key has already returned without a
    // log entry.
    if (!found) {
        Log::Warning("VistelConfig.GetString : key not found : '{0}', using original value...", key);
        return std::string(orig);
    }
    const std::string& language = VistelLanguage::Language();
    // German returns at once, even when its text is empty, because there is nothing further to
    // fall back to.
    if (language == "DE") return found->value;
    const std::string* candidate = nullptr;
    if (language == "AT") candidate = &found->value;
    else if (language == "EN") candidate = &found->valueEN;
    else if (language == "ES") candidate = &found->valueES;
    else if (language == "PL") candidate = &found->valuePL;
    // Covers a code without a column of its own as well as an empty translation: "EN" with an
    // empty valueEN logs the error and yields the German text.
    if (!candidate || candidate->empty()) {
        Log::Error("VistelConfig.GetString : Language not found : '{0}' for key '{1}'", language, key);
        return found->value;
    }
    return *candidate;
}

bool VistelConfig::ValidLanguage(std::string_view language) const {
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

const VistelMediaGallery* VistelConfig::GetMediaGallery(std::string_view key) const {
    return FindByName(galleries, key);
}

const VistelSpecCollection* VistelConfig::GetSpecs(std::string_view key) const {
    return FindByName(specs, key);
}

const VistelClaimCollection* VistelConfig::GetClaims(std::string_view key) const {
    return FindByName(claims, key);
}

const VistelPromoPanelCollection* VistelConfig::GetPromoPanel(std::string_view key) const {
    return FindByName(promos, key);
}

const VistelMediaCatalogExclusion* VistelConfig::GetCatalog(std::string_view key) const {
    return FindByName(catalogs, key);
}

const VistelScene* VistelConfig::VistelSceneByID(std::string_view nam, uint32_t fileVersion) const {
    if (!grid) return nullptr;
    // The range always starts from (1, 0.1), not from the first tile, so a grid
    // whose radii all lie above 1 keeps a minimum of 1.
    VistelControl::MinRadius = 1;
    VistelControl::MaxRadius = 0.1f;
    const VistelScene* match = nullptr;
    // There is no early exit on a match, since the range needs the radius of every tile: radii 0.5
    // and 2 give 0.5 to 2, whether or not `nam` is found.
    for (auto& column : grid->columns) {
        for (auto& panel : column.panels) {
            const VistelScene& scene = panel.Scene();
            VistelControl::MinRadius = std::min(VistelControl::MinRadius, scene.baseRadius);
            VistelControl::MaxRadius = std::max(VistelControl::MaxRadius, scene.baseRadius);
            // The last matching tile wins.
            if (scene.scene == nam && (fileVersion == 0 || scene.bundleVersionAndroid == fileVersion)) match = &scene;
        }
    }
    return match;
}

}  // namespace vistel
