#pragma once
// A named list of specification items.

#include <string>
#include <vector>

#include "content/vistel_spec.h"

namespace vistel {

class VistelSpecCollection {
public:
    std::string name;
    std::vector<VistelSpec> specs;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
