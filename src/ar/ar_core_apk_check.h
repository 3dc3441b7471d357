#pragma once
// Asks the device's AR services, once when it first runs, to install or update
// themselves if the device needs it (the user-requested install flow), and logs the
// answer. The result is not used further; a failure is logged and the application goes
// on. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class ARCoreApkCheck : public Component {
    VISTEL_COMPONENT(ARCoreApkCheck)
protected:
    void Start() override;
};

}  // namespace vistel
