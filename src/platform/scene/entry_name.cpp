/*
 * Checks archive and asset names by plain text rules, without touching the file system, and
 * extracts scene names from archive entries. Problem reports the first broken rule as a short
 * phrase for error messages.
 */
#include "platform/scene/entry_name.h"

namespace vistel {

std::string EntryName::Problem(std::string_view name, bool allowFolder) {
    if (name.empty()) return "empty name";
    if (name.front() == '/') return "absolute path";
    if (name.size() >= 2 && name[1] == ':') return "drive letter";
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative values and
    // refused as control characters.
    for (unsigned char c : name) {
        if (c == '\\') return "backslash";
        if (c == 0) return "NUL byte";
        if (c < 0x20 || c == 0x7f) return "control character";
    }
    if (name.back() == '/') {
        if (!allowFolder) return "folder name";
        name.remove_suffix(1);
        if (name.empty()) return "empty name";
    }
    size_t start = 0;
    // With "<=" an empty last segment is still examined: "a//" loses one slash as a folder, then
    // fails on the other.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg.empty()) return "empty path segment";
        if (seg == "..") return "\"..\" segment";
        if (seg == ".") return "\".\" segment";
        start = end + 1;
    }
    return {};
}

std::string EntryName::SceneName(std::string_view entry) {
    constexpr std::string_view prefix = "scenes/", suffix = ".scene";
    // "scenes/.scene" is exactly 13 characters and has no name, so it is refused here;
    // "scenes/a.scene" yields "a".
    if (entry.size() <= prefix.size() + suffix.size()) return {};
    if (entry.substr(0, prefix.size()) != prefix) return {};
    if (entry.substr(entry.size() - suffix.size()) != suffix) return {};
    std::string_view name = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    if (name.find('/') != std::string_view::npos) return {};
    return std::string(name);
}

}  // namespace vistel
