#include "product/vistel_feature.h"

#include "platform/core/fields.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_scale.h"

namespace vistel {

void VistelSpecsParent::Fields(FieldVisitor& v) {
    v("parent", parent);
    v("collection", collection);
}

void VistelFeature::Fields(FieldVisitor& v) {
    v("mode", mode);
    v("isFeature", isFeature);
    v("iconFilename", iconFilename);
    v("headline", headline);
    v("headlineKey", headlineKey);
    v("rain", rain);
    v("noUserRotation", noUserRotation);
    v("noRotation", noRotation);
    v("fades", fades);
    v("scales", scales);
    v("delayedFadeDelay", delayedFadeDelay);
    v("delayedFades", delayedFades);
    v("delayedScales", delayedScales);
    v("rootOffset", rootOffset);
    v("rootEuler", rootEuler);
    v("useFeatureLandscapeEuler", useFeatureLandscapeEuler);
    v("featureLandscapeEuler", featureLandscapeEuler);
    v("mediaGalleryRawImage", mediaGalleryRawImage);
    v("mediaGalleryRawImageLandscape", mediaGalleryRawImageLandscape);
    v("mediaGalleryTextDisplay", mediaGalleryTextDisplay);
    v("mediaGallery", mediaGallery);
    v("forceGalleryRewind", forceGalleryRewind);
    v("disableCatalogTextUpdate", disableCatalogTextUpdate);
    v("showFront", showFront);
    v("targetAngle", targetAngle);
    v("targetAngleTolerance", targetAngleTolerance);
    v("showDots", showDots);
    v("autoPlay", autoPlay);
    v("forceLandscapeTexture", forceLandscapeTexture);
    v("defaultMediaBody", defaultMediaBody);
    v("defaultMediaBodyKey", defaultMediaBodyKey);
    v("specParents", specParents);
}

void VistelFeature::Start() {
    ready = false;
    StartCoroutine(PrepareFeature());
}

Routine VistelFeature::PrepareFeature() {
    // The icon is fetched and loaded by the product presentation, which is not part of
    // this build yet: the feature stays unprepared.
    Log::Warning("VistelFeature {0}: icon preparation is not there yet", name());
    co_return;
}

}  // namespace vistel
