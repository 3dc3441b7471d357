#pragma once
// The shape shared by "strings.json" and each product's configuration and strings
// files: lists that are appended to the main configuration's lists. A list the file
// does not have stays absent (none), which is not the same as an empty list.

#include <optional>
#include <vector>

#include "content/vistel_claim_collection.h"
#include "content/vistel_media_catalog_exclusion.h"
#include "content/vistel_media_gallery.h"
#include "content/vistel_spec_collection.h"
#include "content/vistel_string.h"

namespace vistel {

class VistelStrings {
public:
    std::optional<std::vector<VistelString>> strings;
    std::optional<std::vector<VistelMediaGallery>> galleries;
    std::optional<std::vector<VistelSpecCollection>> specs;
    std::optional<std::vector<VistelMediaCatalogExclusion>> catalogs;
    std::optional<std::vector<VistelClaimCollection>> claims;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
