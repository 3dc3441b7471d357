/*
 * Finds the element on its own object at Start and raises the tracked flag on both, then lowers
 * both when destroyed. If there is no element, Start logs an error and leaves the flag down.
 */
#include "ar/ar_trackable_event_handler.h"

#include "ar/ar_tracked_element.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"

namespace vistel {

void ARTrackableEventHandler::Fields(FieldVisitor& v) {
    v("trackedElement", trackedElement);
    v("tracked", tracked);
}

void ARTrackableEventHandler::Start() {
    trackedElement = GetComponent<ARTrackedElement>();
    if (!trackedElement) {
        Log::Error("ARTrackableEventHandler: no ARTrackedElement on " + gameObject()->name());
        return;
    }
    tracked = true;
    trackedElement->SetTracked(true);
    Log::Info("Trackable " + gameObject()->name() + " found");
}

void ARTrackableEventHandler::OnDestroy() {
    tracked = false;
    // The element may already be gone when the object is torn down.
    if (trackedElement) trackedElement->SetTracked(false);
    Log::Info("Trackable " + gameObject()->name() + " lost");
}

}  // namespace vistel
