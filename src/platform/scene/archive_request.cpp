/*
 * Runs one download from HTTP request to cached file and hands the outcome from a worker thread to
 * the main thread. The worker runs Download, which writes a temporary file, checks it, commits it
 * and reports through Finish; the main thread polls isDone and then calls Take. Counters and
 * status are atomics and the error text sits behind the mutex. The done flag is set last, so what
 * was written before it is visible once isDone is true.
 */
#include "platform/scene/archive_request.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/archive_cache.h"
#include "platform/scene/scene_archive.h"
#include "platform/store/files.h"

namespace vistel {

namespace fs = std::filesystem;

ArchiveRequest::~ArchiveRequest() { Dispose(); }

// With the whole body in, this reads 0.99 rather than 1, because the check and the rename are
// still to come: 250 of 1000 bytes give 0.25, 1000 of 1000 give 0.99 until Finish.
float ArchiveRequest::progress() const {
    if (isDone()) return 1.0f;
    uint64_t total = m_total.load(), got = m_received.load();
    if (total == 0) return 0.0f;
    return got >= total ? 0.99f : float(double(got) / double(total));
}

bool ArchiveRequest::ok() const {
    if (!isDone()) return false;
    std::lock_guard lock(m_mutex);
    return m_error.empty();
}

std::string ArchiveRequest::error() const {
    if (!isDone()) return {};
    std::lock_guard lock(m_mutex);
    return m_error;
}

void ArchiveRequest::Finish(std::string error) {
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }
    m_done.store(true, std::memory_order_release);
}

// Blocks until the worker has left Download, which uses this object through a plain pointer. After
// the join the thread is no longer joinable, so a second call does nothing.
void ArchiveRequest::Dispose() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

Result<std::shared_ptr<SceneArchive>> ArchiveRequest::Take() {
    if (!isDone()) return Fail("the archive of " + m_address + " is still being fetched");
    if (!ok()) return Fail(error());
    // A download leaves only the file, so the first Take opens it here; an archive released since
    // is opened again the same way.
    if (!m_archive || m_archive->released()) {
        auto opened = ArchiveCache::OpenCached(m_address, m_version);
        if (!opened) return Fail(opened.error());
        m_archive = *opened;
    }
    ArchiveCache::Adopt(m_archive);
    return m_archive;
}

void ArchiveRequest::Download(std::stop_token stop, std::optional<HttpCredentials> credentials, std::string target) {
    std::string what = "download of " + m_address;
    HttpRequest req;
    req.url = m_address;
    req.basic = std::move(credentials);
    req.stop = stop;
    HttpResult got = HttpClient::Get(std::move(req));
    if (got.response) m_status = got.response->status();
    if (!got) return Finish(what + " failed: " + got.error);
    HttpResponse& res = *got.response;
    if (res.status() != 200)
        return Finish(what + " failed: HTTP " + std::to_string(res.status()) + " " + res.statusName());
    // Without an announced length the total stays 0: progress stays 0 and the length check below
    // is skipped.
    if (auto len = res.contentLength()) m_total = *len;

    // The folder again: a failed fetch of the same address may have removed it meanwhile.
    if (auto made = Files::MakeDirs(fs::path(target).parent_path().string()); !made)
        return Finish(what + " failed: " + made.error());
    auto out = AtomicFile::Create(target);
    if (!out) return Finish(what + " failed: " + out.error());
    auto abandon = [&](std::string why) {
        // The partial file must go first, or the folder would not be empty and could not be
        // removed.
        out->Discard();
        std::error_code ec;
        fs::remove(fs::path(target).parent_path(), ec);  // only when nothing else is in it
        Finish(what + " failed: " + why);
    };
    std::vector<char> buf(1 << 16);
    for (;;) {
        if (stop.stop_requested()) return abandon("abandoned");
        auto n = res.Read(buf);
        if (!n) return abandon(n.error());
        if (*n == 0) break;
        if (auto w = out->Write(std::string_view(buf.data(), *n)); !w) return abandon(w.error());
        m_received += *n;
    }
    uint64_t total = m_total.load(), received = m_received.load();
    if (total && received != total)
        return abandon("the body ended after " + std::to_string(received) + " of " + std::to_string(total) + " bytes");
    // Checked before it takes the place of an older copy.
    auto check = SceneArchive::Verify(out->tempPath());
    if (!check) return abandon("not a scene archive: " + check.error());
    // Last point at which a stop counts: after the commit the file is in the cache.
    if (stop.stop_requested()) return abandon("abandoned");
    if (auto moved = out->Commit(); !moved) return abandon(moved.error());

    // One copy per address: the versions it replaces go. The address is noted for people
    // looking into the folder.
    std::error_code ec;
    // Runs only after the commit, so a failed download leaves older versions alone. For 5.zip, a
    // 4.zip beside it goes and address.txt stays.
    fs::path keep(target);
    for (auto& e : fs::directory_iterator(keep.parent_path(), ec))
        if (e.path().extension() == ".zip" && e.path().filename() != keep.filename()) fs::remove(e.path(), ec);
    std::string note = (keep.parent_path() / "address.txt").string();
    if (!Files::Exists(note))
        if (auto noted = Files::WriteAtomic(note, m_address + "\n"); !noted)
            Log::Warning("ArchiveRequest: " + noted.error());
    Finish("");
}

}  // namespace vistel
