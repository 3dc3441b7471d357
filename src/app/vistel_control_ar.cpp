// The AR camera rig, the placement modes and the room loader effect. The AR session
// and its trackers are not part of this build yet: every operation here says so, and
// the AR rig falls back to the default rig.
#include "app/vistel_control.h"

#include "platform/log/log.h"

namespace vistel {

void VistelControl::BuildARCamera() {
    Log::Warning("VistelControl.BuildARCamera: the AR rig is not there yet, building the default rig");
    BuildDefaultCamera();
}

void VistelControl::SwitchARMarkerModeGround() {
    Log::Warning("VistelControl.SwitchARMarkerModeGround: AR placement is not there yet");
}

void VistelControl::SwitchARMarkerModeMarker() {
    Log::Warning("VistelControl.SwitchARMarkerModeMarker: AR placement is not there yet");
}

void VistelControl::ResetGroundPlaneAnchor() {
    Log::Warning("VistelControl.ResetGroundPlaneAnchor: AR placement is not there yet");
}

void VistelControl::ShowRoomLoader(const VistelScene*) {
    Log::Info("VistelControl.ShowRoomLoader: the room loader effect is not there yet");
}

void VistelControl::EndRoomLoader() { roomLoader.reset(); }

void VistelControl::ArTrackingDisableAll() {}

void VistelControl::ResetTrackedFollow() {}

}  // namespace vistel
