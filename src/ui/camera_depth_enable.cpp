/*
 * Turns on the depth-and-normals flag of the assigned camera in Start, and does nothing when no
 * camera is assigned.
 */
#include "ui/camera_depth_enable.h"

#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace vistel {

void CameraDepthEnable::Fields(FieldVisitor& v) { v("m_camera", m_camera); }

void CameraDepthEnable::Start() {
    if (m_camera) m_camera->depthNormals = true;
}

}  // namespace vistel
