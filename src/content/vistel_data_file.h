#pragma once
// One file of the asset list: its name in the cache, its place on the content server
// and the stamps that tell whether a cached copy is current.
//
// The first fields below are the asset list document's; the record is held by shared
// pointer (VistelDataList::assets) because the cache state added to it is atomic and
// therefore not copyable. A list read from a document makes its records and their texts in
// one arena of its own (VistelDataList), and each pointer to one of them keeps that arena
// alive; a record made on its own keeps its texts on the heap. The texts are never changed
// once the record is shared: threads read them without a lock.
//
// Cache state and threads: Download(true) runs the download on the calling thread (a
// loader thread); Download(false) hands it to one of a fixed set of download workers shared
// by the process (it waits in order while all of them are busy). Destroying the record ends
// its download and waits for it (a matter of milliseconds), so a record may be held in any
// way; but a record must outlive a Download(true) call made on it from another thread.
// While IsLoading is true the thread running the download is the only writer of the state
// fields; otherwise the main thread is. The state fields are atomic and ErrorText is replaced
// whole under a lock, so that any thread may read them at any time. The preference store
// is main-thread only: threads never save stamps, they leave that to the caller
// (PrefsNeedSaving).
//
// Safety: a `filename` that is not a plain name (Files::IsPlainName: empty, ".", "..", or
// with "/", "\\", NUL or another control character) is refused before any file operation;
// nothing is ever written outside the cache folder. The batches skip such a file.
//
// Every download writes a temporary file of its own in the cache folder, which replaces
// the cached copy only once its length equals `size`. Two records of the same `filename`
// never download at once: the second waits for the first, and takes its copy when both
// describe the same file (size, checksum, updated_at), instead of fetching it again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/core/fields.h"
#include "platform/net/http_credentials.h"
#include "platform/store/files.h"

namespace vistel {

class HttpResponse;

class VistelDataFile {
public:
    VistelDataFile() = default;
    // A record whose texts allocate from `texts` (its list's arena), which outlives it.
    explicit VistelDataFile(std::pmr::memory_resource* texts);
    ~VistelDataFile();
    VistelDataFile(const VistelDataFile&) = delete;
    VistelDataFile& operator=(const VistelDataFile&) = delete;

    // Files of the asset list with a folder depth below this whose name contains
    // ".json" are the configuration files fetched at start.
    static constexpr int MaxFolderDepth = 3;

    // Name under which the file is cached and by which other documents refer to it.
    std::pmr::string filename;
    // Stable identifier; suffix of the file's stored cache stamps.
    std::pmr::string slug;
    // Relative to the content endpoint, segments separated by "/".
    std::pmr::string path;
    uint32_t size = 0;
    uint32_t updated_at = 0;
    std::pmr::string mime_type;
    uint32_t checksum = 0;

    void Fields(FieldVisitor& v);

    // Number of "/"-separated segments of `path`; a path without "/" has depth 1.
    int GetFolderDepth() const;
    // True when some segment of `path` equals `subfolder` exactly.
    bool InFolder(std::string_view subfolder) const;
    // A configuration file fetched at start: depth below MaxFolderDepth, ".json" in the name.
    bool IsStartConfigFile() const;

    // ---- cache state (not part of the document) ----

    // The last attempt failed transiently; the next one starts after a pause.
    std::atomic<bool> IsWaiting{false};
    // A download is in progress (set before its thread starts, cleared when it ends for good).
    std::atomic<bool> IsLoading{false};
    // The local copy is complete and current.
    std::atomic<bool> IsCached{false};
    // Bytes of the local copy (after a cache check) or received in the current attempt.
    std::atomic<uint64_t> downloadedBytes{0};
    // Cached by a download; its stamps are still to be saved by the main thread. Set by the
    // download before IsCached, so that whoever sees the fresh copy cached also sees this.
    std::atomic<bool> PrefsNeedSaving{false};

    uint64_t DownloadedBytes() const { return downloadedBytes.load(); }

    // What this process has done with the file, for reports: the finding of its last cache
    // check, until a download caches it; that is kept, whatever later checks find.
    enum class CacheHistory : uint8_t { Unchecked, Current, Missing, Changed, DownloadedNew, DownloadedChanged };
    [[nodiscard]] CacheHistory History() const { return m_history.load(); }
    // The text of the final failure; once set it is never cleared.
    std::optional<std::string> ErrorText() const;

    // The cache folder joined with `filename`.
    std::string LocalFilename() const;
    std::string BaseLocalFilename() const { return LocalFilename(); }
    // The content endpoint + `path`.
    std::string DownloadUrl() const;
    // The stored cache stamps: these prefixes followed by `slug`.
    static constexpr std::string_view ChecksumPrefKeyPrefix = "checksum";
    static constexpr std::string_view UpdatedAtPrefKeyPrefix = "updated_at";
    std::string PrefChecksumKey() const { return StampKey(ChecksumPrefKeyPrefix); }
    std::string PrefUpdatedAtKey() const { return StampKey(UpdatedAtPrefKeyPrefix); }
    // `filename` is a plain name (Files::IsPlainName).
    bool HasSafeFilename() const;

