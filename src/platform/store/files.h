#pragma once
// The persistent data folder and file helpers. Callable from any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace vistel {

struct Files {
    // The application's persistent data folder: the setting given to SetDataPath,
    // else $XDG_DATA_HOME/vistel, else ~/.local/share/vistel. No trailing "/".
    static std::string DataPath();
    static void SetDataPath(std::string path);
    static char Separator() { return '/'; }
    static std::string Join(std::string_view a, std::string_view b);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    static Result<uint64_t> Size(const std::string& path);
    static bool Remove(const std::string& path);
    // Creates the folder and its parents.
    static Result<void> MakeDirs(const std::string& path);
    static Result<std::string> ReadAll(const std::string& path);
    // Writes a temporary file in the same folder, flushes it to disk and renames it
    // over `path`: readers see the old content or the whole new one, never a part.
    static Result<void> WriteAtomic(const std::string& path, std::string_view content);
    // A fresh, unused name next to `path` for a temporary file (same folder).
    static std::string TempNameFor(const std::string& path);
    // Flushes a written file to disk, then renames it over `to` and flushes the folder.
    static Result<void> CommitTemp(const std::string& temp, const std::string& to);
};

// Standard Base64 (with padding), through OpenSSL.
std::string Base64Encode(std::string_view bytes);
// Empty result (not a failure) for empty input; a failure for malformed text.
Result<std::string> Base64Decode(std::string_view text);

}  // namespace vistel
