#pragma once
// The application controller of the main scene: the one object through which the
// menu grid, the loaded product scene and every mode-driven component meet. It holds
// the class-wide state that outlives the instance (the main scene is torn down and
// built again after an AR restart), the mode model, and the operations other
// subsystems call on it. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only. The operations are split by concern over several sources:
//   vistel_control.cpp            creation, start-up routine, per-frame loop, drops fade
//   vistel_control_modes.cpp      SetMode and its companions, the clean view
//   vistel_control_init.cpp       PrepareScene, InitProduct, InitMultiDeviceExperience
//   vistel_control_camera.cpp     the default rig, the rig switch, the room-scan hints
//   vistel_control_ar.cpp         the AR rig, placement modes, the room loader
//   vistel_control_list.cpp       the grid and the product list
//   vistel_control_loading.cpp    opening and closing product scenes
//   vistel_control_overlays.cpp   comparison, 2D, promo, legal and language screens, dots
//   vistel_control_deeplinks.cpp  deep links, pause and focus
//   vistel_control_product.cpp    what the controller asks of the loaded product

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/input/screen.h"
#include "platform/routine/routine.h"

namespace vistel {

class ARTrackedFollow;
class Button;
class Canvas;
class CanvasGroup;
class CanvasGroupFade;
class CanvasGroupScale;
class Image;
class Object;
class RectTransform;
class SceneArchive;
class ScrollRect;
class Sprite;
class Text;
class Transform;
class UIGridControl;
class UIGridPanel;
class UIPromoPanel;
class VistelFeature;
class VistelMenuCompareColumn;
class VistelScene;
class VistelSpec;
class VistelText;
class VistelUIGridPanel;

class VistelControl : public Component {
    VISTEL_COMPONENT(VistelControl)
public:
    // ---- class-wide state (survives the re-creation of the main scene)
    static Ref<VistelControl> s_instance;
    static constexpr int32_t ModeNone = -1;
    // The mode model: the current mode id (−1 until a product applied one), the feature
    // that matched it, and whether the last applied mode matched one. Readers test
    // stateValid before trusting currentFeature.
    static int32_t mode;
    static bool s_markerFound;
    static bool s_enableScaleRotate;
    // The clean view: interface hidden, free tilt allowed.
    static bool HideUI;
    static float dropsFade;
    static Ref<VistelFeature> currentFeature;
    static bool stateValid;
    static int32_t CameraGalleryNum;
    static int32_t CameraGalleryNumRaw;
    static bool canShowList;
    // The loading stages of a product scene, in this order.
    static bool willLoadScene;
    static bool didLoadScene;
    static bool didInitProduct;
    static bool didInitFeatures;
    static bool UseGroundPlane;
    static bool isCameraInstanceAR;
    static bool roomScanIntro;
    // The menu tile of each scene name, for progress and status display.
    static std::map<std::string, Ref<UIGridPanel>> ProductButtons;
    // The range of the grid products' base radii, written by
    // VistelConfig::VistelSceneByID and read by the default camera position.
    static float MinRadius;
    static float MaxRadius;
    static bool LoadedSceneIsProduct;
    static bool wasPaused;
    // The link the application was launched with is handled by the first controller
    // only: a main scene built again later (after an AR restart) does not open it again.
    static bool launchLinkHandled;

    static VistelControl* Instance() { return s_instance.get(); }
    static int32_t Mode() { return mode; }
    static bool MarkerFound() { return s_markerFound; }
    // A change puts the product back to its initial scale and rotation.
    static void SetMarkerFound(bool value);
    static bool EnableScaleRotate() { return s_enableScaleRotate; }
    // Switching it off calls ResetTransform.
    static void SetEnableScaleRotate(bool value);
    static float DropsFade() { return dropsFade; }
    static VistelFeature* CurrentFeature();
    static bool StateValid() { return stateValid; }
    static bool WillLoadScene() { return willLoadScene; }
    static bool DidLoadScene() { return didLoadScene; }
    static bool IsCameraInstanceAR() { return isCameraInstanceAR; }
    static bool RoomScanIntro() { return roomScanIntro; }
    // Restores the product's scale and rotation while scale/rotate is not allowed.
    static void ResetTransform();
    static void EnableBackList(bool enable);
    static void EnableBackListDelayed(bool enable);
    // Every tile of ProductButtons that still exists re-checks its offline badge.
    static void RefreshOffline();

