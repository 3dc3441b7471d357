#pragma once
// Makes every application component type known to scene documents under its class
// name. Call once at start-up, after RegisterPlatformComponents and before the
// start-up scene is read. Main thread only.

namespace vistel {

void RegisterApplicationComponents();

}  // namespace vistel
