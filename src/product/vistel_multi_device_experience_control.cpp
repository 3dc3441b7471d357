/*
 * Extends the product controller's start for a scene with several devices. The base Start launches
 * the ordinary wait for the features; this class then has the scene prepared and starts its own
 * wait, which runs the base wait again before InitMultiDeviceExperience.
 */
#include "product/vistel_multi_device_experience_control.h"

#include "app/vistel_control.h"
#include "platform/log/log.h"

namespace vistel {

Ref<VistelMultiDeviceExperienceControl> VistelMultiDeviceExperienceControl::s_instance;

void VistelMultiDeviceExperienceControl::ResetStatics() { s_instance.reset(); }

void VistelMultiDeviceExperienceControl::Awake() {
    VistelProductControl::Awake();
    s_instance = this;
}

void VistelMultiDeviceExperienceControl::Start() {
    VistelProductControl::Start();
    if (auto* control = VistelControl::Instance()) control->PrepareScene();
    StartCoroutine(WaitForFeatures());
}

Routine VistelMultiDeviceExperienceControl::WaitForFeatures() {
    co_await StartCoroutine(VistelProductControl::WaitForFeatures());
    Log::Info("VistelProductControl features ready.");
    if (auto* control = VistelControl::Instance()) control->InitMultiDeviceExperience();
    else Log::Warning("VistelProductControl test run.");
}

void VistelMultiDeviceExperienceControl::OnDisable() {
    VistelProductControl::OnDisable();
    // Clears the reference only if it is still this object, so a successor that has already
    // registered stays registered.
    if (s_instance.get() == this) s_instance.reset();
}

}  // namespace vistel
