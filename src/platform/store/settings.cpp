/*
 * Resolves settings from two maps, with the process environment consulted between them. One mutex
 * guards both maps, and Get returns a copy made under it, so a later Set cannot disturb a caller.
 */
#include "platform/store/settings.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace vistel {

namespace {
std::mutex g_mutex;
// Built at first use, so other static initializers may call in. std::less<> allows a search by
// string_view.
std::map<std::string, std::string, std::less<>>& Given() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}
std::map<std::string, std::string, std::less<>>& Defaults() {
    static std::map<std::string, std::string, std::less<>> m = {
        {"content-host", "127.0.0.1:8443"},
        {"analytics-host", "127.0.0.1:8444"},
    };
    return m;
}
}  // namespace

std::string Settings::EnvironmentName(std::string_view name) {
    std::string env = "VISTEL_";
    // "ca-file" becomes "VISTEL_CA_FILE". The cast matters because toupper is undefined for
    // negative char values.
    for (char c : name) env += c == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return env;
}

std::string Settings::Get(std::string_view name) {
    std::lock_guard lock(g_mutex);
    if (auto it = Given().find(name); it != Given().end()) return it->second;
    // An empty variable counts as unset and falls through to the default, whereas an empty value
    // given through Set is returned as it is.
    if (const char* v = std::getenv(EnvironmentName(name).c_str()); v && *v) return v;
    if (auto it = Defaults().find(name); it != Defaults().end()) return it->second;
    return {};
}

void Settings::Set(std::string_view name, std::string value) {
    std::lock_guard lock(g_mutex);
    Given()[std::string(name)] = std::move(value);
}

void Settings::SetDefault(std::string_view name, std::string value) {
    std::lock_guard lock(g_mutex);
    Defaults()[std::string(name)] = std::move(value);
}

void Settings::Reset() {
    std::lock_guard lock(g_mutex);
    // Defaults stay, including those changed by SetDefault.
    Given().clear();
}

}  // namespace vistel
