/*
 * Prepares one feature when its scene starts and releases its icon when it is disabled or
 * destroyed. Start launches PrepareFeature, which clears placeholder rows, waits for the
 * configuration, runs PrepareIcon as a nested routine and then raises ready. PrepareIcon takes the
 * icon file from the cache, downloading it first if needed, and turns it into a texture and a
 * sprite. Each of its exits returns to PrepareFeature, so a missing or failed icon leaves Icon()
 * empty but still lets the product controller, which polls Ready(), go on.
 */
#include "product/vistel_feature.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/net/web_request.h"
#include "platform/scene/resources.h"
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

// Visits the scene values in declaration order; tex, icon and ready are run-time state and stay
// out.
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
    // Must come before StartCoroutine: with the configuration ready and no icon filename, the
    // routine can finish without waiting, and a later reset would wipe out its result.
    ready = false;
    StartCoroutine(PrepareFeature());
}

void VistelFeature::OnDisable() { ReleaseIcon("disabled"); }

void VistelFeature::OnDestroy() { ReleaseIcon("destroyed"); }

// The sprite is built on the texture, so it goes first. A second call, as on disable followed by
// destroy, finds both pointers empty and changes nothing. ready keeps its value, so Ready() may be
// true while Icon() is null.
void VistelFeature::ReleaseIcon(const char* event) {
    icon.reset();
    tex.reset();
    Log::Info("VistelFeature {0} {1}", name(), event);
}

Routine VistelFeature::PrepareFeature() {
    // 1. The scene's placeholder rows.
    for (auto& specs : specParents)
        if (RectTransform* parent = specs.parent.get()) DestroyChildren(parent->gameObject());
    // 2.
    while (!VistelAssetLoader::ConfigReady()) co_await WaitForEndOfFrame();
    // 3.
    if (!iconFilename.empty()) co_await StartCoroutine(PrepareIcon());
    // 11.
    ready = true;
    Log::Info("VistelFeature {0} ready", name());
}

Routine VistelFeature::PrepareIcon() {
    // 4.
    Log::Info("VistelFeature {0} caching {1}", name(), iconFilename);
    // 5.
    const std::shared_ptr<VistelDataList> assets = VistelAssetLoader::Assets;
    // The local shared pointers keep the list and the file alive across the waits below. A null
    // list ends the same way as an unknown filename: an error and no icon.
    std::shared_ptr<VistelDataFile> file = assets ? assets->GetDataFile(iconFilename) : nullptr;
    if (!file) {
        Log::Error("VistelFeature not found : " + iconFilename);
        co_return;
    }
    // 6.–8.
    file->CheckCache();
    if (!file->IsCached) {
        while (VistelAssetLoader::Loading()) co_await WaitForEndOfFrame();
        // The file may have been queued or begun loading during the wait above; then this routine
        // joins that download instead of starting a second one.
        if (!file->IsWaiting && !file->IsLoading) file->Download(false, VistelPasswordModal::Credentials());
        Log::Info("VistelFeature {0} download {1} START", name(), iconFilename);
        while (file->IsWaiting || file->IsLoading) co_await WaitForEndOfFrame();
        Log::Info("VistelFeature {0} download {1} DONE", name(), iconFilename);
        file->SavePendingPrefs();
    }
    // 9. A download that ended without the file gives the feature no icon: the product
    // waits for every feature, so waiting on here would keep it from ever starting.
    if (!file->IsCached) {
        Log::Error("VistelFeature {0} download {1} failed : {2}", name(), iconFilename,
                   file->ErrorText().value_or("not in the cache"));
        co_return;
    }
    Log::Info("VistelFeature {0} loading {1}", name(), iconFilename);
    // The cached copy is read through the same request type as a remote picture, by way of a file
    // URL.
    auto request = WebRequest::GetTexture("file://" + file->LocalFilename(), /*readable=*/false);
    co_await request;
    // 10.
    if (request->success()) {
        // Drop the old sprite before its texture is replaced.
        icon.reset();
        tex = request->texture();
        icon = Sprite::Create(tex, Vec2{0, 0}, 1);
        Log::Info("VistelFeature {0} load done {1}", name(), iconFilename);
    } else {
        Log::Error("VistelFeature {0} load {1} error {2}", name(), iconFilename, request->error());
    }
    // Success and failure both come through here; on success tex already shares ownership of the
    // texture by now.
    request->Dispose();
    Resources::UnloadUnusedAssets();
}

}  // namespace vistel
