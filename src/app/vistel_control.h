#pragma once
// The application controller's class-wide state. Main thread only.

namespace vistel {

class VistelControl {
public:
    // The range of the grid products' base radii, written by
    // VistelConfig::VistelSceneByID and read by the default camera position.
    static float MinRadius;
    static float MaxRadius;

    static void ResetStatics();
};

}  // namespace vistel
