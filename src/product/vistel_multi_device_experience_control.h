#pragma once
// The controller of a product scene that shows several devices together: a product
// controller (it registers itself as the product controller too) with a start of its
// own. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include "product/vistel_product_control.h"

namespace vistel {

class VistelMultiDeviceExperienceControl : public VistelProductControl {
    VISTEL_COMPONENT(VistelMultiDeviceExperienceControl)
public:
    static Ref<VistelMultiDeviceExperienceControl> s_instance;
    static VistelMultiDeviceExperienceControl* Instance() { return s_instance.get(); }

    // The experience's start: one more wait for the features (so InitProduct runs a
    // second time), then InitMultiDeviceExperience.
    Routine WaitForFeatures();

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace vistel
