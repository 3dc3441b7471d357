/*
 * Maps the stored call "OnPlaced" to hiding the room-scan hint; without a VistelControl the call
 * does nothing.
 */
#include "ar/ar_plane_finder_event.h"

#include "app/vistel_control.h"

namespace vistel {

void ARPlaneFinderEvent::OnPlaced() {
    if (auto* control = VistelControl::Instance()) control->ToggleRoomScan(false);
}

bool ARPlaneFinderEvent::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnPlaced") return false;
    OnPlaced();
    return true;
}

}  // namespace vistel
