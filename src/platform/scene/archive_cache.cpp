/*
 * Turns an address and version into an open scene archive by the cheapest route: one already open,
 * then the file on disk, then a download on the request's own thread. Fetch only fills in a
 * request; an archive joins the list of open ones when the request's Take passes it to Adopt.
 * Released entries are skipped or erased when the list is next used. The statics have no lock, so
 * the download thread must not touch them.
 */
#include "platform/scene/archive_cache.h"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "platform/store/files.h"

namespace vistel {

std::string ArchiveCache::s_root;
ArchiveCache::CredentialsSource ArchiveCache::s_credentials;
std::vector<std::shared_ptr<SceneArchive>> ArchiveCache::s_loaded;

namespace {

// Two digits for each of the first 16 digest bytes give 32, high half first: a byte 0xA7 adds
// "a7". The version is not part of the key, so all versions of an address share one folder.
std::string AddressKey(std::string_view address) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(address.data(), address.size(), md, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < 16 && i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

}  // namespace

std::string ArchiveCache::Root() { return s_root.empty() ? Files::Join(Files::DataPath(), "archives") : s_root; }
void ArchiveCache::SetRoot(std::string root) { s_root = std::move(root); }

std::string ArchiveCache::PathFor(std::string_view address, uint32_t version) {
    return Files::Join(Files::Join(Root(), AddressKey(address)), std::to_string(version) + ".zip");
}

bool ArchiveCache::IsCached(std::string_view address, uint32_t version) { return Files::Exists(PathFor(address, version)); }

void ArchiveCache::SetCredentialsSource(CredentialsSource source) { s_credentials = std::move(source); }

std::shared_ptr<ArchiveRequest> ArchiveCache::Fetch(std::string address, uint32_t version) {
    std::shared_ptr<ArchiveRequest> req(new ArchiveRequest(address, version));
    for (auto& a : s_loaded)
        if (a->address() == address && a->version() == version && !a->released()) {
            req->m_archive = a;
            req->m_fromCache = true;
            req->Finish("");
            return req;
        }
    std::string path = PathFor(address, version);
    if (Files::Exists(path)) {
        auto opened = SceneArchive::Open(path, address, version);
        if (opened) {
            req->m_archive = *opened;
            req->m_fromCache = true;
            req->Finish("");
            return req;
        }
        Log::Warning("ArchiveCache: the cached archive of {0} version {1} does not open ({2}); fetching it again",
                     address, version, opened.error());
        // Gone before the download starts, so a failed download does not leave the broken file to
        // be found again.
        Files::Remove(path);
    }
    std::string dir = path.substr(0, path.rfind('/'));
    if (auto made = Files::MakeDirs(dir); !made) {
        req->Finish("download of " + address + " failed: " + made.error());
        return req;
    }
    std::optional<HttpCredentials> credentials;
    if (s_credentials) credentials = s_credentials();
    // The thread gets a plain pointer: a shared one would keep the request alive until the
    // download ended, so dropping the request could not abandon it. The destructor joins the
    // thread, which keeps the pointer valid.
    ArchiveRequest* raw = req.get();
    req->m_thread = std::jthread([raw, credentials = std::move(credentials), path](std::stop_token stop) mutable {
        raw->Download(stop, std::move(credentials), path);
    });
    return req;
}

Result<std::shared_ptr<SceneArchive>> ArchiveCache::OpenCached(const std::string& address, uint32_t version) {
    for (auto& a : s_loaded)
        if (a->address() == address && a->version() == version && !a->released()) return a;
    auto opened = SceneArchive::Open(PathFor(address, version), address, version);
    if (!opened) return Fail("the archive of " + address + " version " + std::to_string(version) +
                             " cannot be opened: " + opened.error());
    return *opened;
}

void ArchiveCache::Adopt(const std::shared_ptr<SceneArchive>& archive) {
    // Take calls this each time it succeeds, so an archive already listed must not be registered
    // twice.
    if (std::find(s_loaded.begin(), s_loaded.end(), archive) != s_loaded.end()) return;
    // Walks a copy, so the loop does not depend on what a release does to the list. With version 3
    // open and 4 taken, 3 is released and erased below, then 4 is appended.
    for (auto& other : std::vector(s_loaded))
        if (other->address() == archive->address() && !archive->address().empty()) {
            Log::Warning("ArchiveCache: version {0} of {1} replaces the open version {2}", archive->version(),
                         archive->address(), other->version());
            other->Release(false);
        }
    std::erase_if(s_loaded, [](auto& a) { return a->released(); });
    archive->Register();
    s_loaded.push_back(archive);
    Resources::Track(archive);
}

std::vector<std::shared_ptr<SceneArchive>> ArchiveCache::Loaded() {
    std::erase_if(s_loaded, [](auto& a) { return a->released(); });
    return s_loaded;
}

void ArchiveCache::ReleaseAll(bool withLoadedObjects) {
    // The list is emptied first, so nothing that runs during a release finds these archives in it.
    auto all = std::move(s_loaded);
    s_loaded.clear();
    for (auto& a : all) a->Release(withLoadedObjects);
}

void ArchiveCache::ResetStatics() {
    s_root.clear();
    s_credentials = nullptr;
    s_loaded.clear();
}

}  // namespace vistel
