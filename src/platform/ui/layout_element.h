#pragma once
// Layout interfaces, the LayoutElement component and the size queries. Main thread only.
//
// The layout model (run by LayoutRebuilder, layout_rebuilder.h):
// - ILayoutElement: a component that reports sizes for its RectTransform, per axis:
//   minimum, preferred and flexible (a share of the leftover space; 0 = none), each −1
//   when it has no opinion, and a priority. CalculateLayoutInput* is called before the
//   sizes are read, children before parents, horizontal before vertical.
// - ILayoutController: a component that sets RectTransforms in SetLayoutHorizontal/
//   SetLayoutVertical, parents before children. ILayoutSelfController ones (content
//   size fitters) set their own rectangle and run before the other controllers of
//   their object. ILayoutGroup ones (layout groups) set their children.
// LayoutUtility::Get*Size takes, over the enabled ILayoutElements of an object, the
// values ≥ 0 of those with the highest priority (the largest of them when several have
// it); no value means 0. The preferred size is never below the minimum size.

#include "platform/core/component.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
class ILayoutSelfController : public ILayoutController {};
class ILayoutGroup : public ILayoutController {};

// Sizes set by hand on an element; ignoreLayout takes it out of its parent's group.
class LayoutElement final : public Component, public ILayoutElement {
    VISTEL_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;

    void Fields(FieldVisitor& v) override;

    // −1 = no opinion. Declared fields: "minWidth", "minHeight", "preferredWidth", ...
    float minWidth() const override { return m_minWidth; }
    float preferredWidth() const override { return m_preferredWidth; }
    float flexibleWidth() const override { return m_flexibleWidth; }
    float minHeight() const override { return m_minHeight; }
    float preferredHeight() const override { return m_preferredHeight; }
    float flexibleHeight() const override { return m_flexibleHeight; }
    int layoutPriority() const override { return m_layoutPriority; }
    void SetMinWidth(float v) { m_minWidth = v; }
    void SetPreferredWidth(float v) { m_preferredWidth = v; }
    void SetFlexibleWidth(float v) { m_flexibleWidth = v; }
    void SetMinHeight(float v) { m_minHeight = v; }
    void SetPreferredHeight(float v) { m_preferredHeight = v; }
    void SetFlexibleHeight(float v) { m_flexibleHeight = v; }
    void SetLayoutPriority(int v) { m_layoutPriority = v; }

private:
    float m_minWidth = -1, m_minHeight = -1;
    float m_preferredWidth = -1, m_preferredHeight = -1;
    float m_flexibleWidth = -1, m_flexibleHeight = -1;
    int m_layoutPriority = 1;
};

struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

struct LayoutUtility {
    // All three at once (the preferred size already at least the minimum).
    static LayoutSizes GetSizes(const RectTransform* rect, Axis axis);
    static float GetMinSize(const RectTransform* rect, Axis axis);
    static float GetPreferredSize(const RectTransform* rect, Axis axis);
    static float GetFlexibleSize(const RectTransform* rect, Axis axis);
    // True when an enabled LayoutElement with ignoreLayout is on the object.
    static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace vistel
