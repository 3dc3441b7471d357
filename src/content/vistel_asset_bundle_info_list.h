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
};

}  // namespace vistel
