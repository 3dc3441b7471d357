#pragma once
// The persistent data folder and file helpers. Callable from any thread.
//
// Writing a file that must never be seen half-written goes one way in the whole code base:
// AtomicFile (or WriteAtomic for a text at hand), which writes a temporary file of its own
// next to the target and renames it into place when complete.
//
// Durability of the content cache (why a cached file needs no flush of its own):
// - A killed process never leaves a file that a cache check accepts: the bytes go to a
//   temporary name, and only a whole file (its length equal to the listed size) is renamed
//   into place. The kernel keeps what was written, so a killed writer loses nothing that
//   was renamed. Temporary files of dead writers are removed at start (RemoveStaleTemps).
// - A power loss is different: without a flush, nothing orders the file's data against the
//   rename or against the stamps the preference store saves. Online, a file shorter than
//   its listed size is refused by the cache check; but a file system may keep a file's
//   length and lose its data (ext4 with data=writeback, and file systems that persist an
//   inode before its blocks, as phones' f2fs can), leaving a full-length file of stale or
//   zero bytes, which the cache check accepts once its stamps are stored, and an offline
//   start accepts whatever its stamps.
// - Hence the rule: a cached file's stamps are saved only once its data is on the disk. A
//   batch of downloads commits its files without a flush each and has them flushed together
//   (a FlushGroup, at its end and after every 64 MiB, by BackgroundFlush) before their
//   stamps may be saved; a single download flushes its own file before the rename. The
//   start-up does not wait for that flush: a cache check keeps a copy whose flush is still
//   due, and its stamps follow once it is done. A power loss before the flush leaves at most
//   files whose stamps are not stored: an online check removes and fetches them again; an
//   offline start, which takes any local copy as it is, could take one of them, but only
//   if the power failed within that flush's few seconds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace vistel {

// Whether a commit waits until the bytes are on the disk (surviving a power loss) or only
// until the kernel has them (surviving a killed process).
enum class FlushToDisk { Yes, No };

// A file written in pieces that takes the place of `path` only when committed. The bytes go
// to a fresh temporary file in the same folder, named so that no other writer (another
// thread, another download of the same file) ever shares it; Commit renames it over `path`.
// Readers see the old file or the whole new one, never a part. Dropped without Commit, the
// temporary file is removed. Used by one thread at a time.
class AtomicFile {
public:
    [[nodiscard]] static Result<AtomicFile> Create(const std::string& path);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    [[nodiscard]] Result<void> Write(std::string_view bytes);
    // Asks the kernel to start writing what has been written so far, so that a flushing
    // commit of a large file does not wait for all of it at the end.
    void StartWriteback();
    // Closes the temporary file and renames it over the target (flushing it first, and the
    // folder after, with FlushToDisk::Yes). On failure the temporary file is gone.
    [[nodiscard]] Result<void> Commit(FlushToDisk flush = FlushToDisk::Yes);
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();

    uint64_t written() const { return m_written; }
    const std::string& path() const { return m_path; }
    const std::string& tempPath() const { return m_temp; }

private:
    AtomicFile(std::string path, std::string temp, int fd);
    std::string m_path, m_temp;
    int m_fd = -1;
    uint64_t m_written = 0;
    uint64_t m_writebackFrom = 0;
};

// Files committed with FlushToDisk::No, made durable together: each file's data, then each
// folder holding them once. Many files are flushed with one flush of their file system
// (one journal commit instead of one per file: for 2,000 small files 0.4 s against 2.7 s
// here). Used by one thread at a time.
class FlushGroup {
public:
    void Add(const std::string& path, uint64_t bytes);
    size_t files() const { return m_paths.size(); }
    uint64_t bytes() const { return m_bytes; }
    // Flushes every file added since the last Flush, and their folders; the group is empty
    // afterwards. A failure names the first file that could not be flushed (the others were
    // flushed all the same).
    [[nodiscard]] Result<void> Flush();

private:
    std::vector<std::string> m_paths;
    uint64_t m_bytes = 0;
};

// One background thread that flushes the groups handed to it, one after another. `then`
// runs on that thread after the group's flush, with whether it succeeded. While a group
// waits or is flushed, it counts as BackgroundWork. Callable from any thread.
class BackgroundFlush {
public:
    static void Submit(FlushGroup group, std::function<void(bool flushed)> then);
    // Waits until every group handed over has been flushed; false at the deadline.
    static bool Wait(std::chrono::milliseconds deadline);
    // Waits for the groups, then ends the thread (it starts again when needed).
    static void ResetStatics();
};

struct Files {
    // The application's persistent data folder: the setting given to SetDataPath,
    // else $XDG_DATA_HOME/vistel, else ~/.local/share/vistel. No trailing "/".
    static std::string DataPath();
    static void SetDataPath(std::string path);
    static char Separator() { return '/'; }
    static std::string Join(std::string_view a, std::string_view b);

    // A name that, joined to a folder, names an entry directly inside it: not empty, not
    // "." or "..", and without "/", "\\", NUL or any other control character. Dots inside
    // a name are plain characters ("a..b.png" is a plain name).
    static bool IsPlainName(std::string_view name);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    [[nodiscard]] static Result<uint64_t> Size(const std::string& path);
    // False when there was nothing to remove or it could not be removed.
    static bool Remove(const std::string& path);
    // Creates the folder and its parents.
    [[nodiscard]] static Result<void> MakeDirs(const std::string& path);
    // The whole content of a regular file. Anything else (a folder, a device such as
    // /dev/zero, a pipe, a socket) is refused at once: the file is opened without waiting
    // (a pipe nobody writes to does not block) and looked at before a byte is read. A file
    // of more than `maxBytes` is refused, also one that grows beyond it while it is read;
    // readers of documents from outside (a script, a room, its pictures) give a limit
    // that fits what they expect.
    static constexpr uint64_t kNoLimit = UINT64_MAX;
    [[nodiscard]] static Result<std::string> ReadAll(const std::string& path, uint64_t maxBytes = kNoLimit);
    // The whole content through an AtomicFile: readers see the old content or the whole new
    // one, never a part.
    [[nodiscard]] static Result<void> WriteAtomic(const std::string& path, std::string_view content,
                                                  FlushToDisk flush = FlushToDisk::Yes);
    // Removes the temporary files of AtomicFile writers in `folder` whose process has ended
    // (a writer killed before its commit); the number removed.
    static int RemoveStaleTemps(const std::string& folder);
};

// Standard Base64 (with padding), through OpenSSL.
std::string Base64Encode(std::string_view bytes);
// Empty result (not a failure) for empty input; a failure for malformed text.
[[nodiscard]] Result<std::string> Base64Decode(std::string_view text);

}  // namespace vistel
