#pragma once
// The device's AR for a run of the application, and the `ar ...` script steps
// (ar_script.h) carried out on the simulated session:
//   room FILE            a new room (simulated_room.h); tracking starts from nothing
//   camera ... [SECONDS] the device camera moves there (the step ends when it arrives)
//   plane-after SECONDS  planes are found that long after plane detection starts
//   marker NAME X Y Z YAW   a marker picture lies there (or is moved there)
//   marker-lost NAME     the marker is taken away (an error when there is none)
//   tracking lost|found  the camera loses tracking, or finds it again
//   availability WORD    what the device answers about AR (supported, install, unsupported)
// Main thread only.

#include "platform/ar/ar_script.h"

namespace vistel {

class SimulatedArProvider;

// Makes the simulated session the device's AR (unsupported when the setting "ar" is
// "unsupported") and registers its script handler.
void InstallSimulatedAr();

Result<ArScript::Finished> RunSimulatedArStep(SimulatedArProvider& sim, const ArScriptStep& step);

}  // namespace vistel
