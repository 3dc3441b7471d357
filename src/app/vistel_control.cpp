// The application controller: class-wide state, creation, the start-up routine, the
// per-frame loop with its find and scan hints, and the drops fade.
#include "app/vistel_control.h"

#include <algorithm>

#include "app/vistel_modal.h"
#include "ar/ar_tracked_follow.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_text.h"
#include "menu/ui_grid_control.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "product/vistel_feature.h"
#include "product/vistel_multi_device_experience_control.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_scale.h"

namespace vistel {

Ref<VistelControl> VistelControl::s_instance;
int32_t VistelControl::mode = ModeNone;
bool VistelControl::s_markerFound = false;
bool VistelControl::s_enableScaleRotate = false;
bool VistelControl::HideUI = true;
float VistelControl::dropsFade = 0;
Ref<VistelFeature> VistelControl::currentFeature;
bool VistelControl::stateValid = false;
int32_t VistelControl::CameraGalleryNum = -1;
int32_t VistelControl::CameraGalleryNumRaw = -1;
bool VistelControl::canShowList = false;
bool VistelControl::willLoadScene = false;
bool VistelControl::didLoadScene = false;
bool VistelControl::didInitProduct = false;
bool VistelControl::didInitFeatures = false;
bool VistelControl::UseGroundPlane = true;
bool VistelControl::isCameraInstanceAR = false;
bool VistelControl::roomScanIntro = true;
std::map<std::string, Ref<UIGridPanel>> VistelControl::ProductButtons;
// The pair starts with the minimum above the maximum, 1 over 0, so it is no valid range until
// radii have been written.
float VistelControl::MinRadius = 1;
float VistelControl::MaxRadius = 0;
bool VistelControl::LoadedSceneIsProduct = false;
bool VistelControl::wasPaused = false;
bool VistelControl::launchLinkHandled = false;

// Gives every class-wide variable the value of its definition above. A new static needs a line in
// both places, or its old value survives the reset. Only variables are touched: no routine is
// stopped and no handler is removed.
void VistelControl::ResetStatics() {
    s_instance.reset();
    mode = ModeNone;
    s_markerFound = false;
    s_enableScaleRotate = false;
    HideUI = true;
    dropsFade = 0;
    currentFeature.reset();
    stateValid = false;
    CameraGalleryNum = -1;
    CameraGalleryNumRaw = -1;
    canShowList = false;
    willLoadScene = false;
    didLoadScene = false;
    didInitProduct = false;
    didInitFeatures = false;
    UseGroundPlane = true;
    isCameraInstanceAR = false;
    roomScanIntro = true;
    ProductButtons.clear();
    MinRadius = 1;
    MaxRadius = 0;
    LoadedSceneIsProduct = false;
    wasPaused = false;
    launchLinkHandled = false;
}

// Only scene values are visited. Working state such as listReady, uiButtons or sceneFeatures is
// left out and has to be built at run time.
void VistelControl::Fields(FieldVisitor& v) {
    v("findFades", findFades);
    v("scanFades", scanFades);
    v("gridCanvas", gridCanvas);
    v("gridGroup", gridGroup);
    v("gridControl", gridControl);
    v("promoFade", promoFade);
    v("compareCanvas", compareCanvas);
    v("compareScroll", compareScroll);
    v("compareColumnParent", compareColumnParent);
    v("compareColumnTemplates", compareColumnTemplates);
    v("compareColumnImageTemplate", compareColumnImageTemplate);
    v("compareTemplateImageTemplates", compareTemplateImageTemplates);
    v("compareTemplateTextTemplatesOne", compareTemplateTextTemplatesOne);
    v("compareTemplateTextTemplatesTwo", compareTemplateTextTemplatesTwo);
    v("compareTemplateTextTemplatesThree", compareTemplateTextTemplatesThree);
    v("twoDeeCanvas", twoDeeCanvas);
    v("twoDeeScroll", twoDeeScroll);
    v("twoDeeColumnParent", twoDeeColumnParent);
    v("twoDeeColumnTemplates", twoDeeColumnTemplates);
    v("twoDeeColumnImageTemplate", twoDeeColumnImageTemplate);
    v("twoDeeTemplateImageTemplates", twoDeeTemplateImageTemplates);
    v("twoDeeTemplateTextTemplatesOne", twoDeeTemplateTextTemplatesOne);
    v("twoDeeTemplateTextTemplatesTwo", twoDeeTemplateTextTemplatesTwo);
    v("twoDeeTemplateTextTemplatesThree", twoDeeTemplateTextTemplatesThree);
    v("promoPanelCanvas", promoPanelCanvas);
    v("promoPanelParent", promoPanelParent);
    v("promoPanelTemplates", promoPanelTemplates);
    v("promoPanelGroup", promoPanelGroup);
    v("legalCanvas", legalCanvas);
    v("legalText", legalText);
    v("legalButtonFades", legalButtonFades);
    v("uiButtonRoots", uiButtonRoots);
    v("uiButtonTemplate", uiButtonTemplate);
    v("uiExtraButtonTemplates", uiExtraButtonTemplates);
    v("uiLegalButtonTemplate", uiLegalButtonTemplate);
    v("btnSpriteOutline", btnSpriteOutline);
    v("btnSpriteDot", btnSpriteDot);
    v("buttonColorSelected", buttonColorSelected);
    v("dropFadeCurve", dropFadeCurve);
    v("backFades", backFades);
    v("backListFades", backListFades);
    v("headlines", headlines);
    v("fadeInDelay", fadeInDelay);
    v("landscapeEuler", landscapeEuler);
    v("dotTemplate", dotTemplate);
    v("emptyDot", emptyDot);
    v("fullDot", fullDot);
    v("targetAngle", targetAngle);
    v("targetAngleTolerance", targetAngleTolerance);
    v("specTemplates", specTemplates);
    v("groundPlaneResetFades", groundPlaneResetFades);
    v("arTrackedFollow", arTrackedFollow);
    v("attachRoot", attachRoot);
    v("cameraTemplateAR", cameraTemplateAR);
    v("cameraTemplateDefault", cameraTemplateDefault);
    v("roomScanIntroDelay", roomScanIntroDelay);
    v("roomLoaderTemplate", roomLoaderTemplate);
}

// A screen counts as visible by its canvas's enabled flag, not by its object's active state,
// because StartUp leaves all these objects active. A canvas that is not set counts as hidden.
bool VistelControl::IsCompareVisible() const { return compareCanvas && compareCanvas->enabled(); }
bool VistelControl::IsLegalVisible() const { return legalCanvas && legalCanvas->enabled(); }

// The grid canvas is not tested, since it is what these screens cover. The language screen has no
// canvas here and is known by langVisible alone.
bool VistelControl::IsOverlayVisible() const {
    for (const Canvas* c : {promoPanelCanvas.get(), compareCanvas.get(), twoDeeCanvas.get()})
        if (c && c->enabled()) return true;
    return IsLegalVisible() || IsLangVisible();
}

// ---- class-wide properties

namespace {

// The product back at its initial scale and rotation.
void RestorePose(VistelProductControl& product) {
    // Each part is optional and restored on its own. The callers pass a multi-device experience
    // here as well, as a VistelProductControl.
    if (product.scaleRoot) product.scaleRoot->SetLocalScale(VistelProductControl::OriginalScale());
    if (product.rotationGroup) product.rotationGroup->SetRotation(VistelProductControl::OriginalRotation());
}

}  // namespace

VistelFeature* VistelControl::CurrentFeature() { return currentFeature.get(); }

void VistelControl::SetMarkerFound(bool value) {
    // Without this return, each repeated report of the same state would undo the user's scaling
    // and turning. A real change restores the pose both when the marker is found and when it is
    // lost, whatever s_enableScaleRotate says.
    if (value == s_markerFound) return;
    s_markerFound = value;
    if (auto* product = VistelProductControl::Instance()) RestorePose(*product);
    if (auto* experience = VistelMultiDeviceExperienceControl::Instance()) RestorePose(*experience);
}

void VistelControl::SetEnableScaleRotate(bool value) {
    // Stored before the reset, because ResetTransform skips the product while the flag is still
    // true. There is no test for a change: every call with false restores the pose again.
    s_enableScaleRotate = value;
    if (!value) ResetTransform();
}

void VistelControl::ResetTransform() {
    auto* product = VistelProductControl::Instance();
    if (product && !s_enableScaleRotate) RestorePose(*product);
    // An experience is restored whatever the permission says.
    if (auto* experience = VistelMultiDeviceExperienceControl::Instance()) RestorePose(*experience);
}

// ---- creation and start-up

void VistelControl::Awake() {
    if (!s_instance) {
        s_instance = this;
        Log::Info("VistelControl Awake : {0}", VistelAssetLoader::LoadedProduct);
    } else {
        // The second instance stays passive: no deep links, no start-up, no frame work.
        m_isSecondInstance = true;
        Log::Error("VistelControl Awake on second instance. Unload Main fully before instantiating control.");
        return;
    }
    SubscribeDeepLinks();
}

void VistelControl::Start() {
    if (!m_isSecondInstance) StartCoroutine(StartUp());
}

void VistelControl::OnDestroy() {
    // A passive instance must leave here: it subscribed to nothing, and clearing willLoadScene
    // below would cut into a load that the first controller is still running.
    if (m_isSecondInstance) return;
    UnsubscribeDeepLinks();
    // The handler holds a plain pointer to this controller, so it has to go before the object
    // does. Zero means none was added, as when the controller is destroyed while StartUp still
    // waits for the configuration.
    if (m_languageHandler) VistelLanguage::OnLanguageChanged.Remove(m_languageHandler);
    // A load that was under way ends with this controller (its routine goes with it, as
    // when low memory tears the main scene down mid-load): the next controller must not
    // find a load running that nothing will ever finish.
    willLoadScene = false;
    if (s_instance.get() == this) s_instance.reset();
}

Routine VistelControl::StartUp() {
    // 1. A camera rig: the AR rig again when the main scene was re-created after an AR restart.
    if (isCameraInstanceAR) BuildARCamera();
    else BuildDefaultCamera();
    // 2. The drops fade starts hidden.
    fadeDropsRoutine = StartCoroutine(DoDropsFade(0, 0));
    // 3. The overlay canvases' objects on, their canvases off until they are shown.
    for (Canvas* c : {legalCanvas.get(), compareCanvas.get(), twoDeeCanvas.get(), promoPanelCanvas.get(),
                      gridCanvas.get()}) {
        // Switched off in a loop of its own before the next loop activates the objects; the other
        // way round, screens could be active with their canvases still on.
        if (c) c->SetEnabled(false);
    }
    for (Canvas* c : {legalCanvas.get(), compareCanvas.get(), twoDeeCanvas.get(), promoPanelCanvas.get(),
                      gridCanvas.get()}) {
        if (c) c->gameObject()->SetActive(true);
    }
    // 4. The buttons' default colour, from their template.
    if (uiButtonTemplate) buttonColorDefault = uiButtonTemplate->colors.normalColor;
    // 5. Scene leftovers.
    if (promoPanelParent) DestroyChildren(promoPanelParent->gameObject());
    for (auto& root : uiButtonRoots)
        if (root) DestroyChildren(root->gameObject());
    // 6. The legal and floor-reset buttons hidden.
    for (auto& f : legalButtonFades)
        if (f) f->Hide();
    for (auto& f : groundPlaneResetFades)
        if (f) f->Hide();
    // 7. The scenes built into the application, the main scene (index 0) left out.
    scenesInBuild.clear();
    for (int i = 1; i < SceneManager::sceneCountInBuildSettings(); ++i) {
        // Reduces a path to the bare scene name: "Scenes/v1.2/Lamp.unity" becomes "Lamp.unity",
        // then "Lamp". The folders go first, so that a dot in a folder name cannot be taken for
        // the start of the extension. Only the last extension is cut.
        std::string path = SceneManager::GetScenePathByBuildIndex(i);
        if (auto slash = path.rfind('/'); slash != std::string::npos) path.erase(0, slash + 1);
        if (auto dot = path.rfind('.'); dot != std::string::npos) path.erase(dot);
        scenesInBuild.push_back(std::move(path));
    }
    // 8. Ignored: no product is loaded yet.
    SetModeNone();
    // 9. Wait for the loader and a ready configuration.
    co_await WaitForEndOfFrame();
    while (VistelAssetLoader::Loading()) co_await WaitForEndOfFrame();
    while (!VistelAssetLoader::ConfigReady()) co_await WaitForEndOfFrame();
    // 10. The grid hand-off.
    const std::string& loaded = VistelAssetLoader::LoadedProduct;
    listVisible = loaded.empty();
    BuildGrid();
    // Added after the first build, so a language change cannot ask for a rebuild of a grid that
    // was never built. The test for zero keeps it to one handler for each controller.
    if (!m_languageHandler) m_languageHandler = VistelLanguage::OnLanguageChanged.Add([this] { RebuildGrid(); });
    // 11. The start promotion.
    if (VistelAssetLoader::LoadedProduct.empty()) {
        const auto& config = VistelAssetLoader::Config();
        // A promotion asked for by a link wins over the configured one. Both the flag and a name
        // are needed; a flag with an empty name falls through to the configuration.
        if (deepLinkLoadPromoWasActive && !deepLinkPromoPanelName.empty()) {
            ShowPromoPanels(deepLinkPromoPanelName);
        } else if (config && !config->startPromoPanel.empty()) {
            ShowPromoPanels(config->startPromoPanel);
        } else {
            co_return;
        }
        // Reached only when a promotion was opened, and after it, so that the loader's screen does
        // not give way to the bare list first.
        if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
        co_return;
    }
    // 12. The product that was open before the main scene was re-created.
    const std::string product = VistelAssetLoader::LoadedProduct;
    Log::Info("Vistel start load LoadedProduct : {0}", product);
    // The name is a copy, so it stays the same across this wait whatever happens to LoadedProduct.
    // LoadedSceneIsProduct is class-wide and therefore still tells what kind of scene the previous
    // controller had open.
    co_await StartCoroutine(LoadSceneAsync(product, LoadedSceneIsProduct));
    Log::Info("Vistel start load LoadedProduct done : {0}", product);
    // A promotion link that came before the grid was built (while the main scene was
    // rebuilt): shown over the product, as one that comes while it is open.
    if (deepLinkLoadPromoWasActive && !deepLinkPromoPanelName.empty()) ShowPromoPanels(deepLinkPromoPanelName);
    // Comes last, so the loader's screen covers the load and the opening of a promotion.
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
}

// ---- per-frame loop

void VistelControl::Update() {
    if (m_isSecondInstance) return;
    // The hints wait until a product is initialised, whereas the motion step needs only a product
    // object and a main camera.
    if (didInitProduct) UpdateHints();
    if (VistelProductControl::Instance() && Camera::main()) ProductMotionStep(Time::deltaTime());
}

// Runs each frame but starts fades only on a change: findHidden remembers the marker state handled
// last. While the room-scan intro runs, the find hints are left alone.
void VistelControl::UpdateHints() {
    if (roomScanIntro) {
        // Held at false during the intro, so a marker found meanwhile still counts as a change in
        // the first frame after it.
        findHidden = false;
        // With the default delay of 4.5 and an intro begun at time 10, this holds in the first
        // frame after 14.5. The find hints are first looked at in the frame after that, as they
        // sit in the other branch.
        if (Time::time() - roomScanIntroTime > roomScanIntroDelay) {
            roomScanIntro = false;
            ToggleRoomScan(false);
            Log::Info("Room scan intro done");
        }
    } else if (s_markerFound != findHidden || !didInitFeatures) {
        findHidden = s_markerFound;
        // Makes the branch run once for a new product even if the marker state equals findHidden;
        // otherwise a product that starts without a marker would never get its first hints.
        didInitFeatures = true;
        // On the floor the find hints go in either state, and the scan hints go once the content
        // is placed. With a marker the find hints follow the state: out when found, in when lost.
        if (UseGroundPlane) {
            for (auto& f : findFades)
                if (f) f->FadeOut();
            if (findHidden) ToggleRoomScan(false);
        } else {
            for (auto& f : findFades) {
                if (!f) continue;
                if (findHidden) f->FadeOut();
                else f->FadeIn();
            }
        }
    }
    if (findHidden || isCameraInstanceAR) {
        // Repeated each frame, so buttons added after the marker was found are enabled too.
        // Nothing here disables them again when the marker is lost.
        for (auto& b : uiButtons)
            if (b) b->interactable = true;
        Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    } else {
        // Outside AR and without a found marker the device may go to sleep as its settings say;
        // this includes the intro when the default rig is in use.
        Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
    }
}

// ---- drops fade

Routine VistelControl::DoDropsFade(float fade, float duration) {
    // Starts from the present value, so a fade that replaces another one halfway does not jump.
    const float start = dropsFade;
    const double startTime = Time::time();
    // A duration of zero or less sets the value before the first wait, and it also keeps the
    // division below from dividing by zero.
    if (duration <= 0) {
        dropsFade = fade;
        co_await WaitForEndOfFrame();
        co_return;
    }
    for (;;) {
        const double elapsed = Time::time() - startTime;
        if (elapsed >= duration) break;
        // Going from 0.2 to 1, a curve value of 0.5 gives 0.2 + 0.8 * 0.5 = 0.6. The curve gets
        // the elapsed share of the duration, which stays below 1 here.
        dropsFade = start + (fade - start) * dropFadeCurve.Evaluate(static_cast<float>(elapsed / duration));
        co_await WaitForEndOfFrame();
    }
    // The loop ends without writing the end value, so the exact target is set here.
    dropsFade = fade;
    co_await WaitForEndOfFrame();
}

void VistelControl::DropsFadeIn() {
    // The running fade is stopped first, since two routines would otherwise both write dropsFade.
    // Fading in takes 3 s and fading out 1 s, even when the value starts partway.
    if (fadeDropsRoutine) StopCoroutine(fadeDropsRoutine);
    fadeDropsRoutine = StartCoroutine(DoDropsFade(1, 3));
}

void VistelControl::DropsFadeOut() {
    if (fadeDropsRoutine) StopCoroutine(fadeDropsRoutine);
    fadeDropsRoutine = StartCoroutine(DoDropsFade(0, 1));
}

// ---- button calls

bool VistelControl::OnMessage(std::string_view name, const MessageArg& arg) {
    // The names are stored with the buttons in the scene, so renaming a method must not change its
    // string here. An unknown name returns false and does nothing.
    if (name == "SetMode") SetMode(static_cast<int32_t>(ArgInt(arg)));
    else if (name == "SetModeNone") SetModeNone();
    else if (name == "ToggleHideUI") ToggleHideUI();
    else if (name == "ToggleUseAR") ToggleUseAR();
    else if (name == "ShowProductList") ShowProductList();
    else if (name == "ShowLegal") ShowLegal();
    else if (name == "HideLegal") HideLegal();
    else if (name == "ShowLang") ShowLang();
    else if (name == "HideLang") HideLang();
    else if (name == "LoadProduct") LoadProduct(ArgText(arg));
    else if (name == "BackToProductIfLoaded") BackToProductIfLoaded();
    else if (name == "ResetGroundPlaneAnchor") ResetGroundPlaneAnchor();
    else if (name == "SwitchARMarkerModeGround") SwitchARMarkerModeGround();
    else if (name == "SwitchARMarkerModeMarker") SwitchARMarkerModeMarker();
    else return false;
    return true;
}

}  // namespace vistel
