/*
 * Waits for the loaded configuration, then lists the grid's product names on screen and in the log
 * and hides the loader. Start launches the coroutine that does all of this, so nothing is listed
 * until loading has ended and the configuration is ready.
 */
#include "app/main_scene_placeholder.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/fields.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vistel {

void MainScenePlaceholder::Fields(FieldVisitor& v) { v("productList", productList); }

void MainScenePlaceholder::Start() {
    Log::Info("Main: placeholder started");
    StartCoroutine(WaitForConfig());
}

Routine MainScenePlaceholder::WaitForConfig() {
    while (VistelAssetLoader::Loading() || !VistelAssetLoader::ConfigReady()) co_await WaitForEndOfFrame();
    std::string names;
    int count = 0;
    if (const auto& config = VistelAssetLoader::Config(); config && config->grid) {
        for (const auto& column : config->grid->columns) {
            for (const auto& panel : column.panels) {
                std::string name;
                if (panel.type == VistelUIGridPanelType::Product) name = panel.product.name;
                else if (panel.type == VistelUIGridPanelType::MDE) name = panel.mde.name;
                // Panels of other types leave the name empty, so they are skipped along with
                // unnamed ones and do not count.
                if (name.empty()) continue;
                names += (names.empty() ? "" : "\n") + name;
                ++count;
            }
        }
    }
    std::string listed;
    // The names are joined with line breaks for the screen; the log gets them on one line, so "A"
    // and "B" become "A, B".
    for (char c : names) listed += c == '\n' ? std::string(", ") : std::string(1, c);
    Log::Info("Main: {0} products in the grid: {1}", count, listed);
    if (const auto& config = VistelAssetLoader::Config()) {
        std::string languages;
        for (const auto& l : config->languages) languages += (languages.empty() ? "" : ", ") + l;
        Log::Info("Main: languages {0}", languages);
    }
    if (productList) productList->text = names;
    // Comes last, so the loader is hidden only after the list has been filled in.
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
}

}  // namespace vistel
