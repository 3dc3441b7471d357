/*
 * Points process-wide settings at one data folder and one local server, starts the application on
 * them, and afterwards clears that state so that another start can follow in the same process.
 */
#include "startup/application_run.h"

#include "app/application_start.h"
#include "app/application_statics.h"
#include "content/vistel_asset_loader.h"
#include "platform/input/screen.h"
#include "platform/net/http_client.h"
#include "platform/net/net_workers.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "support/child_server.h"

namespace vistel::bench {

Result<void> PrepareStart(const std::string& data, const ChildServer& server) {
    Files::SetDataPath(data);
    auto opened = Prefs::Open(Files::Join(data, "prefs.db"));
    HttpClient::SetCaFile(server.caFile());
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(server.port()));
    // Only opening the preferences decides the result; the certificate and host are set even when
    // it fails.
    return opened;
}

void BootApplication() {
    Screen::SetSize(1080, 1920);
    StartApplication();
}

// Needs the preferences open, so it belongs between PrepareStart and EndStart.
void StoreFirstRunChoices() {
    Prefs::SetString("vistel_language", "EN");
    Prefs::SetInt("CountlyOptOut", 0);
}

void EndStart() {
    ResetApplicationStatics();
    NetWorkers::ResetStatics();
    Prefs::Close();
}

}  // namespace vistel::bench
