/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * OnEnable and OnDisable maintain the list that main() and allCameras() read. The screen functions
 * scale by the target size and defer to the viewport ones, which use the view and projection
 * matrices. A size set through SetTargetSize therefore changes the aspect, the projection and
 * every screen conversion until it is reset.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/media/texture.h"

namespace vistel {

namespace {
// Holds plain pointers in enable order and owns none of them; OnDisable must remove a camera
// before it goes away.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> list;
    return list;
}
Event<Camera&>& PreRender() {
    static Event<Camera&> e;
    return e;
}
}  // namespace

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("backgroundTexture", backgroundTexture);
    v("depth", depth);
    v("mainCamera", mainCamera);
    v("depthNormals", depthNormals);
}

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->mainCamera) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, so main() keeps searching in enable order, whatever the depths.
    std::vector<Camera*> out = Enabled();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Event<Camera&>& Camera::onPreRender() { return PreRender(); }

void Camera::ResetStatics() {
    Enabled().clear();
    PreRender().Clear();
}

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() { std::erase(Enabled(), this); }

int Camera::pixelWidth() const { return m_targetWidth > 0 ? m_targetWidth : Screen::width(); }
int Camera::pixelHeight() const { return m_targetHeight > 0 ? m_targetHeight : Screen::height(); }

float Camera::aspect() const {
    int w = pixelWidth(), h = pixelHeight();
    // A target without area gives a square aspect instead of a division by zero.
    return w > 0 && h > 0 ? float(w) / float(h) : 1.0f;
}

void Camera::SetTargetSize(int width, int height) {
    m_targetWidth = std::max(width, 0);
    m_targetHeight = std::max(height, 0);
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // The object's scale is left out, so view-space distances stay in world units.
    Mat4 camToWorld = glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
    return glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    // The limits keep the matrix invertible, which the ray functions rely on. Near and far both 0
    // become 0.0001 and 0.0001001.
    float nearZ = std::max(nearClipPlane, 1e-4f);
    float farZ = std::max(farClipPlane, nearZ * 1.001f);
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearZ, farZ);
}

Ray Camera::ViewportPointToRay(Vec2 vp) const {
    Mat4 inv = glm::inverse(viewProjectionMatrix());
    // Viewport 0..1 becomes -1..1, so the middle (0.5, 0.5) maps to (0, 0). Depths -1 and 1 below
    // pick the near and far planes.
    Vec2 ndc = vp * 2.0f - 1.0f;
    Vec4 n = inv * Vec4(ndc, -1, 1);
    Vec4 f = inv * Vec4(ndc, 1, 1);
    Vec3 nearPoint = Vec3(n) / n.w, farPoint = Vec3(f) / f.w;
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return ViewportPointToRay({screen.x / float(std::max(pixelWidth(), 1)), screen.y / float(std::max(pixelHeight(), 1))});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    // Here w is the forward distance, so 0 means a point level with the camera, which has no
    // projection. Behind the camera z is negative, and callers must check it before using x and y.
    if (clip.w == 0) return {0, 0, view.z};
    Vec2 ndc = Vec2(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 vp = WorldToViewportPoint(world);
    return {vp.x * float(pixelWidth()), vp.y * float(pixelHeight()), vp.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    // On the ray from the camera's position through the point, at forward distance z.
    Ray r = ViewportPointToRay(Vec2(vp));
    const Transform* t = transform();
    Vec3 eye = t->position();
    Vec3 dir = glm::normalize(r.origin - eye);
    float along = glm::dot(dir, t->forward());
    if (along <= 0) return eye;
    // Dividing by the cosine turns forward distance into distance along the ray: for z = 10 and a
    // cosine of 0.5, the point lies 20 from the eye.
    return eye + dir * (vp.z / along);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(
        {screen.x / float(std::max(pixelWidth(), 1)), screen.y / float(std::max(pixelHeight(), 1)), screen.z});
}

}  // namespace vistel
