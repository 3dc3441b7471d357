#pragma once
// Rules for the names that end up in the served tree and the asset list.
//
// The application builds download addresses by plain concatenation (endpoint + path)
// and caches every file flat under its file name, so a name must be usable verbatim
// in a URL and in a file system, on any device: letters, digits and . _ - ~ + , ( ) @.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vistel::pack {

// Why one path segment (a file or folder name) cannot be served, or nothing when it can.
std::optional<std::string> CheckName(std::string_view name);

// Hidden entries (".DS_Store", ".git", editor droppings) are left out of a pack.
inline bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The asset list's stable identifier of a file: a readable form of its path and a
// short digest of the exact path, so that two paths never share one ("a/b-c.png" and
// "a-b/c.png" read alike). The same path always gives the same slug.
std::string SlugForPath(std::string_view path);

// The served type of a file, from its extension (case-insensitive).
std::string MimeTypeFor(std::string_view filename);

// The name of a scene's archive under assetbundles/Android/: every "." replaced by "_",
// as the application asks for it.
std::string ArchiveNameForScene(std::string_view scene);

// ASCII lower case, for comparing names the way case-insensitive file systems do.
std::string LowerAscii(std::string_view s);

}  // namespace vistel::pack
