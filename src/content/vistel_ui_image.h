#pragma once
// A picture of the asset list in a UI image: waits for the configuration, makes sure
// the file is in the cache (downloading it on demand once the start-up downloads are
// done), loads it from the local file, keeps the image transparent until it has
// arrived, fits the image's height to the picture's aspect ratio, and releases the
// texture again when disabled or destroyed. Callers set `filename` and call Apply().
// Main thread only.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Image;
class RawImage;
class Sprite;
class Texture2D;

class VistelUIImage : public Component {
    VISTEL_COMPONENT(VistelUIImage)
public:
    Ref<Image> image;
    Ref<RawImage> rawImage;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Texture2D> tex;
    std::string filename;
    bool hideWithAlpha = true;
    float originalAlpha = 1;
    bool resizeAfterLoad = true;
    Vec2 layoutSize{0, 0};
    bool ready = false;
    bool clearOnDisable = false;
    bool clearOnDestroy = true;
    // Called after every load attempt, successful or not.
    Event<> OnImageReady;

    void Fields(FieldVisitor& v) override;

    bool Ready() const { return ready; }

    void Apply();
    Routine ApplyAfterConfig();
    Routine LoadFile(std::string url);
    void ClearMemory();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Apply, ClearMemory (stored calls).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void SetTargetAlpha(float alpha);
};

}  // namespace vistel
