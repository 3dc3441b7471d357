/*
 * Lists the engine types that scene documents can use, filling the component registry and the
 * asset type registry in one call. It keeps no state of its own; the effect lies wholly in those
 * two registries.
 */
#include "platform/scene/platform_components.h"

#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/media/texture.h"
#include "platform/media/video_player.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/asset_type_registry.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vistel {

// A new engine component needs its header above and a line here before documents can name it. Only
// concrete layout groups are listed, the horizontal and the vertical one.
void RegisterPlatformComponents() {
    using R = ComponentRegistry;
    R::Register<Transform>();

    R::Register<Camera>();
    R::Register<Light>();
    R::Register<LensFlare>();
    R::Register<LineRenderer>();
    R::Register<MeshFilter>();
    R::Register<MeshRenderer>();
    R::Register<VideoPlayer>();
    R::Register<Animator>();
    // Asset types are registered under an explicit string, unlike the components, which pass only
    // their type. Changing such a string changes the name the registry holds, so documents that
    // use the old one would no longer match.
    AssetTypeRegistry::Register<Material>("Material");
    AssetTypeRegistry::Register<Sprite>("Sprite");

    R::Register<RectTransform>();
    R::Register<Canvas>();
    R::Register<CanvasGroup>();
    R::Register<CanvasScaler>();
    R::Register<Image>();
    R::Register<RawImage>();
    R::Register<Text>();
    R::Register<Button>();
    R::Register<Toggle>();
    R::Register<InputField>();
    R::Register<ScrollRect>();
    R::Register<RectMask2D>();
    R::Register<LayoutElement>();
    R::Register<HorizontalLayoutGroup>();
    R::Register<VerticalLayoutGroup>();
    R::Register<ContentSizeFitter>();
}

}  // namespace vistel
