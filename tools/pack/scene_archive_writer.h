#pragma once
// Writes one product scene folder as a scene archive (zip) that is the same bytes
// every time for the same content: entries in path order, one fixed time stamp and
// fixed attributes for every entry, no directory entries, no comments.
// Already-compressed media are stored as they are, so that the application can read
// them straight out of the archive; everything else is deflated.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pack/content_scan.h"
#include "platform/core/result.h"

namespace vistel::pack {

class SceneArchiveWriter {
public:
    // Called after each entry has been added with the bytes of that entry.
    using Progress = std::function<void(uint64_t bytes)>;

    // Writes `out` (replacing it) from the folder's entries, which must be sorted.
    static Result<void> Write(const SceneFolder& folder, const std::string& out, const Progress& progress = {});

    // Whether an entry of this name is stored rather than deflated.
    static bool StoredUncompressed(const std::string& path);
};

}  // namespace vistel::pack
