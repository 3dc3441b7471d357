/*
 * Calls each class's own ResetStatics in a fixed sequence, after background work has been told to
 * end. It holds no state and leaves it to each class to know its starting values. A class that
 * gains class-wide state needs its reset reached from here, or the old value carries over into the
 * second start in the same process.
 */
#include "app/application_statics.h"

#include "analytics/countly_behaviour.h"
#include "analytics/vistel_analytics.h"
#include "app/debug_output.h"
#include "app/tutorial_canvas_fade.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/ar_camera_reference.h"
#include "ar/ar_raycast_reference_point.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracked_follow.h"
#include "ar/ar_tracking_enabler.h"
#include "ar/touch_controller.h"
#include "chapters/default_camera_default_position.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_password_modal.h"
#include "i18n/vistel_language.h"
#include "menu/register_menu_components.h"
#include "platform/ar/ar_device.h"
#include "platform/ar/ar_script.h"
#include "platform/ar/ar_session.h"
#include "platform/device/application.h"
#include "platform/device/wall_clock.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/media/webcam.h"
#include "platform/net/net_workers.h"
#include "platform/scene/archive_cache.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "product/vistel_multi_device_experience_control.h"
#include "product/vistel_product_control.h"

namespace vistel {

void ResetApplicationStatics() {
    // Background work first: the download batches, the downloads and the analytics sender
    // end before the values they read are reset (the batches first, so that none starts a
    // download after the others have ended).
    if (!VistelAssetLoader::EndBatchThreads(10000))
        Log::Error("ResetApplicationStatics: the download batches took more than 10 s to end");
    // A wait that runs out is only logged; the resets from here on run either way.
    VistelDataFile::ResetStatics();
    VistelAssetLoader::ResetStatics();
    NetWorkers::Shutdown();
    CountlyBehaviour::ResetStatics();
    // Drops the class-wide client reference. Until a VistelAnalytics component starts again,
    // SendEvent logs an error and queues nothing.
    VistelAnalytics::ResetStatics();
    VistelPasswordModal::ResetStatics();
    VistelLanguage::ResetStatics();
    VistelControl::ResetStatics();
    ResetMenuStatics();
    ARTrackedElement::ResetStatics();
    ARCameraReference::ResetStatics();
    ARTrackingEnabler::ResetStatics();
    ARRaycastReferencePoint::ResetStatics();
    ARTrackedFollow::ResetStatics();
    TouchController::ResetStatics();
    ARSession::ResetStatics();
    ArDevice::ResetStatics();
    VistelModal::ResetStatics();
    VistelProductControl::ResetStatics();
    VistelMultiDeviceExperienceControl::ResetStatics();
    DefaultCameraDefaultPosition::ResetStatics();
    // Empties the line buffer and its changed flag but leaves the log handler chain alone. A
    // handler leaves that chain, or is detached from the buffer, in its component's OnDestroy,
    // which is one reason the engine has to be destroyed beforehand. Lines mirrored by earlier
    // steps here are discarded too.
    DebugOutput::ResetStatics();
    UIHelpMenu::ResetStatics();
    TutorialCanvasFade::ResetStatics();
    ArchiveCache::ResetStatics();
    Resources::ResetStatics();
    ComponentRegistry::ResetStatics();
    EventSystem::ResetStatics();
    Canvas::ResetStatics();
    Input::ResetStatics();
    Screen::ResetStatics();
    SystemInfo::ResetStatics();
    Application::ResetStatics();
    ArScript::ResetStatics();
    WebCamTexture::ResetStatics();
    WallClock::ResetStatics();
    // A plain public value, so it is assigned directly instead of through a reset function.
    QualitySettings::globalTextureMipmapLimit = 0;
}

}  // namespace vistel
