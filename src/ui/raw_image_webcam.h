#pragma once
// Shows the device's camera in a raw image (a mirror for the user, say): when it first
// runs it picks the last camera facing the user (the first camera when none does) and
// the last of its listed picture sizes narrower than `maxWidth` (its first size when
// none is), gives its own object that picture's proportions as its horizontal scale,
// and plays the camera into `img` (and its material) at `fps` pictures a second.
// Without a camera it logs a warning and shows nothing. Main thread only.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class RawImage;
class WebCamTexture;

class RawImageWebcam : public Component {
    VISTEL_COMPONENT(RawImageWebcam)
public:
    RawImageWebcam();
    ~RawImageWebcam() override;

    Ref<RawImage> img;
    int32_t maxWidth = 512;
    int32_t fps = 12;

    void Fields(FieldVisitor& v) override;
    // The playing camera, none before the first run or without a camera.
    WebCamTexture* webcam() const { return m_webcam.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::unique_ptr<WebCamTexture> m_webcam;
};

}  // namespace vistel
