#pragma once
// Base of the components that place their children (layout_element.h has the model).
// Main thread only.
//
// A group reports its own min/preferred/flexible sizes from its children in
// CalculateLayoutInput* and places them in SetLayout*. Subclasses (the horizontal and
// vertical groups here, custom groups of the application) use the helpers below:
// rectChildren() are the active children with a RectTransform that do not ignore
// layout, collected at the start of CalculateLayoutInputHorizontal; SetChildAlongAxis
// anchors a child to the left (horizontal) or top (vertical) edge at `pos` from it,
// optionally with a size; GetStartOffset gives where content of a given size starts
// for the childAlignment, inside the padding.

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class RectTransform;

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void Fields(FieldVisitor& v) override;

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_totalMin.x; }
    float preferredWidth() const override { return m_totalPreferred.x; }
    float flexibleWidth() const override { return m_totalFlexible.x; }
    float minHeight() const override { return m_totalMin.y; }
    float preferredHeight() const override { return m_totalPreferred.y; }
    float flexibleHeight() const override { return m_totalFlexible.y; }
    int layoutPriority() const override { return 0; }

    const std::vector<RectTransform*>& rectChildren() const { return m_rectChildren; }
    RectTransform* rectTransform() const;

protected:
    void Awake() override;

    float GetTotalMinSize(Axis axis) const { return At(m_totalMin, axis); }
    float GetTotalPreferredSize(Axis axis) const { return At(m_totalPreferred, axis); }
    float GetTotalFlexibleSize(Axis axis) const { return At(m_totalFlexible, axis); }
    float GetAlignmentOnAxis(Axis axis) const { return AlignmentOnAxis(childAlignment, axis); }
    float GetStartOffset(Axis axis, float requiredSpaceWithoutPadding) const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, Axis axis);
    void SetChildAlongAxis(RectTransform* child, Axis axis, float pos, float scaleFactor = 1);
    void SetChildAlongAxis(RectTransform* child, Axis axis, float pos, float size, float scaleFactor);

private:
    std::vector<RectTransform*> m_rectChildren;
    Vec2 m_totalMin{0, 0}, m_totalPreferred{0, 0}, m_totalFlexible{0, 0};
};

// Children in a row (horizontal) or a column (vertical), spacing apart, inside the
// padding. Along the group's axis each child gets lerp(min, preferred) by how much of
// the preferred total fits, plus a share of any space beyond the preferred total by
// its flexible size; across it, the inner size clamped between its min and (when
// flexible) the group's size or else its preferred size. With childControl* off a
// child keeps its own size on that axis (its sizeDelta counts as min and preferred)
// and only its position is set; childForceExpand* makes every child flexible (at
// least 1) on that axis. childScale* counts children's local scale. When nothing is
// flexible the content sits where childAlignment puts it.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

    void Fields(FieldVisitor& v) override;

protected:
    void CalcAlongAxis(Axis axis, bool isVertical);
    void SetChildrenAlongAxis(Axis axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, Axis axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VISTEL_COMPONENT(HorizontalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VISTEL_COMPONENT(VerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace vistel
