// The loader's list of downloaded scene archive versions, kept in the preferences, and
// the address a product's scene archive is fetched from.

#include <algorithm>

#include "content/vistel_asset_loader.h"
#include "content/vistel_password_modal.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"
#include "platform/log/log.h"
#include "platform/scene/archive_cache.h"
#include "platform/store/prefs.h"

namespace vistel {

VistelAssetBundleInfoList VistelAssetLoader::vistelAssetBundleInfos;

void VistelAssetLoader::LoadVistelAssetBundleInfoList() {
    // An empty text is no list at all, as a missing key is.
    std::string text = Prefs::GetString(vistelAssetBundleInfoPrefKey);
    if (text.empty()) return;
    VistelAssetBundleInfoList read;
    if (auto r = ReadJsonInto(text, read); !r) {
        // Nothing of a damaged list is taken over: the list stays as it was.
        Log::Exception("VistelAssetLoader.LoadVistelAssetBundleInfoList: " + r.error());
        return;
    }
    vistelAssetBundleInfos = std::move(read);
}

void VistelAssetLoader::SaveVistelAssetBundleInfoList() {
    Prefs::SetString(vistelAssetBundleInfoPrefKey, WriteJson(vistelAssetBundleInfos, false));
}

std::string VistelAssetLoader::SceneArchiveAddress(const std::string& scene) {
    std::string segment = scene;
    std::replace(segment.begin(), segment.end(), '.', '_');
    // ApiEndpoint ends with "/": the two slashes are sent as they are.
    return ApiEndpoint() + "/assetbundles/Android/" + segment;
}

void VistelAssetLoader::UseCredentialsForSceneArchives() {
    ArchiveCache::SetCredentialsSource(&VistelPasswordModal::Credentials);
}

}  // namespace vistel
