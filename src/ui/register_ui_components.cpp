/*
 * Makes the UI component types known to ComponentRegistry, with one Register call for each type.
 * The calls run straight through without conditions and keep no state here. The includes supply
 * the class definitions that the template calls name, so a new component needs both its header
 * above and its line in the function.
 */
#include "ui/register_ui_components.h"

#include "platform/scene/component_registry.h"
#include "ui/camera_depth_enable.h"
#include "ui/canvas_distance_fade.h"
#include "ui/canvas_fade_device_orientation.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_fade_enabled.h"
#include "ui/canvas_group_scale.h"
#include "ui/canvas_interaction_camera.h"
#include "ui/device_orientation_toggle.h"
#include "ui/flare_brightness_distance.h"
#include "ui/follow_rotation.h"
#include "ui/follow_scale.h"
#include "ui/hidden_button_interactive.h"
#include "ui/hidden_canvas.h"
#include "ui/hidden_object_angle.h"
#include "ui/hide_in_ar.h"
#include "ui/late_follow_target.h"
#include "ui/line_render_between.h"
#include "ui/loader_anim.h"
#include "ui/look_at.h"
#include "ui/material_color_fade.h"
#include "ui/material_uv_pan.h"
#include "ui/raw_image_webcam.h"
#include "ui/simple_external_i_url.h"
#include "ui/simple_rotate.h"
#include "ui/time_display.h"
#include "ui/ui_fit_width_to_height.h"
#include "ui/ui_ping_pong.h"
#include "ui/ui_rotate.h"
#include "ui/uv_particle.h"
#include "ui/watermark_display.h"

namespace vistel {

void RegisterUiComponents() {
    using R = ComponentRegistry;
    // Fades and their drivers.
    R::Register<CanvasGroupFade>();
    R::Register<CanvasGroupScale>();
    // Unlike the canvas fades around it, this one colours a renderer's material.
    R::Register<MaterialColorFade>();
    R::Register<CanvasDistanceFade>();
    R::Register<CanvasFadeDeviceOrientation>();
    R::Register<DeviceOrientationToggle>();
    R::Register<CanvasGroupFadeEnabled>();
    R::Register<HiddenObjectAngle>();
    R::Register<HiddenCanvas>();
    R::Register<HiddenButtonInteractive>();
    // Small UI widgets.
    R::Register<UIFitWidthToHeight>();
    R::Register<UIRotate>();
    // These three share ui_ping_pong.h. Their helper UIPingPongBase is left out, as it has no
    // VISTEL_COMPONENT and no Update of its own.
    R::Register<UIRadialPingPong>();
    R::Register<UIVerticalPingPong>();
    R::Register<UIVerticalRepeat>();
    R::Register<LoaderAnim>();
    R::Register<TimeDisplay>();
    // Comes from time_display.h together with TimeDisplay.
    R::Register<DateDisplay>();
    R::Register<WatermarkDisplay>();
    R::Register<SimpleExternalIUrl>();
    // Camera and view.
    R::Register<CanvasInteractionCamera>();
    R::Register<CameraDepthEnable>();
    R::Register<HideInAR>();
    // The camera itself is opened later, in the component's Start.
    R::Register<RawImageWebcam>();
    // Following and facing.
    R::Register<LookAt>();
    // The three main camera variants have the same fields, so the choice of type alone decides
    // when the object turns and about which up axis.
    R::Register<LookAtMainCam>();
    R::Register<LookAtMainCamOnEnable>();
    R::Register<LocalLookAtMainCam>();
    R::Register<FollowRotation>();
    R::Register<FollowScale>();
    R::Register<LateFollowScale>();
    R::Register<LateFollowTarget>();
    R::Register<SimpleRotate>();
    // Rendering.
    R::Register<LineRenderBetween>();
    R::Register<FlareBrightnessDistance>();
    // This and UVparticle, with its default channels, both set the _MainTex offset, so on one
    // material the later write of a frame wins.
    R::Register<MaterialUVPan>();
    R::Register<UVparticle>();
}

}  // namespace vistel
