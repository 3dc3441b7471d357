/*
 * Listens to the shared pre-render event while enabled and gives this object's camera a texture
 * holding the AR camera image. BeforeDraw derives the size from the camera's pixels, remakes the
 * texture when that size changes, and has the provider redraw it when the texture is new or the
 * image version differs from the one last drawn.
 */
#include "platform/ar/ar_camera_background.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_provider.h"
#include "platform/ar/ar_session.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"

namespace vistel {

void ARCameraBackground::Fields(FieldVisitor& v) {
    v("resolutionScale", resolutionScale);
    v("maxResolution", maxResolution);
}

void ARCameraBackground::OnEnable() {
    m_subscription = Camera::onPreRender().Add([this](Camera& c) { BeforeDraw(c); });
    m_subscribed = true;
}

void ARCameraBackground::OnDisable() {
    if (m_subscribed) Camera::onPreRender().Remove(m_subscription);
    m_subscribed = false;
    // Cleared only if it is still this component's image, so a background set by someone else
    // survives.
    if (Camera* cam = GetComponent<Camera>(); cam && cam->backgroundTexture == m_image) cam->backgroundTexture.reset();
}

void ARCameraBackground::BeforeDraw(Camera& camera) {
    // The event is shared by cameras, so calls for other ones are ignored.
    if (&camera != GetComponent<Camera>()) return;
    ArProvider& provider = ArDevice::Provider();
    // m_image is kept here, so it can be used again once tracking returns.
    if (!ARSession::current() || provider.cameraTracking() == TrackingState::None) {
        camera.backgroundTexture.reset();
        return;
    }
    // The image keeps the camera's proportions, at a share of its resolution.
    float scale = std::clamp(resolutionScale, 0.05f, 1.0f);
    int w = std::max(1, int(std::lround(float(camera.pixelWidth()) * scale)));
    int h = std::max(1, int(std::lround(float(camera.pixelHeight()) * scale)));
    int longest = std::max(w, h);
    // A 1080 x 2400 camera at scale 0.5 gives 540 x 1200; with a limit of 960 that becomes 432 x
    // 960, the same proportions. A limit of zero or less means no cap.
    if (maxResolution > 0 && longest > maxResolution) {
        w = std::max(1, int(std::lround(float(w) * float(maxResolution) / float(longest))));
        h = std::max(1, int(std::lround(float(h) * float(maxResolution) / float(longest))));
    }
    bool remade = false;
    if (!m_image || m_image->width() != w || m_image->height() != h) {
        m_image = Texture2D::Create(w, h);
        remade = true;
    }
    // A new texture does not carry over the old picture, so it is drawn even when the version is
    // unchanged.
    if (remade || m_drawnVersion != provider.cameraImageVersion()) {
        ArCameraIntrinsics intrinsics{camera.fieldOfView, camera.aspect()};
        if (!provider.DrawCameraImage(intrinsics, *m_image)) {
            camera.backgroundTexture.reset();
            return;
        }
        m_image->Apply();
        m_drawnVersion = provider.cameraImageVersion();
    }
    camera.backgroundTexture = m_image;
}

}  // namespace vistel
