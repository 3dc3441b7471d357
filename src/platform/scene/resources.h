#pragma once
// Freeing what nothing references: every asset source that scenes read from (open
// archives, the built-in scenes) keeps the assets it decoded so that one file gives one
// shared asset; UnloadUnusedAssets drops those that no component, material or other
// asset holds any more. Sources are tracked weakly: a released archive drops out by
// itself. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/scene/asset_source.h"

namespace vistel {

class Resources {
public:
    static void Track(const std::shared_ptr<AssetSource>& source);
    // Returns how many assets were dropped.
    static size_t UnloadUnusedAssets();
    static void ResetStatics();

private:
    static std::vector<std::weak_ptr<AssetSource>> s_sources;
};

}  // namespace vistel
