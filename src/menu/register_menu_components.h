#pragma once
// Registers the menu grid's components with the scene documents' component registry.

namespace vistel {

void RegisterMenuComponents();
// Resets the menu's class-wide state (tests, a simulated restart).
void ResetMenuStatics();

}  // namespace vistel
