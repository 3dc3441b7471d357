#pragma once
// Registers the UI components (fades, their drivers and the small widgets) with the
// scene documents' component registry.

namespace vistel {

void RegisterUiComponents();

}  // namespace vistel
