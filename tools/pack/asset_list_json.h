#pragma once
// The asset list document (AR_media_uploads.json) as the pack writes it: one object
// {"assets": [...]} with the files in path order and their fields in a fixed order,
// two-space indented, "\n" line ends, a final line end.

#include <cstdint>
#include <string>
#include <vector>

namespace vistel::pack {

struct AssetListEntry {
    std::string filename;
    std::string slug;
    std::string path;
    uint32_t size = 0;
    uint32_t updated_at = 0;
    std::string mime_type;
    uint32_t checksum = 0;
};

std::string WriteAssetList(const std::vector<AssetListEntry>& entries);

// A JSON string literal (with quotes) for any UTF-8 text.
std::string JsonString(const std::string& text);

}  // namespace vistel::pack
