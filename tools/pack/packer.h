#pragma once
// Packs a content folder (see content_scan.h) into the served tree OUT/2/:
//   OUT/2/<path>                           every served file, byte for byte
//   OUT/2/AR_media_uploads.json            the asset list
//   OUT/2/assetbundles/Android/<archive>   one scene archive per scene folder
//
// The tree is built in a staging folder next to OUT/2 and swapped in at the end, so a
// server reading OUT/2 sees the old tree or the whole new one, and a refused or failed
// pack leaves the old tree as it was. The same input always gives the same bytes.
// Callable from one thread at a time; it runs its own worker threads.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vistel::pack {

struct PackProgress {
    uint64_t doneBytes = 0, totalBytes = 0;
    size_t doneItems = 0, totalItems = 0;  // files and archives
};

struct PackOptions {
    std::string src;
    std::string out;
    unsigned jobs = 0;  // worker threads; 0 picks from the machine
    bool sync = true;   // flush the new tree to disk before it replaces the old one
    // Called on the calling thread, a few times a second while packing.
    std::function<void(const PackProgress&)> progress;
};

struct PackResult {
    enum class Status { Packed, Refused, Failed };
    Status status = Status::Failed;
    std::vector<std::string> problems;  // why it was refused, or what failed
    std::vector<std::string> warnings;
    std::string servedRoot;  // OUT/2
    size_t files = 0, archives = 0, hiddenSkipped = 0;
    uint64_t fileBytes = 0, archiveBytes = 0;
};

class Packer {
public:
    static PackResult Pack(const PackOptions& options);
};

}  // namespace vistel::pack
