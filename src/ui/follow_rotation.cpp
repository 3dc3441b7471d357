/*
 * Each frame a source transform is chosen and its rotation written to this object; without a
 * source the last rotation stays.
 */
#include "ui/follow_rotation.h"

#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace vistel {

void FollowRotation::Fields(FieldVisitor& v) {
    v("target", target);
    v("useMainCamera", useMainCamera);
    v("baseQuaternion", baseQuaternion);
}

void FollowRotation::Start() { baseQuaternion = transform()->localRotation(); }

void FollowRotation::Update() {
    Transform* source = nullptr;
    if (useMainCamera) {
        if (Camera* cam = Camera::main()) source = cam->transform();
    } else {
        source = target.get();
    }
    // Built from the stored base, not the current rotation, so turns do not pile up. The factors
    // cannot be swapped.
    if (source) transform()->SetLocalRotation(baseQuaternion * source->rotation());
}

}  // namespace vistel
