#pragma once
// Design catalogue combinations (model, material, colour) hidden in every language or
// in one language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel {

// A combination; it matches when all three ids are equal.
class VistelMenuCatalogEntry {
public:
    int32_t modelId = 0;
    int32_t materialId = 0;
    int32_t colorId = 0;

    void Fields(FieldVisitor& v);
    bool Matches(int32_t model, int32_t material, int32_t color) const {
        return modelId == model && materialId == material && colorId == color;
    }
};

class VistelMenuCatalogLanguageEntry {
public:
    std::string language;
    std::vector<VistelMenuCatalogEntry> excludes;

    void Fields(FieldVisitor& v);
};

class VistelMediaCatalogExclusion {
public:
    std::string name;
    std::vector<VistelMenuCatalogEntry> excludes;
    std::vector<VistelMenuCatalogLanguageEntry> languageExcludes;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
