/*
 * Two components copy the target's local scale, so scaling by parents on either side is not
 * counted; an empty target changes nothing.
 */
#include "ui/follow_scale.h"

#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace vistel {

void FollowScale::Fields(FieldVisitor& v) { v("target", target); }

void FollowScale::Update() {
    if (target) transform()->SetLocalScale(target->localScale());
}

void LateFollowScale::Fields(FieldVisitor& v) { v("m_target", m_target); }

void LateFollowScale::LateUpdate() {
    if (m_target) transform()->SetLocalScale(m_target->localScale());
}

}  // namespace vistel