    // ---- scene values and working state, grouped by the concern that reads them
    // Find and scan hints.
    std::vector<Ref<CanvasGroupFade>> findFades;
    bool findHidden = true;
    std::vector<Ref<CanvasGroupFade>> scanFades;
    // The menu grid.
    Ref<Canvas> gridCanvas;
    Ref<CanvasGroup> gridGroup;
    Ref<UIGridControl> gridControl;
    Ref<CanvasGroupFade> promoFade;
    bool listReady = false;
    bool listVisible = false;
    // Overlay screens. Column templates: for one, two, and three or more lines; line
    // templates by the line's template number.
    Ref<Canvas> compareCanvas;
    Ref<ScrollRect> compareScroll;
    Ref<Transform> compareColumnParent;
    std::vector<Ref<Object>> compareColumnTemplates;
    Ref<Object> compareColumnImageTemplate;
    std::vector<Ref<Object>> compareTemplateImageTemplates;
    std::vector<Ref<Object>> compareTemplateTextTemplatesOne;
    std::vector<Ref<Object>> compareTemplateTextTemplatesTwo;
    std::vector<Ref<Object>> compareTemplateTextTemplatesThree;
    Ref<Canvas> twoDeeCanvas;
    Ref<ScrollRect> twoDeeScroll;
    Ref<Transform> twoDeeColumnParent;
    std::vector<Ref<Object>> twoDeeColumnTemplates;
    Ref<Object> twoDeeColumnImageTemplate;
    std::vector<Ref<Object>> twoDeeTemplateImageTemplates;
    std::vector<Ref<Object>> twoDeeTemplateTextTemplatesOne;
    std::vector<Ref<Object>> twoDeeTemplateTextTemplatesTwo;
    std::vector<Ref<Object>> twoDeeTemplateTextTemplatesThree;
    Ref<Canvas> promoPanelCanvas;
    Ref<Transform> promoPanelParent;
    std::vector<Ref<Object>> promoPanelTemplates;
    std::vector<Ref<UIPromoPanel>> promoPanels;
    Ref<CanvasGroup> promoPanelGroup;
    Ref<Canvas> legalCanvas;
    Ref<VistelText> legalText;
    std::vector<Ref<CanvasGroupFade>> legalButtonFades;
    // The orientation asked for before a portrait-only screen (legal, language).
    ScreenOrientation prevOrientation = ScreenOrientation::Portrait;
    // The language screen is open through ShowLang.
    bool langVisible = false;
    // Mode buttons.
    std::vector<Ref<RectTransform>> uiButtonRoots;
    Ref<Button> uiButtonTemplate;
    std::vector<Ref<Object>> uiExtraButtonTemplates;
    Ref<Object> uiLegalButtonTemplate;
    std::shared_ptr<Sprite> btnSpriteOutline;
    std::shared_ptr<Sprite> btnSpriteDot;
    std::vector<Ref<Button>> uiButtons;
    std::map<int32_t, std::vector<Ref<Button>>> uiModeButtons;
    Color buttonColorDefault = Color::White();
    Color buttonColorSelected = Color::White();
    // Drops fade.
    RoutineHandle fadeDropsRoutine;
    Curve dropFadeCurve = Curve::EaseInOut();
    // The feature screen.
    std::vector<Ref<CanvasGroupFade>> backFades;
    std::vector<Ref<CanvasGroupFade>> backListFades;
    std::vector<Ref<Text>> headlines;
    float fadeInDelay = 1;
    std::vector<Ref<VistelFeature>> sceneFeatures;
    std::vector<Ref<CanvasGroupFade>> allFades;
    std::vector<Ref<CanvasGroupFade>> usedFades;
    std::vector<Ref<CanvasGroupScale>> allScales;
    std::vector<Ref<CanvasGroupScale>> usedScales;
    // Product motion (the motion step reads and writes these).
    Vec3 currentOffset{0, 0, 0};
    Vec3 currentEuler{0, 0, 0};
    Vec3 landscapeEuler{0, 0, 90};
    bool enableUserModeRotate = true;
    bool enableModeRotate = true;
    Vec3 rotSpeed{0, 0, 0};
    bool screenHidden = false;
    // Carousel dots.
    Ref<Object> dotTemplate;
    std::vector<Ref<Image>> dotImages;
    std::shared_ptr<Sprite> emptyDot;
    std::shared_ptr<Sprite> fullDot;
    bool showFront = false;
    bool showFrontInited = false;
    bool targetDeltaNegative = false;
    float targetAngle = 145;
    float targetAngleTolerance = 10;
    // Spec lists of the current feature.
    std::vector<Ref<Object>> specTemplates;
    std::vector<Ref<Object>> specInstances;
    // AR placement.
    std::vector<Ref<CanvasGroupFade>> groundPlaneResetFades;
    Ref<ARTrackedFollow> arTrackedFollow;
    // Pending deep-link requests.
    bool deepLinkLoadPromoWasActive = false;
    std::string deepLinkPromoPanelName;
    bool deepLinkLoadProductWasActive = false;
    std::string deepLinkProduct;
    int32_t deepLinkProdFeature = 0;
    // Product scenes and camera rigs.
    Ref<Transform> attachRoot;
    Ref<Object> cameraTemplateAR;
    Ref<Object> cameraTemplateDefault;
    Ref<Object> cameraInstance;
    bool useAR = false;
    double roomScanIntroTime = 0;
    float roomScanIntroDelay = 4.5f;
    std::vector<std::string> scenesInBuild;
    int32_t archiveDownloadCount = 0;
    int32_t archiveDownloadLimit = 1;
    // The downloaded archive held while its scene loads.
    std::shared_ptr<SceneArchive> preloadedArchive;
    Ref<Component> roomLoader;
    Ref<Object> roomLoaderTemplate;

