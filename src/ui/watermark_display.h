#pragma once
// A watermark of the signed-in user: when it first runs its label shows the user name
// given at the credentials prompt `count` times, copies separated by `newLines` − 1
// line breaks (by default four copies with a blank line between two). Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class WatermarkDisplay : public Component {
    VISTEL_COMPONENT(WatermarkDisplay)
public:
    Ref<Text> output;
    int32_t count = 4;
    int32_t newLines = 3;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
};

}  // namespace vistel
