#pragma once
// `vistel prefs [--data-dir D] list | get KEY`: the stored preferences as key=value lines.

#include <string>
#include <vector>

namespace vistel::cli {

int PrefsCommand(const std::vector<std::string>& args);

}  // namespace vistel::cli
