#pragma once
// Shows the application version in a label.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class VersionDisplay : public Component {
    VISTEL_COMPONENT(VersionDisplay)
public:
    Ref<Text> text;
    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
};

}  // namespace vistel
