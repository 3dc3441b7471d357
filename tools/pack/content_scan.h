#pragma once
// Reads a content folder into the list of files to serve and the scene folders to
// archive, and finds everything that would make the served tree unsafe or ambiguous.
//
// Layout of a content folder:
//   SRC/<any path>/<file>        served at the same path and listed in the asset list;
//   SRC/scenes/<scene name>/...  one folder per product scene, packed into the archive
//                                assetbundles/Android/<scene name with "." as "_">
//                                (not listed: the application fetches archives by version).
// Hidden entries (names starting with ".") are left out everywhere.

#include <cstdint>
#include <string>
#include <vector>

namespace vistel::pack {

struct SourceFile {
    std::string path;      // relative, "/"-separated, as served (or as stored in an archive)
    std::string filename;  // last segment of path
    std::string absPath;   // where to read it (symbolic links resolved inside SRC)
    uint64_t size = 0;
    int64_t mtime = 0;     // seconds since the epoch
};

struct SceneFolder {
    std::string scene;         // the folder's name: the product's scene name
    std::string archiveName;   // file name under assetbundles/Android/
    std::vector<SourceFile> entries;  // sorted by path
};

struct ContentScan {
    std::vector<SourceFile> files;    // sorted by path (byte order)
    std::vector<SceneFolder> scenes;  // sorted by scene name
    std::vector<std::string> problems;  // each one refuses the pack
    std::vector<std::string> warnings;  // worth telling, but served as asked
    size_t hiddenSkipped = 0;

    bool ok() const { return problems.empty(); }
    uint64_t TotalBytes() const;

    static ContentScan Scan(const std::string& src);
};

// The folder in SRC that holds the scene folders, and the served names that a content
// folder may not use because the pack writes them itself.
inline constexpr const char* kScenesFolder = "scenes";
inline constexpr const char* kAssetListName = "AR_media_uploads.json";
inline constexpr const char* kArchivesFolder = "assetbundles";

}  // namespace vistel::pack
