/*
 * Decides whether a cached file can be kept, by comparing its length on disk and two stamps from
 * the preference store with the record's values. A finished download leaves PrefsNeedSaving set;
 * the main thread then stores the stamps through SavePendingPrefs, and CheckCache compares against
 * them later. The file's bytes are not hashed here, so the stored checksum only tells which
 * version was fetched. The rest derives paths, keys and error texts from the record and reads the
 * server's error header for the download code.
 */
#include "content/vistel_data_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "content/vistel_asset_loader.h"
#include "platform/core/main_thread.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"

namespace vistel {

VistelDataFile::VistelDataFile(std::pmr::memory_resource* texts)
    : filename(texts), slug(texts), path(texts), mime_type(texts) {}

void VistelDataFile::Fields(FieldVisitor& v) {
    v("filename", filename);
    v("slug", slug);
    v("path", path);
    v("size", size);
    v("updated_at", updated_at);
    v("mime_type", mime_type);
    v("checksum", checksum);
}

// Counts separators, so "a/b.json" has depth 2 and "a/b/c.json" depth 3, which is no longer below
// MaxFolderDepth.
int VistelDataFile::GetFolderDepth() const {
    return int(std::count(path.begin(), path.end(), '/')) + 1;
}

bool VistelDataFile::InFolder(std::string_view subfolder) const {
    std::string_view rest = path;
    while (true) {
        size_t slash = rest.find('/');
        // Without a further slash, substr takes all that remains, so the last segment, the file's
        // own, is compared too: "a/b/c" tests "a", "b" and "c".
        if (rest.substr(0, slash) == subfolder) return true;
        if (slash == std::string_view::npos) return false;
        rest.remove_prefix(slash + 1);
    }
}

bool VistelDataFile::IsStartConfigFile() const {
    // The depth comes from `path` but the suffix test looks at `filename`, and accepts ".json"
    // anywhere in it, not just at the end.
    return GetFolderDepth() < MaxFolderDepth && filename.find(".json") != std::string::npos;
}

std::optional<std::string> VistelDataFile::ErrorText() const {
    // The lock covers the copy into the return value, so a reader never sees a text that is half
    // replaced.
    std::lock_guard lock(m_errorMutex);
    return m_errorText;
}

void VistelDataFile::SetErrorText(std::string text) {
    std::lock_guard lock(m_errorMutex);
    m_errorText = std::move(text);
}

std::string VistelDataFile::StampKey(std::string_view prefix) const {
    std::string key;
    key.reserve(prefix.size() + slug.size());
    key.append(prefix).append(slug);
    return key;
}

std::string VistelDataFile::LocalFilename() const { return Files::Join(VistelAssetLoader::LocalDataRoot(), filename); }

// Plain concatenation: no separator is put between the endpoint and the path.
std::string VistelDataFile::DownloadUrl() const { return VistelAssetLoader::ApiEndpoint().append(path); }

bool VistelDataFile::HasSafeFilename() const { return Files::IsPlainName(filename); }

void VistelDataFile::RefuseFilename(const char* operation) {
    // The name comes from the server: show it without control characters.
    std::string shown;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
    // shown as "?".
    for (char c : filename) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    Log::Error("VistelDataFile.{0}: refused the file name \"{1}\": not a plain file name", operation, shown);
    std::lock_guard lock(m_errorMutex);
    // An earlier error is kept. The text is assigned directly because SetErrorText would lock the
    // same non-recursive mutex again.
    if (!m_errorText) m_errorText = Format("Error downloading {0}: {1}", shown, "not a plain file name");
}

void VistelDataFile::CheckCache() {
    VISTEL_MAIN_THREAD_ONLY("VistelDataFile.CheckCache");
    // The download thread owns the state while it runs.
    if (IsLoading.load()) return;
    if (!HasSafeFilename()) {
        RefuseFilename("CheckCache");
        downloadedBytes = 0;
        IsCached = false;
        return;
    }
    // A copy a download has just finished and verified has no stamps yet: saved now, it is
    // checked like any other instead of being taken for one whose stamps were never saved.
    SavePendingPrefs();
    // A copy a batch has just downloaded and is about to flush: current, its stamps follow.
    if (IsCached.load() && m_awaitsFlush.load()) {
        // Returning here skips the stamp comparison, which would delete the fresh copy for lack of
        // saved stamps. PrefsNeedSaving stays set for a later call.
        Log::Info("CheckCache {0} in cache", filename);
        return;
    }
    const std::string local = LocalFilename();
    // One stat for both "is it there" and "how long is it".
    auto length = Files::Size(local);
    // A file that exists but whose length cannot be read is not missing; when online it falls
    // through to the removal below.
    if (!length && !Files::Exists(local)) {
        Log::Warning("CheckCache {0} not in cache", filename);
        CheckedAs(CacheHistory::Missing);
        downloadedBytes = 0;
        IsCached = false;
        return;
    }
    // Offline, the copy is accepted without comparing size or stamps, since a deleted one could
    // not be fetched again.
    if (!Network::IsReachable()) {
        Log::Warning("CheckCache {0} offline, using cached file", filename);
        CheckedAs(CacheHistory::Current);
        IsCached = true;
        Log::Info("CheckCache {0} in cache", filename);
        return;
    }
    downloadedBytes = length ? *length : 0;
    bool current = false;
    // The tests run from size to checksum to updated_at, and the first mismatch decides. A missing
    // checksum stamp rejects the copy, while a missing updated_at stamp is tolerated.
    if (!length || *length != size) {
        Log::Warning("CheckCache {0} has different size {1} on disk, {2} in config", filename, downloadedBytes.load(), size);
    } else if (auto stored = StoredUint(PrefChecksumKey()); !stored) {
        // A copy whose stamps were never saved cannot be trusted.
    } else if (*stored != checksum) {
        Log::Warning("CheckCache {0} has different checksum", filename);
    } else if (auto updated = StoredUint(PrefUpdatedAtKey()); !updated || *updated == updated_at) {
        current = true;
    } else {
        Log::Warning("CheckCache {0} has different updated_at", filename);
    }
    if (current) {
        CheckedAs(CacheHistory::Current);
        IsCached = true;
        Log::Info("CheckCache {0} in cache", filename);
        return;
    }
    Files::Remove(local);
    downloadedBytes = 0;
    Log::Warning("CheckCache {0} removed old version", filename);
    // DownloadThread reads this finding later: after Changed it records DownloadedChanged,
    // otherwise DownloadedNew.
    CheckedAs(CacheHistory::Changed);
    IsCached = false;
}

void VistelDataFile::CheckedAs(CacheHistory finding) {
    const CacheHistory now = m_history.load();
    if (now != CacheHistory::DownloadedNew && now != CacheHistory::DownloadedChanged) m_history = finding;
}

// Writes the record's own values, not anything measured on the file, so it is right only for a
// copy that matches the record.
void VistelDataFile::SavePrefs() {
    VISTEL_MAIN_THREAD_ONLY("VistelDataFile.SavePrefs");
    SetUint(PrefChecksumKey(), checksum);
    SetUint(PrefUpdatedAtKey(), updated_at);
    Log::Info("CheckCache {0} saved checksum", filename);
}

void VistelDataFile::SavePendingPrefs() {
    if (!PrefsNeedSaving.load() || m_awaitsFlush.load()) return;
    SavePrefs();
    // Cleared only after both stamps are written; the early return above leaves the flag set, so a
    // later call can still save them.
    PrefsNeedSaving = false;
}

namespace {
// A default no stored stamp can equal: Base64 never holds a control character.
constexpr std::string_view kAbsent = "\x01";
}  // namespace

std::optional<uint32_t> VistelDataFile::DecodeUint(std::string_view text) {
    auto bytes = Base64Decode(text);
    if (!bytes || bytes->size() < 4) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not overflow a
    // signed int. Bytes 78 56 34 12 (hex) give 0x12345678.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint32_t VistelDataFile::GetUint(const std::string& key) { return DecodeUint(Prefs::GetString(key)).value_or(0); }

std::optional<uint32_t> VistelDataFile::StoredUint(const std::string& key) {
    // One lookup instead of HasKey and then GetString: the store is asked thousands of times
    // in a row at start.
    const std::string text = Prefs::GetString(key, kAbsent);
    // Only when the default comes back is a second lookup made, to tell a missing key from a
    // stored text that happens to equal it.
    if (text == kAbsent) return Prefs::HasKey(key) ? std::optional<uint32_t>(0) : std::nullopt;
    // Stored text that does not decode counts as 0, not as missing, so CheckCache sees a mismatch
    // unless the record's value is 0 too.
    return DecodeUint(text).value_or(0);
}

void VistelDataFile::SetUint(const std::string& key, uint32_t value) {
    // Shifts fix the byte order whatever the processor's: 1 becomes 01 00 00 00, stored as
    // "AQAAAA==".
    const char bytes[4] = {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF), char(value >> 24 & 0xFF)};
    // The explicit length keeps zero bytes, which would otherwise end the text early.
    Prefs::SetString(key, Base64Encode(std::string_view(bytes, 4)));
}

// DownloadThread gives up on status 400 only with code 12, so a 0 from here leaves such a response
// open to a retry.
int32_t VistelDataFile::GetApiXError(const HttpResponse& response) {
    auto header = response.Header("x-error");
    return header ? ParseApiXError(*header) : 0;
}

int32_t VistelDataFile::ParseApiXError(std::string_view header) {
    std::string_view code(header);
    code = code.substr(0, code.find(' '));
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (!code.empty() && code.front() == '+') code.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    // The whole code must be consumed: "12 text" gives 12, but "12a", a leading blank and
    // 3000000000, which overflows, all give 0.
    if (ec != std::errc() || end != code.data() + code.size() || code.empty()) return 0;
    return value;
}

std::string VistelDataFile::GetApiErrorText(const HttpResponse& response) {
    std::string text = "[" + std::to_string(response.status()) + "]";
    if (auto header = response.Header("x-error")) text += " " + *header;
    return text;
}

}  // namespace vistel
