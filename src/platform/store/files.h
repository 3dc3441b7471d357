#pragma once
// The persistent data folder and file helpers. Callable from any thread.
//
// Writing a file that must never be seen half-written goes one way in the whole code base:
// AtomicFile (or WriteAtomic for a text at hand), which writes a temporary file of its own
// next to the target and renames it into place when complete.

#include <cstdint>
#include <string>
#include <string_view>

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
    [[nodiscard]] static Result<std::string> ReadAll(const std::string& path);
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