    void Fields(FieldVisitor& v) override;

    bool FindHidden() const { return findHidden; }
    bool ListReady() const { return listReady; }
    bool ListVisible() const { return listVisible; }
    bool IsCompareVisible() const;
    bool IsLegalVisible() const;
    bool IsLangVisible() const { return langVisible; }
    // A screen drawn over the product list is shown: the promotions, the comparison, the
    // 2D information screen, the legal or the language screen.
    bool IsOverlayVisible() const;

    // ---- drops fade
    Routine DoDropsFade(float fade, float duration);
    void DropsFadeIn();
    void DropsFadeOut();

    // ---- the start-up routine and the grid
    Routine StartUp();
    void BuildGrid();
    void RebuildGrid();

    // ---- modes
    void SetMode(int32_t m);
    void SetModeNone();
    void ToggleHideUI();
    void SetHeadline(const std::string& head);
    Routine WaitForFadeIn();

    // ---- the product list
    void ShowProductList();
    void OpenProductList();
    void CloseProductList();

    // ---- product scenes
    void LoadProduct(const std::string& name);
    void LoadProduct(int32_t index);
    void LoadMDE(const std::string& name);
    void BackToProductIfLoaded();
    bool IsProductSceneReady(const std::string& name, uint32_t version) const;
    Routine LoadSceneAsync(std::string name, bool isProduct);
    Routine DownloadSceneArchive(std::string name, uint32_t fileVersion);
    Routine UnloadSceneAsync();
    // Starts UnloadSceneAsync and releases every scene archive with its objects at once.
    void UnloadScene();
    void PrepareScene();
    void InitProduct(const std::vector<Ref<VistelFeature>>& features);
    void InitMultiDeviceExperience();

