#include "hosts/cli/stages.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_password_modal.h"
#include "menu/ui_grid_control.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel::cli {

namespace {

struct Probe {
    const char* name;  // a family ends with ':' ("product:"): the rest of the stage name is its argument
    bool startUp;      // a milestone of the start-up: looked at on every frame, reached once
    std::function<bool(const std::string& arg)> reached;
};

// A screen counts as shown once its fade has finished fading in.
bool Shown(const CanvasGroupFade* fade) { return fade && fade->FullyShown(); }
bool Gone(const CanvasGroupFade* fade) { return !fade || (fade->Hidden() && !fade->Busy()); }

VistelAssetLoader* Loader() { return VistelAssetLoader::Instance(); }

// The main scene is loaded, its controller has handed over to the grid build, and
// nothing of the loader covers it any more.
bool MainShown() {
    Scene* s = SceneManager::GetSceneByName("Main");
    auto* l = Loader();
    auto* control = VistelControl::Instance();
    return s && s->isLoaded() && control && control->ListReady() && l && Gone(l->welcomeCanvasFade.get()) &&
           (!l->loaderCanvas || !l->loaderCanvas->gameObject()->activeInHierarchy());
}

bool IsMode(const std::string& arg) {
    int n = 0;
    auto r = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    return !arg.empty() && r.ec == std::errc() && r.ptr == arg.data() + arg.size() && n >= 0;
}

const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = {
        {"asset-list", true, [](const std::string&) { return VistelAssetLoader::loadedList; }},
        // The start-up files are downloading and the loader shows its progress.
        {"loading", true,
         [](const std::string&) {
             auto* l = Loader();
             return l && l->loaderText && l->loaderText->gameObject()->activeInHierarchy() &&
                    l->loaderText->text.find('%') != std::string::npos;
         }},
        {"prompt", true,
         [](const std::string&) {
             auto* p = VistelPasswordModal::Instance();
             return p && VistelPasswordModal::IsBusy() && Shown(p->fade.get());
         }},
        {"config-ready", true, [](const std::string&) { return VistelAssetLoader::ConfigReady(); }},
        {"language", true, [](const std::string&) { return Loader() && Shown(Loader()->langInitCanvasFade.get()); }},
        {"welcome", true, [](const std::string&) { return Loader() && Shown(Loader()->welcomeCanvasFade.get()); }},
        {"main", true, [](const std::string&) { return MainShown(); }},
        // The grid is built and has grown to full size on its enabled canvas, in the main
        // scene shown, with no screen over it (the start promotions come up over the grid).
        {"grid", false,
         [](const std::string&) {
             auto* g = UIGridControl::Instance();
             auto* control = VistelControl::Instance();
             return MainShown() && g && g->FullyShown() && g->canvas && g->canvas->isActiveAndEnabled() &&
                    control && !control->IsOverlayVisible();
         }},
        // The product's scene is loaded and attached, its mode buttons are built and its
        // first mode is applied.
        {"product:", false,
         [](const std::string& name) {
             return VistelAssetLoader::LoadedProduct == name && VistelControl::DidLoadScene() &&
                    VistelControl::didInitProduct && VistelControl::Mode() >= 0;
         }},
        // Mode N is applied and matched a feature of the product shown: a product that
        // was unloaded (another one is loading) keeps its last mode, but shows none.
        {"mode:", false,
         [](const std::string& n) {
             int mode = -1;
             std::from_chars(n.data(), n.data() + n.size(), mode);
             return VistelControl::DidLoadScene() && VistelControl::didInitProduct && VistelControl::Mode() == mode &&
                    VistelControl::StateValid();
         }},
    };
    return probes;
}

// The probe of a stage name and the argument it is called with; none for an unknown name.
const Probe* Find(const std::string& name, std::string& arg) {
    for (auto& p : Probes()) {
        const std::string n = p.name;
        if (n.back() == ':') {
            if (name.size() <= n.size() || name.compare(0, n.size(), n) != 0) continue;
            arg = name.substr(n.size());
            if (n == "mode:" && !IsMode(arg)) return nullptr;
            return &p;
        }
        if (name == n) {
            arg.clear();
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

bool Stages::Known(const std::string& name) {
    std::string arg;
    return Find(name, arg) != nullptr;
}

std::string Stages::Names() {
    std::string out;
    for (auto& p : Probes()) {
        std::string n = p.name;
        if (n == "product:") n += "NAME";
        else if (n == "mode:") n += "N";
        out += (out.empty() ? "" : ", ") + n;
    }
    return out;
}

void Stages::Watch(const std::string& name) {
    if (Known(name) && std::find(m_watched.begin(), m_watched.end(), name) == m_watched.end()) m_watched.push_back(name);
}

std::vector<std::string> Stages::Poll() {
    std::vector<std::string> fresh;
    auto look = [&](const std::string& name, const Probe& p, const std::string& arg) {
        if (Reached(name) || !p.reached(arg)) return;
        m_reached.push_back(name);
        fresh.push_back(name);
    };
    for (auto& p : Probes())
        if (p.startUp) look(p.name, p, {});
    for (const std::string& name : m_watched) {
        std::string arg;
        if (const Probe* p = Find(name, arg); p && !p->startUp) look(name, *p, arg);
    }
    return fresh;
}

bool Stages::Reached(const std::string& name) const {
    return std::find(m_reached.begin(), m_reached.end(), name) != m_reached.end();
}

bool Stages::Holds(const std::string& name) const {
    std::string arg;
    const Probe* p = Find(name, arg);
    if (!p) return false;
    return p->startUp ? Reached(name) : p->reached(arg);
}

}  // namespace vistel::cli
