/*
 * Turns the button's "Restart" message into a restart of the content loader.
 */
#include "content/vistel_error_restart_button.h"

#include "content/vistel_asset_loader.h"
#include "platform/log/log.h"

namespace vistel {

void VistelErrorRestartButton::Restart() {
    // Cleared before RestartAR, so the restart begins with no product remembered.
    VistelAssetLoader::LoadedProduct.clear();
    if (VistelAssetLoader* loader = VistelAssetLoader::Instance()) loader->RestartAR();
    else Log::Error("VistelErrorRestartButton.Restart: no content loader");
}

bool VistelErrorRestartButton::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "Restart") return false;
    Restart();
    // The message counts as handled even when no loader was found.
    return true;
}

}  // namespace vistel
