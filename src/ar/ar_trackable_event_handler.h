#pragma once
// Marks the ARTrackedElement on its own object tracked for as long as the trackable's
// object exists: found when it first runs, lost when it is destroyed. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class ARTrackedElement;

class ARTrackableEventHandler : public Component {
    VISTEL_COMPONENT(ARTrackableEventHandler)
public:
    Ref<ARTrackedElement> trackedElement;
    bool tracked = false;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace vistel
