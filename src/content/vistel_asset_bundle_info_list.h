#pragma once
// The scene archive versions this device has downloaded, written by the application
// itself (persisted as compact JSON in the preferences).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel {

class VistelAssetBundleInfo {
public:
    // Scene name.
    std::string name;
    uint32_t bundleVersion = 0;

    void Fields(FieldVisitor& v);
};

class VistelAssetBundleInfoList {
public:
    std::vector<VistelAssetBundleInfo> bundles;

    void Fields(FieldVisitor& v);

    // Whether the scene `name` was downloaded in exactly this version. With several
    // entries of that name the last one decides; without one, false. Main thread.
    bool WasDownloaded(const std::string& name, uint32_t bundleVersion) const;
    // Gives every entry of that name this version (or appends one when there is none),
    // then saves the loader's list (VistelAssetLoader::SaveVistelAssetBundleInfoList).
    // Main thread.
    void SetBundleVersion(const std::string& name, uint32_t bundleVersion);
};

}  // namespace vistel
