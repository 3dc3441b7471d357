#include "content/vistel_ui_image.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/net/web_request.h"
#include "platform/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void VistelUIImage::Fields(FieldVisitor& v) {
    v("filename", filename);
    v("hideWithAlpha", hideWithAlpha);
    v("resizeAfterLoad", resizeAfterLoad);
    v("clearOnDisable", clearOnDisable);
    v("clearOnDestroy", clearOnDestroy);
}

void VistelUIImage::Awake() {
    image = GetComponent<Image>();
    rawImage = GetComponent<RawImage>();
    if (image) originalAlpha = image->color.a;
    else if (rawImage) originalAlpha = rawImage->color.a;
}

void VistelUIImage::OnEnable() {
    if (!filename.empty() && !ready) Apply();
}

void VistelUIImage::OnDisable() {
    if (!clearOnDisable) return;
    ClearMemory();
    // The picture is gone with its texture: being enabled again loads it again.
    ready = false;
}

void VistelUIImage::OnDestroy() {
    if (clearOnDestroy) ClearMemory();
}

void VistelUIImage::Apply() {
    StopAllCoroutines();
    // A switched-off object cannot run the load; it runs when the object is switched
    // on (OnEnable), which it does only for an image that is not ready.
    if (!gameObject()->activeInHierarchy()) {
        ready = false;
        return;
    }
    StartCoroutine(ApplyAfterConfig());
}

void VistelUIImage::SetTargetAlpha(float alpha) {
    if (Image* i = image.get()) i->color.a = alpha;
    else if (RawImage* r = rawImage.get()) r->color.a = alpha;
}

Routine VistelUIImage::ApplyAfterConfig() {
    if (!filename.empty() && hideWithAlpha) SetTargetAlpha(0);
    while (!VistelAssetLoader::ConfigReady()) co_await WaitForEndOfFrame();
    if (filename.empty()) co_return;

    const auto& assets = VistelAssetLoader::Assets;
    std::shared_ptr<VistelDataFile> file = assets ? assets->GetDataFile(filename) : nullptr;
    if (!file) {
        Log::Error("VistelUIImage not found : " + filename);
        co_return;
    }

    while (VistelAssetLoader::Loading()) co_await WaitForEndOfFrame();
    file->CheckCache();
    if (!file->IsCached) {
        // The start-up downloads go first; a short pause lets a burst of them settle.
        // (A do-while, as clang 14's coroutine splitting crashes on the nested while.)
        while (VistelAssetLoader::Loading()) {
            do co_await WaitForEndOfFrame();
            while (VistelAssetLoader::Loading());
            co_await WaitForSeconds{0.25};
        }
        if (!file->IsWaiting && !file->IsLoading) {
            file->Download(false, VistelPasswordModal::Credentials());
            Log::Info("VistelUIImage {0} download {1} START", gameObject()->name(), filename);
        }
        while (file->IsWaiting || file->IsLoading) co_await WaitForEndOfFrame();
        Log::Info("VistelUIImage {0} download {1} DONE", gameObject()->name(), filename);
        // The stamps of a fresh copy are saved here, on the main thread, so that the
        // next start finds the picture current instead of fetching it again.
        file->SavePendingPrefs();
    }

    // A download that failed for good keeps waiting here until the object is switched
    // off or Apply is called again.
    while (!file->IsCached) co_await WaitForEndOfFrame();
    co_await LoadFile("file://" + file->LocalFilename());
}

Routine VistelUIImage::LoadFile(std::string url) {
    ClearMemory();
    auto request = WebRequest::GetTexture(url, /*readable=*/false);
    co_await request;

    std::shared_ptr<Texture2D> loaded = request->success() ? request->texture() : nullptr;
    if (loaded && (image || rawImage)) {
        RectTransform* rect = image ? image->rectTransform() : rawImage->rectTransform();
        tex = loaded;
        if (Image* i = image.get()) {
            sprite = Sprite::Create(tex, Vec2{0, 0}, 1000);
            i->sprite = sprite;
        } else {
            rawImage->texture = tex;
        }
        if (resizeAfterLoad && rect && tex->width() > 0) {
            const float w = rect->rect().width;
            layoutSize = Vec2{w, w * float(tex->height()) / float(tex->width())};
            rect->SetSizeWithCurrentAnchors(Axis::Horizontal, layoutSize.x);
            rect->SetSizeWithCurrentAnchors(Axis::Vertical, layoutSize.y);
        }
        if (hideWithAlpha) SetTargetAlpha(originalAlpha);
    } else if (!loaded) {
        Log::Error("VistelUIImage {0} load {1} error {2}", gameObject()->name(), filename, request->error());
    }

    Canvas::ForceUpdateCanvases();
    request->Dispose();
    ready = true;
    OnImageReady.Invoke();
}

void VistelUIImage::ClearMemory() {
    // Dropping the references frees the texture (and a renderer's copy of it) with its
    // last holder; the image must let go of the sprite too, or it would keep it alive.
    if (Image* i = image.get(); i && sprite && i->sprite == sprite) i->sprite.reset();
    sprite.reset();
    tex.reset();
    if (RawImage* r = rawImage.get()) r->texture.reset();
    Resources::UnloadUnusedAssets();
    Log::Info("VistelUIImage {0} ClearMemory", gameObject()->name());
}

bool VistelUIImage::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "Apply") Apply();
    else if (name == "ClearMemory") ClearMemory();
    else return false;
    return true;
}

}  // namespace vistel
