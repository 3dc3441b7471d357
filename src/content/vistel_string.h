#pragma once
// One localized string of the configuration: a key and its text per language.

#include <string>

#include "platform/core/fields.h"

namespace vistel {

class VistelString {
public:
    // Lookup key, e.g. "app.usernameheadline".
    std::string key;
    // German text; also the text for "AT" and the fallback for every language.
    std::string value;
    std::string valueEN;
    std::string valueES;
    std::string valuePL;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
