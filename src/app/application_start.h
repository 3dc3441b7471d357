#pragma once
// Starts the application on the running engine, as every host does: the UI's frame work
// (unless a window host installed it with its drawing), every component type known to
// scene documents, the simulated AR session as the device's AR (with its script steps),
// the built-in scenes in their build order, and a load of the first of them (the
// start-up scene), which takes effect at the next frame. Main thread only.

namespace vistel {

void StartApplication(bool installUiSystems = true);

}  // namespace vistel
