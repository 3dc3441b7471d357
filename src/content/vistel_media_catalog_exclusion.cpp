/*
 * Binds the exclusion rules to their document keys, from a named rule through its per-language
 * lists down to single id triples; both exclusion lists hold the same entry type.
 */
#include "content/vistel_media_catalog_exclusion.h"

namespace vistel {

void VistelMenuCatalogEntry::Fields(FieldVisitor& v) {
    v("modelId", modelId);
    v("materialId", materialId);
    v("colorId", colorId);
}

void VistelMenuCatalogLanguageEntry::Fields(FieldVisitor& v) {
    v("language", language);
    v("excludes", excludes);
}

void VistelMediaCatalogExclusion::Fields(FieldVisitor& v) {
    v("name", name);
    v("excludes", excludes);
    v("languageExcludes", languageExcludes);
}

}  // namespace vistel
