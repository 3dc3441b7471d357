/*
 * Stores only local placement and derives world placement on each call by walking up the parent
 * links; no matrix is cached, so a world query costs more the deeper the object sits. World
 * setters convert their argument into the parent's space and end in the local setters, which call
 * OnLocalChanged. Hierarchy methods read the links kept on the owning Object, and SetParent
 * changes them through Object::Reparent.
 */
#include "platform/core/transform.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vistel {

// World values are left out because they follow from these three and the parent chain.
void Transform::Fields(FieldVisitor& v) {
    v("localPosition", m_localPosition);
    v("localRotation", m_localRotation);
    v("localScale", m_localScale);
}

void Transform::SetLocalPosition(Vec3 p) {
    m_localPosition = p;
    OnLocalChanged();
}
void Transform::SetLocalRotation(Quat q) {
    // Keeps the stored rotation at unit length, so rounding does not build up when Rotate
    // multiplies onto it again and again.
    m_localRotation = glm::normalize(q);
    OnLocalChanged();
}
void Transform::SetLocalScale(Vec3 s) {
    m_localScale = s;
    OnLocalChanged();
}
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(m_localRotation); }
void Transform::SetLocalEulerAngles(Vec3 d) { SetLocalRotation(math::Euler(d)); }

Transform* Transform::parent() const {
    Object* o = gameObject();
    return o && o->parent() ? &o->parent()->transform() : nullptr;
}

Mat4 Transform::localToWorldMatrix() const {
    // Read from right to left: a point is scaled, then rotated, then moved. Another order would
    // let the scale stretch the translation or skew the rotated axes. The parent's matrix goes on
    // the left because it applies last.
    Mat4 local = glm::translate(Mat4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                 glm::scale(Mat4(1), m_localScale);
    if (auto p = parent()) return p->localToWorldMatrix() * local;
    return local;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
    // The local position is a point in the parent's space. Under an unrotated parent at (10,0,0)
    // with scale 2, local (1,0,0) gives world (12,0,0).
    if (auto p = parent()) return p->TransformPoint(m_localPosition);
    return m_localPosition;
}
void Transform::SetPosition(Vec3 pos) {
    if (auto p = parent()) SetLocalPosition(p->InverseTransformPoint(pos));
    else SetLocalPosition(pos);
}
Quat Transform::rotation() const {
    if (auto p = parent()) return glm::normalize(p->rotation() * m_localRotation);
    return m_localRotation;
}
void Transform::SetRotation(Quat q) {
    // Solves world = parent * local for local; the inverse must stand on the left because
    // quaternion products do not commute.
    if (auto p = parent()) SetLocalRotation(glm::inverse(p->rotation()) * q);
    else SetLocalRotation(q);
}
Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vec3 d) { SetRotation(math::Euler(d)); }
Vec3 Transform::lossyScale() const {
    // Multiplies axis by axis and ignores rotations in between, so under a rotated parent with
    // uneven scale it only approximates the real stretch.
    if (auto p = parent()) return p->lossyScale() * m_localScale;
    return m_localScale;
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::forward() const { return rotation() * kForward; }
Vec3 Transform::up() const { return rotation() * kUp; }
Vec3 Transform::right() const { return rotation() * kRight; }

void Transform::Rotate(Vec3 e, Space space) {
    Quat q = math::Euler(e);
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left, which turns about the world axes.
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}
void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat q = math::AngleAxis(degrees, axis);
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}
void Transform::Translate(Vec3 d, Space space) {
    // TransformDirection applies rotation without scale, so a delta of length 1 moves the object
    // one world unit even under a scaled parent.
    if (space == Space::Self) SetPosition(position() + TransformDirection(d));
    else SetPosition(position() + d);
}
void Transform::LookAt(Vec3 p, Vec3 up) {
    Vec3 dir = p - position();
    // A target at the object's own position gives no direction to face, so the rotation stays as
    // it is.
    if (glm::length(dir) < 1e-9f) return;
    SetRotation(math::LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    Object* self = gameObject();
    Object* target = newParent ? newParent->gameObject() : nullptr;
    if (!self || self->parent() == target) return;
    // Walks up from the new parent. Meeting this object on the way would close a loop, and the
    // walks up the parent chain would then never end.
    for (Object* a = target; a; a = a->parent()) {
        if (a == self) {
            Log::Error("Transform.SetParent: '{0}' cannot become a child of its own descendant", self->name());
            return;
        }
    }
    // World values must be read before Reparent, because parent() follows the object's current
    // link and would answer for the new parent afterwards.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    self->Reparent(target);
    if (worldPositionStays) {
        if (auto p = parent()) {
            m_localPosition = p->InverseTransformPoint(wp);
            m_localRotation = glm::normalize(glm::inverse(p->rotation()) * wr);
            Vec3 ps = p->lossyScale();
            // Divides out the new parent's scale per axis: world 2 under parent 4 stores 0.5. A
            // parent axis of 0 cannot be divided out, so the world value is stored unchanged.
            m_localScale = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
        } else {
            m_localPosition = wp;
            m_localRotation = wr;
            m_localScale = ws;
        }
        // The fields were written directly, so the hook runs once for all three. With
        // worldPositionStays false no local value changes and it is not called.
        OnLocalChanged();
    }
}

int Transform::childCount() const { return gameObject() ? int(gameObject()->children().size()) : 0; }

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject()->children();
    if (index < 0 || size_t(index) >= ch.size()) return nullptr;
    return &ch[size_t(index)]->transform();
}

// Takes one name per pass and looks only at direct children: "a/b" finds "a" under this object,
// then "b" under that. The first child with a matching name is taken without trying later
// namesakes. An empty path or a missing name gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& ch : at->gameObject()->children())
            if (ch->name() == part) {
                next = &ch->transform();
                break;
            }
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform* Transform::root() const {
    Object* o = gameObject();
    while (o->parent()) o = o->parent();
    return &o->transform();
}

int Transform::GetSiblingIndex() const {
    Object* o = gameObject();
    if (!o->parent()) {
        // Objects without a parent are ordered among the root objects of their scene; without a
        // scene the index is 0.
        auto roots = o->scene() ? o->scene()->GetRootGameObjects() : std::vector<Object*>{};
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == o) return int(i);
        return 0;
    }
    auto& ch = o->parent()->children();
    for (size_t i = 0; i < ch.size(); ++i)
        if (ch[i].get() == o) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) { gameObject()->MoveToSiblingIndex(index); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
// An index far beyond any real child count stands for the end, so MoveToSiblingIndex has to accept
// one past the last sibling.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// The walk starts at the object itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (Object* o = gameObject(); o; o = o->parent())
        if (&o->transform() == ancestor) return true;
    return false;
}

}  // namespace vistel
