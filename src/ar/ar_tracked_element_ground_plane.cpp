/*
 * Passes the flag to ToggleRoomScan on enable and its opposite on disable: with the default false,
 * enabling hides the hint and disabling shows it.
 */
#include "ar/ar_tracked_element_ground_plane.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"

namespace vistel {

void ARTrackedElementGroundPlane::Fields(FieldVisitor& v) { v("scanVisibleWhenEnabled", scanVisibleWhenEnabled); }

void ARTrackedElementGroundPlane::OnEnable() {
    if (auto* control = VistelControl::Instance()) control->ToggleRoomScan(scanVisibleWhenEnabled);
}

void ARTrackedElementGroundPlane::OnDisable() {
    if (auto* control = VistelControl::Instance()) control->ToggleRoomScan(!scanVisibleWhenEnabled);
}

}  // namespace vistel
