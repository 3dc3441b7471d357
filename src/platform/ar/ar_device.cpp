/*
 * Holds the one AR provider, created on first use; after ResetStatics or SetProvider with null,
 * the next Provider call makes a fresh simulated one.
 */
#include "platform/ar/ar_device.h"

#include "platform/ar/simulated_ar_provider.h"

namespace vistel {

std::shared_ptr<ArProvider> ArDevice::s_provider;

ArProvider& ArDevice::Provider() {
    if (!s_provider) s_provider = std::make_shared<SimulatedArProvider>();
    return *s_provider;
}

void ArDevice::SetProvider(std::shared_ptr<ArProvider> provider) { s_provider = std::move(provider); }

// Goes through Provider, so asking may itself create the simulated provider.
SimulatedArProvider* ArDevice::Simulated() { return dynamic_cast<SimulatedArProvider*>(&Provider()); }

void ArDevice::ResetStatics() { s_provider.reset(); }

}  // namespace vistel
