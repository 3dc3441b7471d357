// Opening and closing product scenes. Product loading is not part of this build yet:
// the requests say so and change nothing.
#include "app/vistel_control.h"

#include <algorithm>

#include "content/vistel_asset_loader.h"
#include "platform/log/log.h"

namespace vistel {

void VistelControl::LoadProduct(const std::string& name) {
    Log::Warning("VistelControl.LoadProduct {0}: product loading is not there yet", name);
}

void VistelControl::LoadProduct(int32_t index) {
    Log::Warning("VistelControl.LoadProduct #{0}: product loading is not there yet", index);
}

void VistelControl::LoadMDE(const std::string& name) {
    Log::Warning("VistelControl.LoadMDE {0}: product loading is not there yet", name);
}

void VistelControl::BackToProductIfLoaded() {
    Log::Warning("VistelControl.BackToProductIfLoaded: product loading is not there yet");
}

bool VistelControl::IsProductSceneReady(const std::string& name, uint32_t version) const {
    if (std::find(scenesInBuild.begin(), scenesInBuild.end(), name) != scenesInBuild.end()) return true;
    if (VistelAssetLoader::VistelAssetBundleInfos().WasDownloaded(name, version)) return true;
    Log::Error("Product scene not ready : {0}", name);
    return false;
}

Routine VistelControl::LoadSceneAsync(std::string name, bool isProduct) {
    Log::Warning("VistelControl.LoadSceneAsync {0} ({1}): product loading is not there yet", name,
                 isProduct ? "product" : "experience");
    co_return;
}

void VistelControl::UnloadScene() { Log::Warning("VistelControl.UnloadScene: product loading is not there yet"); }

}  // namespace vistel
