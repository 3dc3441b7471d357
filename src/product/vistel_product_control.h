#pragma once
// The controller at the root of every product scene: the chain of nodes that carries
// the product's placement, scale and rotation, the tuning of its motion, its features,
// and the media surfaces of its gallery. The application controller reaches the loaded
// product through Instance. Main thread only.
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
class RectTransform;
class Texture;
class Transform;
class VideoPlayer;
class VistelFeature;

class VistelProductControl : public Component {
    VISTEL_COMPONENT(VistelProductControl)
public:
    // ---- class-wide state (outlives the product scene)
    static Ref<VistelProductControl> s_instance;
    static Vec3 originalScale;
    static Quat originalRotation;
    static bool IsLandscape;

    static VistelProductControl* Instance() { return s_instance.get(); }
    static Vec3 OriginalScale() { return originalScale; }
    static Quat OriginalRotation() { return originalRotation; }

    // ---- scene values, in declaration order
    std::vector<Ref<VistelFeature>> productFeatures;
    Ref<Transform> attachRoot;
    Ref<Transform> positionRoot;
    float positionSpeed = 2.5f;
    Ref<Transform> scaleRoot;
    float initialScale = 0.5f;
    float minScale = 0.5f;
    float maxScale = 5;
    bool orbitInList = true;
    Ref<Transform> rotationGroup;
    Ref<Transform> rotationCenterGroup;
    Quat rotationCenterGroupDefault{1, 0, 0, 0};
    float speedFactor = 1;
    float speedBrakeFactor = 5;
    float speedZoomFactor = 3;
    bool useCylindricalMarkers = false;
    bool useSecondaryAnchors = false;
    // May be absent: the product then has no gallery video, and everything that would
    // steer it is skipped.
    Ref<VideoPlayer> player;
    std::shared_ptr<Texture> videoTexture;
    Ref<CanvasGroupFade> carouselFade;
    Ref<RectTransform> carouselParent;
    std::string legalKey;
    std::string lastVideoFilename;
    // The image slide on show; replaced (and so freed) by the next one.
    std::shared_ptr<Texture> tempSlideTexture;

    void Fields(FieldVisitor& v) override;

    // Asks the application controller for a mode (bound to controls in product scenes).
    void ShowMode(int32_t mode);
    void PrepareNextMode();
    void PrepareUnload();
    void ClearVideo();
    void SelectSlide(int32_t num);
    void OnScreenHidden(bool hidden);
    // Waits, one end of frame at a time, until every feature has prepared itself, then
    // hands the features to the application controller.
    Routine WaitForFeatures();

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    // The first run: the starting scale and the captured pose.
    void CapturePose();
    // ShowMode (number).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
