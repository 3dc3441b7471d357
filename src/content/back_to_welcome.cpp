/*
 * Answers the "Back" message by bringing up the loader's screen and then the welcome screen;
 * without a loader nothing happens.
 */
#include "content/back_to_welcome.h"

#include "content/vistel_asset_loader.h"

namespace vistel {

void BackToWelcome::Back() {
    if (auto* loader = VistelAssetLoader::Instance()) {
        loader->ShowLoaderCache();
        loader->ShowWelcome();
    }
}

bool BackToWelcome::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "Back") return false;
    Back();
    return true;
}

}  // namespace vistel
