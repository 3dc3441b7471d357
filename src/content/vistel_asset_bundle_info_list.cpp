/*
 * Looks up and records scene archive versions in a plain list, where lookup and update both allow
 * for several entries of one name.
 */
#include "content/vistel_asset_bundle_info_list.h"

#include "content/vistel_asset_loader.h"

namespace vistel {

void VistelAssetBundleInfo::Fields(FieldVisitor& v) {
    v("name", name);
    v("bundleVersion", bundleVersion);
}

void VistelAssetBundleInfoList::Fields(FieldVisitor& v) {
    v("bundles", bundles);
}

bool VistelAssetBundleInfoList::WasDownloaded(const std::string& name, uint32_t bundleVersion) const {
    const VistelAssetBundleInfo* last = nullptr;
    for (auto& b : bundles)
        if (b.name == name) last = &b;
    // With the entries ("A", 3) and ("A", 5), version 5 gives true and version 3 false; a newer
    // download does not stand in for an older version.
    return last && last->bundleVersion == bundleVersion;
}

void VistelAssetBundleInfoList::SetBundleVersion(const std::string& name, uint32_t bundleVersion) {
    bool found = false;
    for (auto& b : bundles)
        if (b.name == name) {
            b.bundleVersion = bundleVersion;
            found = true;
        }
    if (!found) bundles.push_back({name, bundleVersion});
    VistelAssetLoader::SaveVistelAssetBundleInfoList();
}

}  // namespace vistel
