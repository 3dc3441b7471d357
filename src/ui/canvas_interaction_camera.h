#pragma once
// Keeps a world-space canvas answering touches through the camera that shows it: the
// AR camera while an AR rig exists, else the main camera. It switches (and logs) only
// when the canvas's event camera is another one; with neither camera it logs an error
// every frame until one appears. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Canvas;

class CanvasInteractionCamera : public Component {
    VISTEL_COMPONENT(CanvasInteractionCamera)
public:
    Ref<Canvas> canvas;  // its own, taken when it first runs

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
