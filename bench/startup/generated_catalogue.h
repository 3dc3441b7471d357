#pragma once
// A content catalogue made up at run time for the start-up benchmarks: the main
// configuration, the shared strings, each product's configuration and strings files,
// and enough media files in the product folders to give the asset list the wanted
// length. Texts come in the four languages; the sizes of the documents are those of a
// real catalogue (a few hundred bytes a string set entry, tens of KB per product).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vistel::bench {

struct CatalogueFile {
    std::string path;   // relative to the content endpoint, "/"-separated
    std::string bytes;
};

struct Catalogue {
    std::vector<CatalogueFile> files;
    // "AR_media_uploads.json" for `files`, in their order.
    std::string assetList;
    // Files the loader fetches at start (the configuration documents).
    int startFiles = 0;
};

// `products` products; `totalFiles` files in all (at least 2 + 2 × products). The
// media files are tiny: a warm start never fetches them, it only lists them.
// `mediaStem` goes into every media file name (a longer one makes a longer list).
Catalogue MakeCatalogue(int products, int totalFiles, const std::string& version = "4.1.2",
                        const std::string& mediaStem = "_media");

// The same with every further file a configuration document of the start-up batch
// ("prodNN/collection_NNNNN.json", a few KB each): a cold start fetches all `totalFiles`.
Catalogue MakeStartCatalogue(int products, int totalFiles, const std::string& version = "4.1.2");

// Writes the catalogue below `root` as the server serves it: every file under root/2/, the
// asset list as root/2/AR_media_uploads.json. False when a file could not be written.
bool WriteCatalogue(const std::filesystem::path& root, const Catalogue& catalogue);

// The product identifier of index i (0-based): "prod01", "prod02", ...
std::string ProductName(int i);

}  // namespace vistel::bench
