#pragma once
// A column of a comparison screen or of a two-dimensional information screen.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel {

// One cell: an image when `icon` is set, else the text of `bodyKey`, else `text`.
class VistelMenuCompareLine {
public:
    // Index of the visual template ("template" in documents, a C++ keyword).
    int32_t templateIndex = 0;
    std::string icon;
    std::string text;
    std::string bodyKey;

    void Fields(FieldVisitor& v);
};

class VistelMenuCompareColumn {
public:
    std::vector<VistelMenuCompareLine> lines;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
