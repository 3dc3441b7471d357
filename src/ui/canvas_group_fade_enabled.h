#pragma once
// Keeps an object in step with a canvas fade: off while the fade runs, off once it is
// hidden and on once it is shown (logging each switch). The target starts off. Main
// thread only.

#include "platform/core/component.h"

namespace vistel {

class CanvasGroupFade;
class Object;

class CanvasGroupFadeEnabled : public Component {
    VISTEL_COMPONENT(CanvasGroupFadeEnabled)
public:
    Ref<CanvasGroupFade> fade;
    Ref<Object> target;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
