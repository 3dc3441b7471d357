#pragma once
// The one rule for names inside scene archives and for asset paths in scene
// documents: relative, "/"-separated, nothing that could climb out of a folder or
// mean something else on another system. Callable from any thread.

#include <string>
#include <string_view>

namespace vistel {

struct EntryName {
    // Why `name` is unsafe, or empty when it is fine. A folder entry (ending in "/")
    // is fine only when allowFolder.
    static std::string Problem(std::string_view name, bool allowFolder = false);
    static bool IsSafe(std::string_view name, bool allowFolder = false) { return Problem(name, allowFolder).empty(); }
    // The scene name of a "scenes/<name>.scene" entry, or empty when the entry is not one.
    static std::string SceneName(std::string_view entry);
};

}  // namespace vistel
