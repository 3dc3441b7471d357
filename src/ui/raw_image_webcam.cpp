/*
 * Opens a camera and shows its picture in a raw image. Start does all the work in one pass: it
 * picks the device, then the size, scales the object, creates the camera texture, hands it to the
 * image and only then plays it. With no device or no listed size it returns early and m_webcam
 * stays null.
 */
#include "ui/raw_image_webcam.h"

#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/media/webcam.h"
#include "platform/render/material.h"
#include "platform/ui/raw_image.h"

namespace vistel {

// Defined here, where WebCamTexture is a complete type, as the header only declares it and
// unique_ptr must be able to delete it.
RawImageWebcam::RawImageWebcam() = default;
RawImageWebcam::~RawImageWebcam() = default;

void RawImageWebcam::Fields(FieldVisitor& v) {
    v("img", img);
    v("maxWidth", maxWidth);
    v("fps", fps);
}

void RawImageWebcam::Start() {
    const std::vector<WebCamDevice> devices = WebCamTexture::devices();
    if (devices.empty()) {
        Log::Warning("RawImageWebcam: the device has no camera");
        return;
    }
    const WebCamDevice* device = &devices.front();
    for (const WebCamDevice& d : devices)
        if (d.isFrontFacing) device = &d;
    if (device->availableResolutions.empty()) {
        Log::Warning("RawImageWebcam: {0} lists no picture size", device->name);
        return;
    }
    WebCamResolution res = device->availableResolutions.front();
    // The last match in list order wins, not the widest: 320, 480, 352 with a limit of 512 gives
    // 352.
    for (const WebCamResolution& r : device->availableResolutions)
        if (r.width < maxWidth) res = r;
    Log::Info("RawImageWebcam using {0} : {1}x{2}", device->name, res.width, res.height);
    // A 320 × 240 picture gives a horizontal scale of 1.33; the max keeps a height of 0 from
    // dividing by zero.
    transform()->SetLocalScale({float(res.width) / float(std::max(res.height, 1)), 1, 1});

    m_webcam = std::make_unique<WebCamTexture>(device->name, res.width, res.height, fps);
    if (img) {
        img->texture = m_webcam->texture();
        if (auto m = std::dynamic_pointer_cast<Material>(img->material)) m->SetMainTexture(m_webcam->texture());
    }
    m_webcam->Play();
}

void RawImageWebcam::OnDestroy() { m_webcam.reset(); }

}  // namespace vistel
