/*
 * Fills the platform's ComponentRegistry with the application's component classes, so that scene
 * documents can name them. Classes of the content, app, chapters and product folders are
 * registered one by one with Register<T>, which is why their headers are included here. The ui,
 * ar, menu, i18n and analytics classes, and the platform's AR session classes, come in through
 * group functions that their own modules define. The function keeps no state and returns nothing.
 */
#include "app/register_app_components.h"

#include "analytics/analytics_components.h"
#include "app/ar_button_switch.h"
#include "app/debug_output.h"
#include "app/hide_ui_button_switch.h"
#include "app/tutorial_canvas_fade.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/register_ar_components.h"
#include "chapters/camera_keep_width.h"
#include "chapters/default_camera_default_position.h"
#include "content/back_to_welcome.h"
#include "content/show_legal_button.h"
#include "content/version_display.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_error_restart_button.h"
#include "content/vistel_password_modal.h"
#include "i18n/register_i18n_components.h"
#include "menu/register_menu_components.h"
#include "platform/ar/ar_session_components.h"
#include "platform/scene/component_registry.h"
#include "product/vistel_feature.h"
#include "product/vistel_multi_device_experience_control.h"
#include "product/vistel_product_control.h"
#include "ui/register_ui_components.h"

namespace vistel {

// A new component class in one of the directly listed folders needs both its include and a
// Register line here; one in a grouped module belongs in that module's own function instead.
void RegisterApplicationComponents() {
    // Content delivery.
    ComponentRegistry::Register<VistelAssetLoader>();
    ComponentRegistry::Register<VistelPasswordModal>();
    ComponentRegistry::Register<VersionDisplay>();
    ComponentRegistry::Register<BackToWelcome>();
    ComponentRegistry::Register<ShowLegalButton>();
    ComponentRegistry::Register<VistelErrorRestartButton>();
    // The main scene.
    ComponentRegistry::Register<VistelControl>();
    ComponentRegistry::Register<VistelModal>();
    ComponentRegistry::Register<DebugOutput>();
    ComponentRegistry::Register<UIHelpMenu>();
    ComponentRegistry::Register<TutorialCanvasFade>();
    // Declared in tutorial_canvas_fade.h beside TutorialCanvasFade, so it has no include of its
    // own.
    ComponentRegistry::Register<TutorialSimpleFade>();
    ComponentRegistry::Register<HideUIButtonSwitch>();
    ComponentRegistry::Register<ARButtonSwitch>();
    ComponentRegistry::Register<DefaultCameraDefaultPosition>();
    ComponentRegistry::Register<CameraKeepWidth>();
    // Product scenes.
    ComponentRegistry::Register<VistelProductControl>();
    // The controller handles an experience as a VistelProductControl too, but Register takes one
    // concrete type, so this class has its own line.
    ComponentRegistry::Register<VistelMultiDeviceExperienceControl>();
    ComponentRegistry::Register<VistelFeature>();
    // Fades, their drivers and the small widgets.
    RegisterUiComponents();
    // The AR session and what the application does with it.
    RegisterArSessionComponents();
    RegisterArInteractionComponents();
    // Languages, labels, cached images and analytics.
    RegisterMenuComponents();
    RegisterI18nComponents();
    RegisterAnalyticsComponents();
}

}  // namespace vistel
