/*
 * Hands the three analytics component types to the component registry, one call per type; a
 * further type needs its own line here.
 */
#include "analytics/analytics_components.h"

#include "analytics/countly_behaviour.h"
#include "analytics/countly_opt_out.h"
#include "analytics/vistel_analytics.h"
#include "platform/scene/component_registry.h"

namespace vistel {

void RegisterAnalyticsComponents() {
    ComponentRegistry::Register<CountlyBehaviour>();
    ComponentRegistry::Register<VistelAnalytics>();
    ComponentRegistry::Register<CountlyOptOut>();
}

}  // namespace vistel
