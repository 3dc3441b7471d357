/*
 * Turns a content folder into a sorted list of files to serve and a list of scene folders to
 * archive, collecting problems instead of stopping at the first. Scan resolves the root, lets
 * Scanner walk the tree, sorts the results and then runs the checks that need the complete lists.
 * Scanner writes straight into the ContentScan it was given; at the top level it diverts the
 * scenes folder to ScanScenes, which walks each scene into a list of its own. The catalogue check
 * comes last and runs only if nothing has been refused.
 */
#include "pack/content_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "pack/catalogue_check.h"
#include "pack/name_rules.h"
#include "pack/scene_folder_check.h"

namespace vistel::pack {

namespace fs = std::filesystem;

// Sums the source sizes of served files and scene entries alike, before any packing.
uint64_t ContentScan::TotalBytes() const {
    uint64_t total = 0;
    for (const auto& f : files) total += f.size;
    for (const auto& s : scenes) {
        for (const auto& e : s.entries) total += e.size;
    }
    return total;
}

namespace {

// One walk over a content folder. The root passed in must be canonical, because links and loops
// are recognised by comparing path strings.
class Scanner {
public:
    Scanner(ContentScan& out, std::string root) : m_out(out), m_root(std::move(root)) {}

    // Lists one folder: files into `sink`, sub-folders recursively. `rel` is the folder's
    // path inside the served tree (empty for its root), `shown` its path as the author
    // sees it (for messages).
    void Walk(const std::string& dirAbs, const std::string& rel, const std::string& shown,
              std::vector<SourceFile>& sink, bool top) {
        std::vector<std::string> names;
        if (!ReadNames(dirAbs, shown, names)) return;
        // Holds only the folders on the current path from the root, not every folder seen. A link
        // to an ancestor is thus a loop, while a link to a sibling folder is followed and its
        // files are listed under both paths.
        m_visiting.insert(dirAbs);
        for (const auto& name : names) {
            const std::string shownPath = shown.empty() ? name : shown + "/" + name;
            if (IsHiddenName(name)) {
                ++m_out.hiddenSkipped;
                continue;
            }
            if (auto why = CheckName(name)) {
                Problem(shownPath, "cannot be served: " + *why);
                continue;
            }
            Entry entry;
            // Resolve has already recorded the problem when it fails, so the entry is just
            // skipped.
            if (!Resolve(dirAbs + "/" + name, shownPath, entry)) continue;
            const std::string relPath = rel.empty() ? name : rel + "/" + name;
            // Only the call from Scan passes top as true. False means that the entry was refused
            // or, for scenes/, already handled.
            if (top && &sink == &m_out.files && !TopLevelAllowed(name, entry, shownPath)) continue;
            if (S_ISDIR(entry.st.st_mode)) {
                if (m_visiting.count(entry.real)) {
                    Problem(shownPath, "symbolic link loop");
                    continue;
                }
                // Reads from the resolved path but keeps relPath, so a linked folder is served
                // under the link's name.
                Walk(entry.real, relPath, shownPath, sink, false);
            } else {
                SourceFile file;
                file.path = relPath;
                file.filename = name;
                file.absPath = entry.real;
                file.size = uint64_t(entry.st.st_size);
                // For a link these are the target's size and time, since Resolve fills st again
                // after following it.
                file.mtime = int64_t(entry.st.st_mtim.tv_sec);
                sink.push_back(std::move(file));
            }
        }
        // Leaving the folder, so that a later link to it is not taken for a loop.
        m_visiting.erase(dirAbs);
    }

    void Problem(const std::string& shownPath, const std::string& what) {
        m_out.problems.push_back(shownPath + ": " + what);
    }

private:
    struct Entry {
        std::string real;  // the path to read (a link's target inside SRC)
        struct stat st {};
    };

