// Deep links, the offline refresh of the tiles, pause and focus.
#include "app/deep_link_query.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/device/application.h"
#include "platform/log/log.h"

namespace vistel {

void VistelControl::SubscribeDeepLinks() {
    m_deepLinkHandler = Application::deepLinkActivated().Add(
        [self = Ref<VistelControl>(this)](const std::string& url) {
            if (self) self->OnDeepLinkActivated(url);
        });
    // Opened through a link: handled at once, before start-up has run, so that start-up
    // opens what it names.
    if (!launchLinkHandled) {
        launchLinkHandled = true;
        if (const std::string& launch = Application::absoluteURL(); !launch.empty()) OnDeepLinkActivated(launch);
    }
    // A link that came while no controller listened (on the start-up screens, while the
    // main scene was rebuilt): the newer request, handled as if it came now.
    if (const std::string unheard = Application::TakeUnheardDeepLink(); !unheard.empty()) OnDeepLinkActivated(unheard);
}

void VistelControl::UnsubscribeDeepLinks() {
    if (m_deepLinkHandler) Application::deepLinkActivated().Remove(m_deepLinkHandler);
    m_deepLinkHandler = 0;
}

bool VistelControl::ReadyForLinks() const { return VistelAssetLoader::ConfigReady() && listReady; }

void VistelControl::OnDeepLinkActivated(const std::string& url) {
    // 1. The query; a link without one changes nothing.
    const DeepLinkQuery query = DeepLinkQuery::Parse(url);
    if (!query.hasQuery) {
        Log::Warning("VistelControl OnDeepLinkActivated : no query, link ignored : " + PrintableLinkText(url));
        return;
    }
    // 2. Every parameter as it came (the last of a repeated key counts).
    for (const auto& [key, value] : query.params)
        Log::Warning("VistelControl OnDeepLinkActivated queryParam : " + PrintableLinkText(key) + " = " +
                     PrintableLinkText(value));
    // 3. A promotion wins over a product.
    const std::string* promo = query.Find("promo");
    deepLinkPromoPanelName = promo ? *promo : std::string();
    if (!deepLinkPromoPanelName.empty()) {
        deepLinkLoadPromoWasActive = true;
        if (ReadyForLinks()) ShowPromoPanels(deepLinkPromoPanelName);
        Log::Warning("VistelControl OnDeepLinkActivated : promo " + PrintableLinkText(deepLinkPromoPanelName));
        return;
    }
    // 4. The product and the feature to open it at.
    deepLinkProdFeature = 0;
    const std::string* product = query.Find("product");
    deepLinkProduct = product ? *product : std::string();
    if (const std::string* feature = query.Find("feature")) deepLinkProdFeature = ParseLinkFeature(*feature);
    // 5. Opened now, or by the start-up sequence once the configuration is ready.
    if (deepLinkProduct.empty()) {
        Log::Warning("VistelControl OnDeepLinkActivated : nothing to open : " + PrintableLinkText(url));
        return;
    }
    deepLinkLoadProductWasActive = true;
    if (ReadyForLinks()) {
        LoadProduct(deepLinkProduct);
    } else {
        // Start-up opens it, as the product it is (not as an experience).
        VistelAssetLoader::LoadedProduct = deepLinkProduct;
        LoadedSceneIsProduct = true;
    }
    Log::Warning("VistelControl OnDeepLinkActivated : " + PrintableLinkText(deepLinkProduct) +
                 " with feature : " + std::to_string(deepLinkProdFeature));
}

// ---- pause, focus and the offline refresh

void VistelControl::OnApplicationPause(bool paused) {
    if (!m_isSecondInstance) OnPauseApp(paused);
}

void VistelControl::OnApplicationFocus(bool focused) {
    if (!m_isSecondInstance) OnPauseApp(!focused);
}

void VistelControl::OnPauseApp(bool pause) {
    // Focus and pause arrive in pairs: one change counts once.
    if (pause == wasPaused) return;
    wasPaused = pause;
    // Back in front: the network may have changed meanwhile.
    if (!pause) RefreshOffline();
}

void VistelControl::RefreshOffline() {
    for (auto& [name, tile] : ProductButtons)
        if (tile && tile->content) tile->content->RefreshOffline();
}

}  // namespace vistel
