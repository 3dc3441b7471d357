#pragma once
// A handler bound to a placement event in the scene: hides the room-scan hint.
// Main thread only.

#include "platform/core/component.h"

namespace vistel {

class ARPlaneFinderEvent : public Component {
    VISTEL_COMPONENT(ARPlaneFinderEvent)
public:
    void OnPlaced();

protected:
    // OnPlaced (a stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
