#include "product/vistel_multi_device_experience_control.h"

#include "platform/log/log.h"

namespace vistel {

Ref<VistelMultiDeviceExperienceControl> VistelMultiDeviceExperienceControl::s_instance;

void VistelMultiDeviceExperienceControl::ResetStatics() { s_instance.reset(); }

void VistelMultiDeviceExperienceControl::Awake() {
    VistelProductControl::Awake();
    s_instance = this;
}

void VistelMultiDeviceExperienceControl::Start() {
    // The experience's start (the product start, then its own wait for the features and
    // InitMultiDeviceExperience) belongs to the product presentation, not part of this build yet.
    Log::Warning("VistelMultiDeviceExperienceControl: the experience's start is not there yet");
}

void VistelMultiDeviceExperienceControl::OnDisable() {
    VistelProductControl::OnDisable();
    if (s_instance.get() == this) s_instance.reset();
}

}  // namespace vistel
