/*
 * Fills a tile from its grid record and turns clicks and swipes into calls on VistelControl.
 * SetPanelData puts the tile into its loading state, starts the thumbnail and then sets the titles
 * by record type; OnImageReady ends the loading state. Update follows a running folder download
 * for the tile's scene and shows its progress. The record may be null, so the methods test it
 * before use.
 */
#include "menu/ui_grid_panel_content.h"

#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_ui_grid_panel.h"
#include "content/vistel_ui_image.h"
#include "menu/ui_grid_loaders.h"
#include "menu/ui_grid_panel.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

namespace {

// Accepts null, so callers can pass references that the scene left unset.
void SetActive(Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

// A title line through the configuration's strings, so that a catalogue can translate
// its family lines and names; a text without a string stays as written.
std::string Title(const std::string& text) {
    // Without a configuration or its strings the text comes back unchanged.
    const auto& config = VistelAssetLoader::Config();
    if (!config || text.empty() || !config->strings) return text;
    for (const auto& s : *config->strings)
        if (s.key == text) return config->GetString(text, text);
    return text;
}

// Lets SceneName return a reference when there is no scene.
const std::string kNoScene;

}  // namespace

void UIGridPanelContent::Fields(FieldVisitor& v) {
    v("panelImage", panelImage);
    v("assetLoader", assetLoader);
    v("loader", loader);
    v("upperText", upperText);
    v("lowerText", lowerText);
    v("panel", panel);
    v("downloadInfo", downloadInfo);
    v("hideTitlesWithThumbnail", hideTitlesWithThumbnail);
}

bool UIGridPanelContent::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "OnClick") OnClick();
    else if (name == "OnSwipe") OnSwipe();
    else return false;
    return true;
}

void UIGridPanelContent::Awake() {
    // Subscribed at creation rather than at the first frame: a quick thumbnail may
    // already arrive inside the Apply of SetPanelData, which the grid calls right after
    // creating the tile.
    if (panelImage)
        panelImage->OnImageReady.Add([self = Ref<UIGridPanelContent>(this)] {
            if (self) self->OnImageReady();
        });
}

void UIGridPanelContent::Start() { SetActive(assetLoader.get(), false); }

void UIGridPanelContent::Update() { FollowFolderDownload(); }

// The reference points into the record, so it must not be kept beyond the next SetPanelData.
const std::string& UIGridPanelContent::SceneName() const {
    if (!gridPanel) return kNoScene;
    switch (gridPanel->type) {
        case VistelUIGridPanelType::Compare: return kNoScene;
        case VistelUIGridPanelType::MDE: return gridPanel->mde.scene;
        default: return gridPanel->product.scene;
    }
}

void UIGridPanelContent::OnImageReady() {
    SetActive(loader.get(), false);
    if (hideTitlesWithThumbnail) {
        SetActive(upperText.get(), false);
        SetActive(lowerText.get(), false);
    }
}

void UIGridPanelContent::SetPanelData(std::shared_ptr<const VistelUIGridPanel> record) {
    gridPanel = std::move(record);
    if (downloadInfo) downloadInfo->Hide();
    RefreshOffline();
    SetActive(assetLoader.get(), false);
    // Must be switched on before UpdateThumb: the image may be ready at once, and OnImageReady
    // then switches the spinner off. In the reverse order it would keep turning.
    SetActive(loader.get(), true);
    SetActive(panelImage.get(), false);
    SetActive(upperText.get(), false);
    SetActive(lowerText.get(), false);
    UpdateThumb();
    if (!gridPanel) return;
    switch (gridPanel->type) {
        case VistelUIGridPanelType::Compare: InitCompare(); break;
        case VistelUIGridPanelType::MDE: InitEcosystem(); break;
        default: InitProduct(); break;
    }
}

void UIGridPanelContent::UpdateThumb() {
    // No image will arrive to end the loading state, so the spinner is switched off here.
    if (!gridPanel || gridPanel->thumbnail.empty()) {
        SetActive(loader.get(), false);
        return;
    }
    if (panelImage) {
        SetActive(panelImage.get(), true);
        panelImage->filename = gridPanel->thumbnail;
        panelImage->Apply();
    }
    if (loader) loader->endless = true;
}

void UIGridPanelContent::InitProduct() {
    const auto& product = gridPanel->product;
    // Registers the tile under its scene name; a later tile with the same scene replaces it.
    if (!product.scene.empty()) VistelControl::ProductButtons[product.scene] = panel;
    if (upperText) upperText->text = Title(product.familly);
    if (lowerText) lowerText->text = product.name;
    SetActive(upperText.get(), true);
    SetActive(lowerText.get(), true);
    if (loader) loader->endless = true;
}

