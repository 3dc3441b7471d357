#pragma once
// The content loader's class-wide content state: where the cache lives and where the
// content server is. The loader component itself (start-up, asset list, batches) builds on
// these values.
//
// The values are written on the main thread before any download starts; download threads
// take what they need when a download is started.

#include <memory>
#include <string>

#include "content/vistel_asset_bundle_info_list.h"

namespace vistel {

class VistelConfig;

class VistelAssetLoader {
public:
    // The persistent data folder followed by "/".
    static std::string localCachePath;
    // Scheme of the content endpoint.
    static std::string ApiPrefix;
    // Content endpoint without scheme: host + "/2/".
    static std::string apiEndpoint;

    // The application version; a configuration is accepted only with this version.
    static std::string Version;

    // The merged configuration, and whether it is loaded and accepted (main thread only).
    static bool configReady;
    static std::shared_ptr<VistelConfig> config;
    static bool ConfigReady() { return configReady; }
    static const std::shared_ptr<VistelConfig>& Config() { return config; }

    // "https://" + host + "/2/".
    static std::string ApiEndpoint() { return ApiPrefix + apiEndpoint; }
    // The cache folder of all content files.
    static std::string LocalDataRoot() { return localCachePath + "vistel"; }

    // apiEndpoint = host ("name[:port]") + "/2/".
    static void SetContentHost(const std::string& host);
    static constexpr const char* DefaultContentHost = "localhost";

    // Scene archive versions this device holds (vistel_asset_loader_bundles.cpp): kept as
    // compact JSON under the preference key; main thread only.
    static std::string vistelAssetBundleInfoPrefKey;
    static VistelAssetBundleInfoList vistelAssetBundleInfos;
    static VistelAssetBundleInfoList& VistelAssetBundleInfos() { return vistelAssetBundleInfos; }
    static void LoadVistelAssetBundleInfoList();
    static void SaveVistelAssetBundleInfoList();
    // ApiEndpoint + "/assetbundles/Android/" + the scene name with "." as "_" (two slashes).
    static std::string SceneArchiveAddress(const std::string& scene);
    // Scene archive downloads answer the server's challenge with the prompt's credentials.
    static void UseCredentialsForSceneArchives();

    static void ResetStatics();
};

}  // namespace vistel
