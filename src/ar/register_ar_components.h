#pragma once
// Registers the component types of AR and touch interaction (src/ar) with the
// component registry.

namespace vistel {

void RegisterArInteractionComponents();

}  // namespace vistel