    // Decides whether the local copy is current; sets IsCached and downloadedBytes and
    // deletes a copy that is not. A copy a download has just finished has its stamps saved
    // first (SavePendingPrefs), so it is never taken for one without stamps. Main thread.
    // Does nothing while a download runs.
    void CheckCache();
    // Starts a download, unless the file is cached or loading (then false, nothing done).
    // Transient failures are retried without end while the device has a network; a failed
    // attempt while it has none (Network::IsReachable false) ends the download for good,
    // with the ErrorText "Error downloading <filename>: the device has no network".
    // sync false: queued for a download worker, true at once. sync true: runs on the calling
    // thread and returns whether it ended without a final failure. Main thread (sync false)
    // or a loader thread. `credentials` answer the server's Basic challenge (none: the server
    // gets no credentials). `flush`: Yes puts the copy on the disk before it replaces the
    // cached one; No leaves that to the caller, which flushes a batch of files at once
    // (FlushGroup) and then calls DataFlushed: until then the stamps wait (see SavePendingPrefs).
    bool Download(bool sync, std::optional<HttpCredentials> credentials, FlushToDisk flush = FlushToDisk::Yes);
    // Stores the stamps of the file (main thread).
    void SavePrefs();
    // SavePrefs when a download has cached the file since its stamps were last saved
    // (PrefsNeedSaving), then clears the flag; not before the copy's data is on the disk
    // (AwaitsFlush), so that stamps never describe bytes a power loss could still take.
    // Main thread.
    void SavePendingPrefs();
    // A download without its flush cached the file; its data is not known to be on the disk.
    bool AwaitsFlush() const { return m_awaitsFlush.load(); }
    // The caller of Download(…, FlushToDisk::No) has flushed the copy. Any thread.
    void DataFlushed() { m_awaitsFlush = false; }

    // A 32-bit stamp in the preference store: Base64 of its four bytes, little-endian.
    static uint32_t GetUint(const std::string& key);
    static void SetUint(const std::string& key, uint32_t value);
    // The stamp a stored text encodes (its first four bytes); none when it is not Base64
    // of at least four bytes.
    [[nodiscard]] static std::optional<uint32_t> DecodeUint(std::string_view text);

    // The "x-error" header's code (the text before its first blank, in decimal); 0 when
    // absent or not a number.
    static int32_t GetApiXError(const HttpResponse& response);
    // The code of an "x-error" header value: the text before its first blank, in decimal
    // with an optional "+"; 0 when it is not a number within 32 bits.
    static int32_t ParseApiXError(std::string_view header);
    // "[" + status + "]", then a blank and the whole "x-error" header when it is present.
    static std::string GetApiErrorText(const HttpResponse& response);

    // ---- for tests and shutdown ----
    // The pause between attempts (1000 ms), the time-out for obtaining a response
    // (5000 ms) and the longest wait for further body bytes (30000 ms).
    static void SetRetryPauseMs(int ms);
    static void SetResponseTimeoutMs(int ms);
    static void SetReadTimeoutMs(int ms);
    // Ends every running download at its next step (the file stays uncached, without an
    // error), then waits for the threads; false when some are still running at the deadline.
    [[nodiscard]] static bool AbortDownloads(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits until no download thread runs; false at the deadline.
    [[nodiscard]] static bool WaitForDownloads(std::chrono::milliseconds deadline);
    static int RunningDownloads();
    // Downloads that ended with the file cached since the process started (files, bytes).
    struct DownloadTotals {
        uint64_t files = 0, bytes = 0;
    };
    static DownloadTotals CompletedDownloads();
    static void ResetStatics();

private:
    struct Job;
    void DownloadThread(const Job& job);
    void SetErrorText(std::string text);
    void FinalFailure(std::string text);
    void RefuseFilename(const char* operation);
    std::string StampKey(std::string_view prefix) const;
    // GetUint of a stored key; none when the key is not stored.
    static std::optional<uint32_t> StoredUint(const std::string& key);
    friend struct DownloadWorkers;

    static std::atomic<uint64_t> s_completedFiles, s_completedBytes;
    mutable std::mutex m_errorMutex;
    std::optional<std::string> m_errorText;
    std::atomic<bool> m_awaitsFlush{false};
    // Ends the running download (guarded by the class-wide download lock).
    // Made for each download: a record that never downloads (most of a long list) allocates nothing here.
    std::stop_source m_stop{std::nostopstate};
    std::atomic<CacheHistory> m_history{CacheHistory::Unchecked};
    void CheckedAs(CacheHistory finding);
};

}  // namespace vistel
