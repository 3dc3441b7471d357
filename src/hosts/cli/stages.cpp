#include "hosts/cli/stages.h"

#include <algorithm>
#include <functional>

#include "content/vistel_asset_loader.h"
#include "content/vistel_password_modal.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel::cli {

namespace {

struct Probe {
    const char* name;
    std::function<bool()> reached;
};

// A screen counts as shown once its fade has finished fading in.
bool Shown(const CanvasGroupFade* fade) { return fade && fade->FullyShown(); }
bool Gone(const CanvasGroupFade* fade) { return !fade || (fade->Hidden() && !fade->Busy()); }

VistelAssetLoader* Loader() { return VistelAssetLoader::Instance(); }

const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = {
        {"asset-list", [] { return VistelAssetLoader::loadedList; }},
        // The start-up files are downloading and the loader shows its progress.
        {"loading",
         [] {
             auto* l = Loader();
             return l && l->loaderText && l->loaderText->gameObject()->activeInHierarchy() &&
                    l->loaderText->text.find('%') != std::string::npos;
         }},
        {"prompt",
         [] {
             auto* p = VistelPasswordModal::Instance();
             return p && VistelPasswordModal::IsBusy() && Shown(p->fade.get());
         }},
        {"config-ready", [] { return VistelAssetLoader::ConfigReady(); }},
        {"language", [] { return Loader() && Shown(Loader()->langInitCanvasFade.get()); }},
        {"welcome", [] { return Loader() && Shown(Loader()->welcomeCanvasFade.get()); }},
        // The main scene is loaded and nothing of the loader covers it any more.
        {"main",
         [] {
             Scene* s = SceneManager::GetSceneByName("Main");
             auto* l = Loader();
             return s && s->isLoaded() && l && Gone(l->welcomeCanvasFade.get()) &&
                    (!l->loaderCanvas || !l->loaderCanvas->gameObject()->activeInHierarchy());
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
