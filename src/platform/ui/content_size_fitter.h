#pragma once
// Sizes its own rectangle to its content's min or preferred size (LayoutUtility),
// per axis, keeping the anchors. Main thread only.

#include "platform/core/component.h"
#include "platform/ui/layout_element.h"

namespace vistel {

class ContentSizeFitter : public Component, public ILayoutSelfController {
    VISTEL_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Fields(FieldVisitor& v) override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void Fit(Axis axis);
};

}  // namespace vistel
