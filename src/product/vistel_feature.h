#pragma once
// One mode of a product: the mode id and everything that changes when the mode is
// entered (overlays, offsets, turning rules, media gallery, spec lists, headline).
// Features are placed in the product scene and listed by its product controller;
// the application controller applies them (vistel_control.h). Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class CanvasGroupFade;
class CanvasGroupScale;
class RawImage;
class RectTransform;
class Sprite;
class Text;
class Texture2D;

// One spec list of a feature: the parent its rows are built under and the name of a
// spec collection of the configuration.
struct VistelSpecsParent {
    Ref<RectTransform> parent;
    std::string collection;
    void Fields(FieldVisitor& v);
};

class VistelFeature : public Component {
    VISTEL_COMPONENT(VistelFeature)
public:
    // Scene values, in declaration order.
    int32_t mode = 0;
    bool isFeature = false;
    std::string iconFilename;
    std::string headline;
    std::string headlineKey;
    bool rain = false;
    bool noUserRotation = false;
    bool noRotation = false;
    std::vector<Ref<CanvasGroupFade>> fades;
    std::vector<Ref<CanvasGroupScale>> scales;
    float delayedFadeDelay = 0;
    std::vector<Ref<CanvasGroupFade>> delayedFades;
    std::vector<Ref<CanvasGroupScale>> delayedScales;
    Vec3 rootOffset{0, 0, 0};
    Vec3 rootEuler{0, 0, 0};
    bool useFeatureLandscapeEuler = false;
    Vec3 featureLandscapeEuler{0, 0, 0};
    Ref<RawImage> mediaGalleryRawImage;
    Ref<RawImage> mediaGalleryRawImageLandscape;
    Ref<Text> mediaGalleryTextDisplay;
    std::string mediaGallery;
    bool forceGalleryRewind = true;
    bool disableCatalogTextUpdate = false;
    bool showFront = false;
    float targetAngle = 180;
    float targetAngleTolerance = 40;
    bool showDots = true;
    bool autoPlay = false;
    bool forceLandscapeTexture = false;
    std::string defaultMediaBody;
    std::string defaultMediaBodyKey;
    std::vector<VistelSpecsParent> specParents;
    // Owned: the loaded icon and its sprite; set when preparation has ended.
    std::shared_ptr<Texture2D> tex;
    std::shared_ptr<Sprite> icon;
    bool ready = false;

    void Fields(FieldVisitor& v) override;

    bool Ready() const { return ready; }
    const std::shared_ptr<Sprite>& Icon() const { return icon; }

    // The preparation routine, started when the feature first runs.
    Routine PrepareFeature();

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Steps 4 to 10 of the preparation: the icon into the cache and loaded.
    Routine PrepareIcon();
    void ReleaseIcon(const char* event);
};

}  // namespace vistel
