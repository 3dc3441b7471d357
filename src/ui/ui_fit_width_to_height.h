#pragma once
// Keeps one rectangle the size of another turned on its side: each frame `target`
// takes the height of `source` as its width and the width of `source` as its height
// (a landscape picture in a portrait frame). Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class RectTransform;

class UIFitWidthToHeight : public Component {
    VISTEL_COMPONENT(UIFitWidthToHeight)
public:
    Ref<RectTransform> target;
    Ref<RectTransform> source;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

}  // namespace vistel
