#pragma once
// The stages a run can wait for (--until, --screenshot-at): asset-list (the asset list
// has been parsed), config-ready (the configuration is merged and accepted), main (the
// main scene is loaded).

#include <string>
#include <vector>

namespace vistel::cli {

class Stages {
public:
    static bool Known(const std::string& name);
    static std::string Names();
    // Stages reached since the last call, in order.
    std::vector<std::string> Poll();
    bool Reached(const std::string& name) const;

private:
    std::vector<std::string> m_reached;
};

}  // namespace vistel::cli