    // On failure records the problem itself and leaves names empty.
    bool ReadNames(const std::string& dirAbs, const std::string& shown, std::vector<std::string>& names) {
        DIR* dir = ::opendir(dirAbs.c_str());
        if (!dir) {
            Problem(shown.empty() ? m_root : shown, std::string("cannot read folder: ") + std::strerror(errno));
            return false;
        }
        while (dirent* d = ::readdir(dir)) {
            std::string name = d->d_name;
            // Dropped here, or they would be counted as hidden entries.
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        ::closedir(dir);
        // readdir gives no fixed order; sorting makes messages, and which of two clashing scenes
        // is kept, the same on each run.
        std::sort(names.begin(), names.end());
        return true;
    }

    // A regular file or folder, following symbolic links only while they stay inside SRC.
    bool Resolve(const std::string& abs, const std::string& shownPath, Entry& entry) {
        // lstat describes the link itself; stat would follow it and the link test below could not
        // succeed.
        if (::lstat(abs.c_str(), &entry.st) != 0) {
            Problem(shownPath, std::string("cannot read: ") + std::strerror(errno));
            return false;
        }
        entry.real = abs;
        if (S_ISLNK(entry.st.st_mode)) {
            std::error_code ec;
            // Follows a whole chain of links, and fails if the target is absent or the links form
            // a circle.
            const fs::path target = fs::canonical(abs, ec);
            if (ec) {
                Problem(shownPath, "symbolic link to nothing (" + ec.message() + ")");
                return false;
            }
            const std::string t = target.string();
            // The slash in the prefix matters: with root /srv/data, the target /srv/data2/x begins
            // with the root's text but lies outside.
            if (t != m_root && t.compare(0, m_root.size() + 1, m_root + "/") != 0) {
                Problem(shownPath, "symbolic link leaves the content folder (to " + t + ")");
                return false;
            }
            // Until here st described the link, and the type test below needs the target's.
            if (::stat(t.c_str(), &entry.st) != 0) {
                Problem(shownPath, std::string("cannot read: ") + std::strerror(errno));
                return false;
            }
            entry.real = t;
        }
        if (!S_ISDIR(entry.st.st_mode) && !S_ISREG(entry.st.st_mode)) {
            Problem(shownPath, "neither a regular file nor a folder");
            return false;
        }
        return true;
    }

    // The top of the served tree: the pack's own names are refused, scenes/ is taken apart.
    bool TopLevelAllowed(const std::string& name, const Entry& entry, const std::string& shownPath) {
        // Compared without case, so a variant spelling is refused too.
        if (LowerAscii(name) == LowerAscii(kAssetListName)) {
            Problem(shownPath, "the pack writes the asset list itself; remove this file");
            return false;
        }
        if (LowerAscii(name) == kArchivesFolder) {
            Problem(shownPath, "the pack writes scene archives there itself; put scene folders in scenes/");
            return false;
        }
        // Exact case, unlike the two names above: "Scenes" is treated as an ordinary served
        // folder. Either way out of this block returns false, which keeps scenes/ out of the
        // served files.
        if (name == kScenesFolder) {
            if (!S_ISDIR(entry.st.st_mode)) {
                Problem(shownPath, "must be a folder with one folder per product scene");
            } else {
                ScanScenes(entry.real, shownPath);
            }
            return false;
        }
        return true;
    }

    // Takes each folder below scenes/ as one scene. A scene that fails a check is left out and the
    // rest are still scanned.
    void ScanScenes(const std::string& dirAbs, const std::string& shown) {
        std::vector<std::string> names;
        if (!ReadNames(dirAbs, shown, names)) return;
        std::map<std::string, std::string> byArchive;  // lower-case archive name -> scene
        for (const auto& name : names) {
            const std::string shownPath = shown + "/" + name;
            if (IsHiddenName(name)) {
                ++m_out.hiddenSkipped;
                continue;
            }
            if (auto why = CheckName(name)) {
                Problem(shownPath, "cannot be a scene name: " + *why);
                continue;
            }
            Entry entry;
            if (!Resolve(dirAbs + "/" + name, shownPath, entry)) continue;
            if (!S_ISDIR(entry.st.st_mode)) {
                Problem(shownPath, "scenes/ holds only folders, one per product scene");
                continue;
            }
            SceneFolder scene;
            scene.scene = name;
            scene.archiveName = ArchiveNameForScene(name);
            const std::string key = LowerAscii(scene.archiveName);
            // Archive names must differ by more than case. Of "Lamp" and "lamp" the first in byte
            // order is kept and the second is reported against it.
            if (auto it = byArchive.find(key); it != byArchive.end()) {
                Problem(shownPath, "its archive name '" + scene.archiveName + "' is also the archive of scenes/" +
                                       it->second);
                continue;
            }
            byArchive.emplace(key, name);
            // The empty rel makes entry paths start inside the scene folder, and top is false
            // because the reserved names apply only to the served root.
            Walk(entry.real, "", shownPath, scene.entries, false);
            // The walk's order is not path order: it enters folder "a" before reaching "a.txt",
            // yet "a.txt" sorts before "a/x" because "." is less than "/".
            std::sort(scene.entries.begin(), scene.entries.end(),
                      [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
            m_out.scenes.push_back(std::move(scene));
        }
    }

    // Only a reference, so the scan must outlive the scanner.
    ContentScan& m_out;
    std::string m_root;
    std::set<std::string> m_visiting;
};

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void CheckServedFiles(ContentScan& scan) {
    // Points into scan.files, which must not change while this runs; only problems and warnings
    // are added to.
    std::map<std::string, const SourceFile*> byName;
    std::set<std::string> slugs;
    bool haveConfig = false;
    for (const auto& f : scan.files) {
        const std::string key = LowerAscii(f.filename);
        // emplace keeps the first file, so later ones with that name are each reported against the
        // first in path order.
        if (auto [it, fresh] = byName.emplace(key, &f); !fresh) {
            const bool sameCase = it->second->filename == f.filename;
            scan.problems.push_back(f.path + ": " +
                                    (sameCase ? "has the same file name as " : "differs only in case from ") +
                                    it->second->path + " (the application caches every file under its name alone)");
        }
        // 4294967295 bytes still fit in the list's 32-bit field; one byte more is refused.
        if (f.size > UINT32_MAX) {
            scan.problems.push_back(f.path + ": larger than 4 GiB, more than the asset list's size can hold");
        }
        if (f.mtime < 0 || f.mtime > int64_t(UINT32_MAX)) {
            scan.problems.push_back(f.path + ": modification time outside 1970..2106, which updated_at cannot hold");
        }
        if (!slugs.insert(SlugForPath(f.path)).second) {
            scan.problems.push_back(f.path + ": its slug " + SlugForPath(f.path) + " is taken; rename the file");
        }
        // Counts the file itself: "a/b/c.json" has two slashes and depth 3, the first depth that
        // gets the warning.
        const size_t depth = size_t(std::count(f.path.begin(), f.path.end(), '/')) + 1;
        const std::string lower = LowerAscii(f.filename);
        const bool looksLikeConfig =
            (StartsWith(lower, "config_") || StartsWith(lower, "strings")) && lower.ends_with(".json");
        if (depth >= 3 && looksLikeConfig) {
            scan.warnings.push_back(f.path + ": configuration files deeper than two folders are not fetched at start");
        }
        if (f.path == "config_vistel.json") haveConfig = true;
    }
    // A folder with scenes but no served files gets no such warning.
    if (!haveConfig && !scan.files.empty()) {
        scan.warnings.push_back("no config_vistel.json at the top: the application will find no configuration");
    }
}

}  // namespace

ContentScan ContentScan::Scan(const std::string& src) {
    ContentScan scan;
    std::error_code ec;
    // Resolves links in src itself, so that targets inside it share its prefix.
    const fs::path root = fs::canonical(src, ec);
    if (ec || !fs::is_directory(root, ec)) {
        scan.problems.push_back(src + ": not a folder");
        return scan;
    }
    Scanner scanner(scan, root.string());
    scanner.Walk(root.string(), "", "", scan.files, true);
    std::sort(scan.files.begin(), scan.files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    std::sort(scan.scenes.begin(), scan.scenes.end(),
              [](const SceneFolder& a, const SceneFolder& b) { return a.scene < b.scene; });
    CheckServedFiles(scan);
    for (const auto& s : scan.scenes) CheckSceneFolder(s, scan.problems);
    // Adds only warnings, so its document parsing is skipped for input that is already refused.
    if (scan.problems.empty()) CheckCatalogue(scan);
    return scan;
}

}  // namespace vistel::pack
