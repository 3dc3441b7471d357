#pragma once
// The scene archives of the content server, cached on disk by (address, version), and
// the archives opened from them.
//
// Cache layout (FORMAT.md §3): <root>/<first 32 hex digits of SHA-256(address)>/<version>.zip,
// with address.txt beside it. The root defaults to Files::DataPath() + "/archives".
//
// Fetch(address, version):
// - cached (and its file opens as a scene archive): served with no network access;
// - otherwise downloaded over HTTPS with the content client's rules (TLS validated,
//   Basic credentials from the credentials source answered on the server's challenge)
//   into a temporary file of that folder, which must be a 200 answer of the announced
//   length and pass SceneArchive::Verify; only then is it renamed into place (and the
//   other versions of that address removed). A failed, cut short or damaged download
//   leaves nothing behind. A cached file that no longer opens is removed and fetched again.
//
// Opened archives stay open until released (ReleaseAll, or SceneArchive::Release);
// Take of a second request for an archive already open returns the open one.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/scene/archive_request.h"
#include "platform/scene/scene_archive.h"

namespace vistel {

class ArchiveCache {
public:
    static std::string Root();
    static void SetRoot(std::string root);
    // The file an (address, version) is cached in.
    static std::string PathFor(std::string_view address, uint32_t version);
    static bool IsCached(std::string_view address, uint32_t version);

    static std::shared_ptr<ArchiveRequest> Fetch(std::string address, uint32_t version);

    // Where download credentials come from (read on the main thread when a fetch starts);
    // none: downloads go without credentials.
    using CredentialsSource = std::function<std::optional<HttpCredentials>()>;
    static void SetCredentialsSource(CredentialsSource source);

    // Archives opened and not released, in opening order.
    static std::vector<std::shared_ptr<SceneArchive>> Loaded();
    // Releases every open archive (see SceneArchive::Release). Resources::UnloadUnusedAssets
    // frees what the remaining ones no longer need.
    static void ReleaseAll(bool withLoadedObjects);

    static void ResetStatics();

private:
    friend class ArchiveRequest;
    // Opens the cached file of a request's (address, version), or returns the open archive.
    static Result<std::shared_ptr<SceneArchive>> OpenCached(const std::string& address, uint32_t version);
    // Registers a taken archive's scenes and keeps it open; another version of the same
    // address that is open is released first (its loaded objects stay).
    static void Adopt(const std::shared_ptr<SceneArchive>& archive);
    static std::string s_root;
    static CredentialsSource s_credentials;
    static std::vector<std::shared_ptr<SceneArchive>> s_loaded;
};

}  // namespace vistel
