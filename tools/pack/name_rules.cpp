/*
 * Decides which names may enter the served tree and derives the identifiers, types and archive
 * names that go with them. The functions share no state and compare bytes with ASCII literals, so
 * the C locale plays no part. CheckName is the gate and returns text for a message; the others
 * take any bytes and map them without judging.
 */
#include "pack/name_rules.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace vistel::pack {

namespace {

bool IsAllowed(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '.': case '_': case '-': case '~': case '+': case ',': case '(': case ')': case '@':
            return true;
        default:
            return false;
    }
}

std::string Describe(unsigned char c) {
    if (c == ' ') return "a blank";
    if (c == '/' || c == '\\') return std::string("the separator '") + char(c) + "'";
    if (c == 0) return "a NUL byte";
    // The longest text, for a non-ASCII byte, has 23 characters and fits. The zero byte is handled
    // above because the control range below would match it too.
    char buf[32];
    if (c < 0x20 || c == 0x7f) {
        std::snprintf(buf, sizeof buf, "the control byte 0x%02x", c);
    } else if (c >= 0x80) {
        std::snprintf(buf, sizeof buf, "the non-ASCII byte 0x%02x", c);
    } else {
        std::snprintf(buf, sizeof buf, "'%c'", c);
    }
    return buf;
}

}  // namespace

std::optional<std::string> CheckName(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name == "." || name == "..") return "the name '" + std::string(name) + "'";
    for (unsigned char c : name) {
        if (!IsAllowed(c)) {
            // Only the first bad byte is named: a UTF-8 "é" is reported as "the non-ASCII byte
            // 0xc3".
            return Describe(c) + " (use letters, digits and . _ - ~ + , ( ) @)";
        }
    }
    // Single dots pass the loop, so a pair as in "a..b" needs its own test.
    if (name.find("..") != std::string_view::npos) return "'..' inside the name";
    return std::nullopt;
}

std::string SlugForPath(std::string_view path) {
    std::string slug;
    // Room for a dash and eight hex digits; the readable part is never longer than the path.
    slug.reserve(path.size() + 9);
    bool dash = false;
    for (unsigned char c : path) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        if (alnum) {
            // A run of other bytes becomes one dash, written only once a letter or digit follows,
            // so none leads or trails: "Img/A (1).png" reads "img-a-1-png".
            if (dash && !slug.empty()) slug += '-';
            dash = false;
            slug += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
        } else {
            dash = true;
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    // Taken over the path as given, so it still reflects the case and punctuation dropped above.
    EVP_Digest(path.data(), path.size(), digest.data(), &len, EVP_sha256(), nullptr);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
    if (!slug.empty()) slug += '-';
    slug += hex;
    return slug;
}

std::string MimeTypeFor(std::string_view filename) {
    const size_t dot = filename.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // Only the last extension counts: "a.tar.gz" looks up "gz", which is not in the table and gets
    // the general type.
    const std::string ext = LowerAscii(filename.substr(dot + 1));
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"json", "application/json"}, {"png", "image/png"},        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},       {"webp", "image/webp"},      {"gif", "image/gif"},
        {"svg", "image/svg+xml"},     {"mp4", "video/mp4"},        {"m4v", "video/mp4"},
        {"webm", "video/webm"},       {"mov", "video/quicktime"},  {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},         {"ogg", "audio/ogg"},        {"txt", "text/plain"},
        {"html", "text/html"},        {"pdf", "application/pdf"},  {"glb", "model/gltf-binary"},
        {"gltf", "model/gltf+json"},  {"zip", "application/zip"},  {"ttf", "font/ttf"},
        {"otf", "font/otf"},
    };
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return std::string(type);
    }
    return "application/octet-stream";
}

std::string ArchiveNameForScene(std::string_view scene) {
    std::string out(scene);
    for (char& c : out) {
        // Not reversible: "a.b" and "a_b" both give "a_b".
        if (c == '.') c = '_';
    }
    return out;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

}  // namespace vistel::pack
