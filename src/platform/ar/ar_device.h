#pragma once
// The device's AR framework for this process. Unless a host sets another, it is a
// simulated one (simulated_ar_provider.h) with the default room. Main thread only.

#include <memory>

namespace vistel {

class ArProvider;
class SimulatedArProvider;

class ArDevice {
public:
    static ArProvider& Provider();
    static void SetProvider(std::shared_ptr<ArProvider> provider);
    // The simulated provider when that is the one in use, else none.
    static SimulatedArProvider* Simulated();
    static void ResetStatics();

private:
    static std::shared_ptr<ArProvider> s_provider;
};

}  // namespace vistel
