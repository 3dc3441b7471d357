#pragma once
// Placement of an object: local position, rotation and scale relative to its parent.
// Every object has exactly one Transform (or a subclass such as RectTransform); the
// parent/child links live on Object, the Transform reads them.

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vistel {

enum class Space { Self, World };

class Transform : public Component {
    VISTEL_COMPONENT(Transform)
public:
    void Fields(FieldVisitor& v) override;
    bool IsBehaviour() const override { return false; }

    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return m_localRotation; }
    void SetLocalRotation(Quat q);
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    Vec3 lossyScale() const;
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Translate(Vec3 delta, Space space = Space::Self);
    void LookAt(Vec3 worldPoint, Vec3 worldUp = kUp);
    void LookAt(const Transform& target, Vec3 worldUp = kUp) { LookAt(target.position(), worldUp); }

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;  // rotation only
    Vec3 TransformVector(Vec3 v) const;     // rotation and scale
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 InverseTransformDirection(Vec3 d) const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    // Hierarchy.
    Transform* parent() const;
    // worldPositionStays keeps the world placement; false keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A direct child by name, or a path of names separated by "/".
    Transform* Find(std::string_view nameOrPath) const;
    Transform* root() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;

protected:
    // Called after any local value changed (RectTransform marks its layout dirty).
    virtual void OnLocalChanged() {}
    // Called when the object has just become active in the hierarchy, before its
    // components are enabled (RectTransform brings its placement up to date).
    virtual void OnHierarchyActivated() {}

private:
    friend class Object;
    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1, 1, 1};
};

}  // namespace vistel
