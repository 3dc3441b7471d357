// The application controller's product list: building the grid from the configuration,
// showing it from anywhere, and switching it open and closed.
#include "analytics/vistel_analytics.h"
#include "app/vistel_control.h"
#include "ar/touch_controller.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "menu/ui_grid_control.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace vistel {

void VistelControl::BuildGrid() {
    std::shared_ptr<const VistelUIGrid> grid;
    if (const auto& config = VistelAssetLoader::Config(); config && config->grid)
        grid = std::shared_ptr<const VistelUIGrid>(config, &*config->grid);
    if (gridControl) gridControl->BuildGrid(std::move(grid));
    else Log::Error("VistelControl.BuildGrid: no grid control");
    listReady = true;
    if (listVisible) ShowProductList();
}

void VistelControl::RebuildGrid() { BuildGrid(); }

void VistelControl::ShowProductList() {
    const bool allowed = !willLoadScene || (didLoadScene && (didInitProduct || didInitFeatures) && canShowList);
    if (!allowed) {
        Log::Warning("ShowProductList: No exit while in loader...");
        Log::Warning("ShowProductList: willLoadProduct {0}", willLoadScene);
        Log::Warning("ShowProductList: didLoadProduct {0}", didLoadScene);
        Log::Warning("ShowProductList: didInitProduct {0}", didInitProduct);
        Log::Warning("ShowProductList: didInitFeatures {0}", didInitFeatures);
        Log::Warning("ShowProductList: canShowList {0}", canShowList);
        return;
    }
    SetMode(ModeNone);
    // A link's or a promotion's feature belongs to the product it was opening.
    deepLinkLoadProductWasActive = false;
    listVisible = true;
    UIGridControl::DragAllowed = true;
    if (listReady) {
        OpenProductList();
        Log::Info("ShowProductList MAIN...");
        VistelAnalytics::SendListProducts();
    }
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    Canvas::ForceUpdateCanvases();
    HideUI = true;
    DropsFadeOut();
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
}

void VistelControl::OpenProductList() {
    for (Canvas* c : {compareCanvas.get(), twoDeeCanvas.get(), promoPanelCanvas.get()})
        if (c) c->SetEnabled(false);
    if (gridCanvas) gridCanvas->SetEnabled(true);
    if (gridGroup) {
        gridGroup->interactable = true;
        gridGroup->blocksRaycasts = true;
    }
    UIGridControl::DragAllowed = true;
    UIGridControl::ShowGrid = true;
    if (gridControl) gridControl->DeselectPanel();
    TouchController::Reset();
}

void VistelControl::CloseProductList() {
    // The shrunk grid sits in a corner of the product screen with its tiles faded out:
    // nothing of it may take the taps meant for the buttons drawn under it (its column
    // buttons and its full-screen drag area are clear, not gone).
    if (gridGroup) {
        gridGroup->interactable = true;
        gridGroup->blocksRaycasts = false;
    }
    UIGridControl::ShowGrid = false;
    UIGridControl::DragAllowed = false;
}

}  // namespace vistel
