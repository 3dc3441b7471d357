#pragma once
// Makes the analytics components known to scene documents under their class names
// ("CountlyBehaviour", "VistelAnalytics", "CountlyOptOut"). Call once at start-up, before
// the start-up scene is read. Main thread only.

namespace vistel {

void RegisterAnalyticsComponents();

}  // namespace vistel