// A comparison has no scene of its own, so nothing is registered in ProductButtons.
void UIGridPanelContent::InitCompare() {
    if (upperText) upperText->text = Title("Compare");
    if (lowerText) lowerText->text.clear();
    SetActive(upperText.get(), true);
    SetActive(lowerText.get(), false);
    if (loader) loader->endless = true;
}

void UIGridPanelContent::InitEcosystem() {
    const auto& mde = gridPanel->mde;
    if (!mde.scene.empty()) VistelControl::ProductButtons[mde.scene] = panel;
    if (upperText) upperText->text = Title(mde.name);
    if (lowerText) lowerText->text.clear();
    SetActive(upperText.get(), true);
    SetActive(lowerText.get(), false);
}

// Only ever shows the hint; SetPanelData hides it and a click that starts loading fades it out.
void UIGridPanelContent::RefreshOffline() {
    if (!gridPanel || gridPanel->type == VistelUIGridPanelType::Compare ||
        gridPanel->type == VistelUIGridPanelType::MDE)
        return;
    VistelControl* control = VistelControl::Instance();
    if (!control || !downloadInfo) return;
    const auto& product = gridPanel->product;
    // Mobile data does not count as a connection here: a product that is not ready gets the hint
    // unless the device is on a local network. OnClick is less strict and refuses only when there
    // is no network at all.
    if (!control->IsProductSceneReady(product.scene, product.bundleVersionAndroid) &&
        Network::Reachability() != NetworkReachability::ReachableViaLocalAreaNetwork)
        downloadInfo->FadeIn();
}

void UIGridPanelContent::LoadingEnabled(bool load) { SetActive(assetLoader.get(), load); }

void UIGridPanelContent::SetProgress(float progress) {
    if (assetLoader) assetLoader->SetProgress(progress);
}

// Has two meanings. While the list is visible, the click opens the tile's product, ecosystem scene
// or comparison; otherwise a click on a tile that is not hidden leads back to the list.
void UIGridPanelContent::OnClick() {
    UIHelpMenu* help = UIHelpMenu::Instance();
    if (help) help->CloseMenu();
    VistelControl* control = VistelControl::Instance();
    if (!control || !gridPanel) return;
    if (control->ListVisible()) {
        const auto type = gridPanel->type;
        if (type == VistelUIGridPanelType::Compare) {
            // A comparison without entries ignores the click.
            if (!gridPanel->compares.empty()) control->ShowProductCompare(gridPanel->compares, gridPanel->compareName);
        } else {
            const bool mde = type == VistelUIGridPanelType::MDE;
            // The cast gives both branches the common base type, so scene refers to the record
            // itself and nothing is copied.
            const VistelScene& scene = mde ? static_cast<const VistelScene&>(gridPanel->mde) : gridPanel->product;
            if (!scene.scene.empty()) {
                // A product already on the device opens without a network.
                if (Network::Reachability() == NetworkReachability::NotReachable &&
                    !control->IsProductSceneReady(scene.scene, scene.bundleVersionAndroid)) {
                    Log::Warning("UIGridPanelContent.OnClick {0}: offline, the product is not on the device",
                                 scene.scene);
                    if (help) help->ShowOffline();
                    return;
                }
                if (downloadInfo) downloadInfo->FadeOut();
                if (mde) control->LoadMDE(scene.scene);
                else control->LoadProduct(scene.scene);
            }
        }
    } else if (panel && !panel->Hidden()) {
        control->ShowProductList();
    }
}

// Works only as the way back to the list; while the list is visible a swipe does nothing here.
void UIGridPanelContent::OnSwipe() {
    VistelControl* control = VistelControl::Instance();
    if (control && !control->ListVisible() && panel && !panel->Hidden()) control->ShowProductList();
}

// Polled every frame. m_followingFolder remembers the last state, so the ring is switched only
// when a download starts or ends, and a ring turned on through LoadingEnabled by other callers is
// left alone.
void UIGridPanelContent::FollowFolderDownload() {
    const std::string& scene = SceneName();
    const bool running =
        !scene.empty() && VistelAssetLoader::LoadingAssetsFolder() && VistelAssetLoader::assetsFolderName == scene;
    if (running) {
        if (!m_followingFolder) {
            m_followingFolder = true;
            LoadingEnabled(true);
        }
        SetProgress(float(VistelAssetLoader::FolderProgress()));
    } else if (m_followingFolder) {
        m_followingFolder = false;
        // Filled before it is hidden, whatever progress was last reported.
        SetProgress(1);
        LoadingEnabled(false);
    }
}

}  // namespace vistel
