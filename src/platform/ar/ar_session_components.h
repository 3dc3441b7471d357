#pragma once
// Registers the AR session's component types (ARSession, ARSessionOrigin, the managers,
// the trackables, ARCameraBackground) with the component registry.

namespace vistel {

void RegisterArSessionComponents();

}  // namespace vistel
