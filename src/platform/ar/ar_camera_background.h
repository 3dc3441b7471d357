#pragma once
// Shows the device's camera image behind everything the camera on the same object
// draws: just before that camera draws, the image is brought up to date (only when
// the camera pose, the projection, the room or the size changed) and becomes the
// camera's background picture. Without an image (AR not running) the camera's own
// clear colour shows. Drawing frames only; headless runs never make an image.
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/core/component.h"

namespace vistel {

class Camera;
class Texture2D;

class ARCameraBackground final : public Component {
    VISTEL_COMPONENT(ARCameraBackground)
public:
    void Fields(FieldVisitor& v) override;
    // The image's resolution as a share of the camera's target (a phone's camera
    // image is softer than its screen; a smaller image is also quicker to draw).
    float resolutionScale = 0.5f;
    // The camera image's longest side at most, in pixels.
    int32_t maxResolution = 960;

    // The picture shown now (none before the first drawn frame).
    const std::shared_ptr<Texture2D>& image() const { return m_image; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void BeforeDraw(Camera& camera);
    uint64_t m_subscription = 0;
    bool m_subscribed = false;
    std::shared_ptr<Texture2D> m_image;
    uint64_t m_drawnVersion = 0;
};

}  // namespace vistel
