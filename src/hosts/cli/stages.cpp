#include "hosts/cli/stages.h"

#include <algorithm>
#include <functional>

#include "content/vistel_asset_loader.h"
#include "platform/core/scene.h"

namespace vistel::cli {

namespace {

struct Probe {
    const char* name;
    std::function<bool()> reached;
};

const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = {
        {"asset-list", [] { return VistelAssetLoader::loadedList; }},
        {"config-ready", [] { return VistelAssetLoader::ConfigReady(); }},
        {"main",
         [] {
             Scene* s = SceneManager::GetSceneByName("Main");
             return s && s->isLoaded();
         }},
    };
    return probes;
}

}  // namespace

bool Stages::Known(const std::string& name) {
    return std::any_of(Probes().begin(), Probes().end(), [&](const Probe& p) { return name == p.name; });
}

std::string Stages::Names() {
    std::string out;
    for (auto& p : Probes()) out += (out.empty() ? "" : ", ") + std::string(p.name);
    return out;
}

std::vector<std::string> Stages::Poll() {
    std::vector<std::string> fresh;
    for (auto& p : Probes()) {
        if (Reached(p.name) || !p.reached()) continue;
        m_reached.push_back(p.name);
        fresh.push_back(p.name);
    }
    return fresh;
}

bool Stages::Reached(const std::string& name) const {
    return std::find(m_reached.begin(), m_reached.end(), name) != m_reached.end();
}

}  // namespace vistel::cli
