#pragma once
// One file of the asset list: its name in the cache, its place on the content server
// and the stamps that tell whether a cached copy is current.
//
// The fields below are the asset list document's; the record is held by shared
// pointer (VistelDataList::assets) because the cache state added to it is atomic and
// therefore not copyable.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fields.h"

namespace vistel {

class VistelDataFile {
public:
    // Files of the asset list with a folder depth below this whose name contains
    // ".json" are the configuration files fetched at start.
    static constexpr int MaxFolderDepth = 3;

    // Name under which the file is cached and by which other documents refer to it.
    std::string filename;
    // Stable identifier; suffix of the file's stored cache stamps.
    std::string slug;
    // Relative to the content endpoint, segments separated by "/".
    std::string path;
    uint32_t size = 0;
    uint32_t updated_at = 0;
    std::string mime_type;
    uint32_t checksum = 0;

    void Fields(FieldVisitor& v);

    // Number of "/"-separated segments of `path`; a path without "/" has depth 1.
    int GetFolderDepth() const;
    // True when some segment of `path` equals `subfolder` exactly.
    bool InFolder(std::string_view subfolder) const;
    // A configuration file fetched at start: depth below MaxFolderDepth, ".json" in the name.
    bool IsStartConfigFile() const;
};

}  // namespace vistel
