// The product list: building the grid from the configuration and showing it. The menu
// grid itself is not part of this build yet: building it only counts the configured
// products, and the list operations do what does not need the grid.
#include "app/vistel_control.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/log/log.h"

namespace vistel {

void VistelControl::BuildGrid() {
    std::string names;
    size_t count = 0;
    if (const auto& config = VistelAssetLoader::Config(); config && config->grid) {
        for (const auto& column : config->grid->columns) {
            for (const auto& panel : column.panels) {
                std::string name;
                if (panel.type == VistelUIGridPanelType::Product) name = panel.product.name;
                else if (panel.type == VistelUIGridPanelType::MDE) name = panel.mde.name;
                if (name.empty()) continue;
                names += (names.empty() ? "" : ", ") + name;
                ++count;
            }
        }
    }
    Log::Warning("VistelControl.BuildGrid: the menu grid is not there yet; {0} products in the grid: {1}", count,
                 names);
    listReady = true;
    if (listVisible) ShowProductList();
}

void VistelControl::RebuildGrid() { BuildGrid(); }

void VistelControl::ShowProductList() {
    Log::Warning("VistelControl.ShowProductList: the menu grid is not there yet");
    SetMode(ModeNone);
    listVisible = true;
    HideUI = true;
    DropsFadeOut();
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
}

void VistelControl::OpenProductList() { Log::Warning("VistelControl.OpenProductList: the menu grid is not there yet"); }

void VistelControl::CloseProductList() { listVisible = false; }

}  // namespace vistel
