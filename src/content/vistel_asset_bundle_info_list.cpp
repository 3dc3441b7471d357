#include "content/vistel_asset_bundle_info_list.h"

namespace vistel {

void VistelAssetBundleInfo::Fields(FieldVisitor& v) {
    v("name", name);
    v("bundleVersion", bundleVersion);
}

void VistelAssetBundleInfoList::Fields(FieldVisitor& v) {
    v("bundles", bundles);
}

}  // namespace vistel
