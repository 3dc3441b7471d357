#pragma once
// Switches between portrait and landscape versions of screens with canvas fades: when
// it first runs the portrait ones are shown and the landscape ones hidden at once; then
// each frame, when the screen's ratio (width ÷ height > 1 is landscape; a square screen
// is portrait) differs from isLandscape, it logs the new orientation and fades the one
// set out and the other in. Main thread only.

#include <vector>

#include "platform/core/component.h"

namespace vistel {

class CanvasGroupFade;

class CanvasFadeDeviceOrientation : public Component {
    VISTEL_COMPONENT(CanvasFadeDeviceOrientation)
public:
    std::vector<Ref<CanvasGroupFade>> landscapeCanvases;
    std::vector<Ref<CanvasGroupFade>> portraitCanvases;
    bool isLandscape = false;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
