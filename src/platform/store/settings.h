#pragma once
// Settings of the running application: a value given on the command line wins, then
// the environment (VISTEL_ + the name in upper case with "-" as "_", e.g.
// VISTEL_CONTENT_HOST), then the built-in default. Secrets (keys, passwords) are
// settings too and never literals in the code. Callable from any thread.

#include <string>
#include <string_view>

namespace vistel {

struct Settings {
    // Names in use: "content-host" (host[:port] of the content server),
    // "analytics-host", "app-key", "ca-file", "data-dir".
    static std::string Get(std::string_view name);
    // A value from the command line; it wins over the environment and the default.
    static void Set(std::string_view name, std::string value);
    static void SetDefault(std::string_view name, std::string value);
    static void Reset();  // tests
    static std::string EnvironmentName(std::string_view name);
};

}  // namespace vistel
