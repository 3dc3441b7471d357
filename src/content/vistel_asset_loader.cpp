#include "content/vistel_asset_loader.h"

namespace vistel {

std::string VistelAssetLoader::Version = "4.1.2";
bool VistelAssetLoader::configReady = false;
std::shared_ptr<VistelConfig> VistelAssetLoader::config;
std::string VistelAssetLoader::localCachePath;
std::string VistelAssetLoader::ApiPrefix = "https://";
std::string VistelAssetLoader::apiEndpoint = std::string(VistelAssetLoader::DefaultContentHost) + "/2/";
std::string VistelAssetLoader::vistelAssetBundleInfoPrefKey = "vistelAssetBundleInfos";

void VistelAssetLoader::SetContentHost(const std::string& host) { apiEndpoint = host + "/2/"; }

void VistelAssetLoader::ResetStatics() {
    localCachePath.clear();
    ApiPrefix = "https://";
    SetContentHost(DefaultContentHost);
    configReady = false;
    config.reset();
    vistelAssetBundleInfoPrefKey = "vistelAssetBundleInfos";
    vistelAssetBundleInfos = VistelAssetBundleInfoList();
}

}  // namespace vistel
