/*
 * Builds the asset list as JSON text by plain string appending, with fixed field order and
 * indentation so that equal entries give equal bytes. Text fields go through JsonString for
 * quoting; numbers are appended directly.
 */
#include "pack/asset_list_json.h"

#include <cstdio>

namespace vistel::pack {

std::string JsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
    // characters; they pass unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string WriteAssetList(const std::vector<AssetListEntry>& entries) {
    std::string out = "{\n  \"assets\": [";
    bool first = true;
    for (const auto& e : entries) {
        // The separator precedes each entry, so no comma trails the last one.
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\n";
        out += "      \"filename\": " + JsonString(e.filename) + ",\n";
        out += "      \"slug\": " + JsonString(e.slug) + ",\n";
        out += "      \"path\": " + JsonString(e.path) + ",\n";
        out += "      \"size\": " + std::to_string(e.size) + ",\n";
        out += "      \"updated_at\": " + std::to_string(e.updated_at) + ",\n";
        out += "      \"mime_type\": " + JsonString(e.mime_type) + ",\n";
        out += "      \"checksum\": " + std::to_string(e.checksum) + "\n";
        out += "    }";
    }
    // Without entries the bracket closes at once, giving "assets": [].
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace vistel::pack
