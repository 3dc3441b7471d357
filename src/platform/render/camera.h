#pragma once
// Cameras: a perspective view from the object's position along its forward axis
// (+z; +x right, +y up on screen). Screen points are pixels from the lower left
// corner of the camera's target; viewport points are the same in 0..1.
//
// Before drawing, a camera clears its target to `backgroundColor` (SolidColor),
// keeps the colours and clears only depth (Depth), or clears nothing (Nothing).
// With a `backgroundTexture` (the simulated camera image of an AR session) the
// picture is drawn behind everything instead of the colour, filling the view
// without distortion (cropped to the view's proportions).
//
// The main camera is the first enabled camera, on an object active in the
// hierarchy, that is marked `mainCamera`; none when there is none. Main thread only.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/render/ray.h"

namespace vistel {

class Texture;

class Camera final : public Component {
    VISTEL_COMPONENT(Camera)
public:
    enum class ClearFlags : int32_t { SolidColor, Depth, Nothing };

    void Fields(FieldVisitor& v) override;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    std::shared_ptr<Texture> backgroundTexture;
    // Cameras draw in increasing depth; later ones draw over earlier ones.
    float depth = 0;
    // May be the main camera (the tag of the scene's viewing camera).
    bool mainCamera = true;
    // Asks for a depth-and-normals image for effects; drawing ignores it.
    bool depthNormals = false;

    static Camera* main();
    // Enabled cameras on active objects, sorted by depth (enable order among equals).
    static std::vector<Camera*> allCameras();
    // Runs for each camera just before it draws (a renderer's frame only).
    static Event<Camera&>& onPreRender();
    static void ResetStatics();

    // The size of the target the camera draws into: the screen, unless a renderer
    // is drawing this camera into a target of another size right now.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // Set by a renderer for the duration of one draw; 0 × 0 returns to the screen.
    void SetTargetSize(int width, int height);

    Mat4 worldToCameraMatrix() const;
    // Maps camera space (+z ahead) to clip space with depth −1 (near) .. 1 (far).
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // A ray from the near plane through the screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;
    // x, y in pixels; z = distance in front of the camera along its forward axis.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // The point at distance z (along the forward axis) under the screen point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_targetWidth = 0, m_targetHeight = 0;
};

}  // namespace vistel
