#pragma once
// Receives a text pushed to its object by name ("SetText") and shows it on whichever
// of its labels exist. Main thread only.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class SetTextReceiver : public Component {
    VISTEL_COMPONENT(SetTextReceiver)
public:
    // A plain UI label, a rich-text label in the 3D scene (a Text under a world-space
    // canvas) and a rich-text UI label; any of them may be absent.
    Ref<Text> text;
    Ref<Text> richLabel;
    Ref<Text> richUILabel;

    void Fields(FieldVisitor& v) override;

    void SetText(const std::string& txt);

protected:
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