    // ---- camera rigs, AR placement, room scan
    void BuildARCamera();
    void BuildDefaultCamera();
    void ToggleUseAR();
    void SwitchARMarkerModeGround();
    void SwitchARMarkerModeMarker();
    void ResetGroundPlaneAnchor();
    void ToggleRoomScan(bool enable);
    void ShowRoomLoader(const VistelScene* scene);
    void EndRoomLoader();

    // ---- overlay screens and carousel dots
    void ShowProductCompare(const VistelUIGridPanel& block);
    void ShowProductCompare(const std::vector<VistelMenuCompareColumn>& compares, const std::string& compareName);
    void ShowTwoDee(const std::vector<VistelMenuCompareColumn>& columns, const std::string& screenName);
    void ShowPromoPanels(const std::string& promoName);
    void ShowPromo();
    void ShowLegal();
    void HideLegal();
    void ShowLang();
    void HideLang();
    void ClearCarouselDots();
    void BuildCarouselDots(int32_t count);
    void UpdateDots();

    // ---- deep links, pause and focus
    void OnDeepLinkActivated(const std::string& url);
    void OnPauseApp(bool pause);

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // Button calls: SetMode (number), SetModeNone, ToggleHideUI, ToggleUseAR, ShowProductList,
    // ShowLegal, HideLegal, ShowLang, HideLang, LoadProduct (text), BackToProductIfLoaded, ResetGroundPlaneAnchor,
    // SwitchARMarkerModeGround, SwitchARMarkerModeMarker.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    // LoadProduct and LoadMDE: they differ in their texts, the overlay flag and analytics.
    void OpenScene(const std::string& name, bool isProduct);
    // The first mode a link or a promotion asked for, once the product is initialised:
    // its feature when the product has one of that mode, else the base mode. Clears the
    // request.
    void ApplyLinkFeature();
    // Every ending of a load from the content folder on: the tile usable again, the
    // archive let go (its loaded scene stays).
    void EndLoad(const std::string& name);
    void ReleasePreloadedArchive(bool withLoadedObjects);
    // The find and scan hints of the per-frame loop.
    void UpdateHints();
    // What the controller asks of the loaded product: the motion step, the media
    // gallery's operations, a spec row's content and the design catalogue's text flag.
    void ProductMotionStep(float dt);
    void ProductClearVideo();
    void ProductPrepareNextMode();
    void ProductSelectSlide(int32_t num);
    void SetSpecOn(Object* row, const VistelSpec& spec);
    void SetCatalogDisableTextUpdate(bool disable);
    // Mode buttons: sprites and tints of every row for the current mode.
    void PaintModeButtons();
    void BuildSpecLists(const VistelFeature& feature);
    // Shows the loader's cache screen while the AR session restarts in the placement mode.
    Routine ShowCacheAndReset();
    // The placement reset buttons: shown at once while the AR rig places on a marker,
    // hidden at once otherwise (floor placement, the 3D view).
    void ShowPlacementReset();
    // The platform's deep-link event (the launch URL at once).
    void SubscribeDeepLinks();
    void UnsubscribeDeepLinks();
    // The comparison and the 2D screen: one layout on two sets of fields.
    struct ColumnScreen;
    ColumnScreen CompareScreen();
    ColumnScreen TwoDeeScreen();
    void BuildColumns(const ColumnScreen& screen, const std::vector<VistelMenuCompareColumn>& columns);
    Routine DoEnableBackListDelayed(bool enable);
    // Links and promotions open at once from the moment start-up has built the grid;
    // before that the start-up sequence opens them.
    bool ReadyForLinks() const;

    bool m_isSecondInstance = false;
    uint64_t m_languageHandler = 0;
    uint64_t m_deepLinkHandler = 0;
};

}  // namespace vistel
