#pragma once
// The main configuration ("config_vistel.json"): products, menu grid, promotions,
// languages, strings and the collections, with the read-only lookups on them.
// Main thread only.
//
// Lists that a document may lack are optional: a lookup on an absent list finds
// nothing. Lookups return a pointer into the configuration (null for none), valid
// while the configuration lives and its lists are not appended to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/vistel_claim_collection.h"
#include "content/vistel_media_catalog_exclusion.h"
#include "content/vistel_media_gallery.h"
#include "content/vistel_promo_panel_collection.h"
#include "content/vistel_spec_collection.h"
#include "content/vistel_string.h"
#include "content/vistel_ui_grid.h"

namespace vistel {

class VistelConfig {
public:
    // Accepted only when it equals the application version.
    std::string version;
    // Suffix of the first-run preference key "FirstRunDone_" + firstrunkey.
    std::string firstrunkey;
    // Opened by the update (store) button.
    std::string updateurl;
    // Product identifiers; each one's configuration and strings files are merged in.
    std::vector<std::string> products;
    std::vector<std::string> preload;
    // Language codes offered; the first is the fallback for a stored code not offered.
    std::vector<std::string> languages;
    std::optional<std::vector<VistelString>> strings;
    std::optional<std::vector<VistelMediaGallery>> galleries;
    std::optional<std::vector<VistelSpecCollection>> specs;
    std::optional<std::vector<VistelMediaCatalogExclusion>> catalogs;
    std::optional<std::vector<VistelClaimCollection>> claims;
    std::optional<VistelUIGrid> grid;
    std::optional<std::vector<VistelPromoPanelCollection>> promos;
    // The promotion set shown at start; empty shows none.
    std::string startPromoPanel;

    void Fields(FieldVisitor& v);

    // The text of `key` in the current language (VistelLanguage): a missing
    // translation falls back to the German text, only an unknown key (or an empty
    // one) to `orig`.
    std::string GetString(std::string_view key, std::string_view orig) const;
    // True when `languages` offers the code (exact, case-sensitive).
    bool ValidLanguage(std::string_view language) const;

    // The first entry whose name equals `key` exactly, or null.
    const VistelMediaGallery* GetMediaGallery(std::string_view key) const;
    const VistelSpecCollection* GetSpecs(std::string_view key) const;
    const VistelClaimCollection* GetClaims(std::string_view key) const;
    const VistelPromoPanelCollection* GetPromoPanel(std::string_view key) const;
    const VistelMediaCatalogExclusion* GetCatalog(std::string_view key) const;

    // The scene of the last grid tile whose scene is `nam` (and, unless fileVersion
    // is 0, whose bundleVersionAndroid equals it), or null. Also sets
    // VistelControl::MinRadius and MaxRadius to the range of every tile's base
    // radius, starting from (1, 0.1); a configuration without a grid changes nothing.
    const VistelScene* VistelSceneByID(std::string_view nam, uint32_t fileVersion) const;
};

}  // namespace vistel
