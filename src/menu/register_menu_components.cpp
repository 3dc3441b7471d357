/*
 * Gathers the menu's component registrations and its class-wide resets in two plain functions.
 * Neither keeps state of its own: one fills the shared registry, the other hands the reset on to
 * the classes that hold the state.
 */
#include "menu/register_menu_components.h"

#include "menu/justify_layout_group.h"
#include "menu/product_list_followers.h"
#include "menu/ui_grid_column.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_loaders.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "menu/ui_promo_panel.h"
#include "menu/ui_swipe_button.h"
#include "menu/vistel_product_button.h"
#include "platform/scene/component_registry.h"

namespace vistel {

void RegisterMenuComponents() {
    ComponentRegistry::Register<UIGridControl>();
    ComponentRegistry::Register<UIGridColumn>();
    ComponentRegistry::Register<UIGridPanel>();
    ComponentRegistry::Register<UIGridPanelContent>();
    ComponentRegistry::Register<UIGridLoader>();
    ComponentRegistry::Register<UISimpleLoader>();
    ComponentRegistry::Register<UIPromoPanel>();
    ComponentRegistry::Register<VistelProductButton>();
    // The five concrete followers are registered individually; their base ProductListFollower has
    // a pure virtual Wanted and cannot be created itself.
    ComponentRegistry::Register<HideInProductListCanvasGroupFade>();
    ComponentRegistry::Register<HideUIProductListCanvasGroupFade>();
    ComponentRegistry::Register<HideOutsideProductListCanvasGroupFade>();
    ComponentRegistry::Register<HideUICanvasGroupFade>();
    ComponentRegistry::Register<HideOrbiterOverlayUI>();
    ComponentRegistry::Register<JustifyLayoutGroup>();
    ComponentRegistry::Register<UISwipeButton>();
}

// Touches only the statics of these two classes; the VistelControl flags that the followers also
// read keep their values.
void ResetMenuStatics() {
    UIGridControl::ResetStatics();
    HideOrbiterOverlayUI::ResetStatics();
}

}  // namespace vistel
