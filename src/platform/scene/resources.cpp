/*
 * Keeps a weak list of asset sources, without duplicates, and asks each live one to free its
 * unused assets, adding up the counts.
 */
#include "platform/scene/resources.h"

#include <algorithm>

namespace vistel {

std::vector<std::weak_ptr<AssetSource>> Resources::s_sources;

void Resources::Track(const std::shared_ptr<AssetSource>& source) {
    std::erase_if(s_sources, [](auto& w) { return w.expired(); });
    for (auto& w : s_sources)
        if (w.lock() == source) return;
    s_sources.push_back(source);
}

size_t Resources::UnloadUnusedAssets() {
    size_t freed = 0;
    std::erase_if(s_sources, [](auto& w) { return w.expired(); });
    // Loops over a copy, so changes to s_sources during FreeUnused cannot invalidate the
    // iteration.
    for (auto& w : std::vector(s_sources))
        if (auto s = w.lock()) freed += s->FreeUnused();
    return freed;
}

void Resources::ResetStatics() { s_sources.clear(); }

}  // namespace vistel
