/*
 * Turns a content folder into the served tree. Pack resolves both paths, scans the source, locks
 * the output folder and builds everything in a staging folder beside OUT/2. Worker threads take
 * items from one shared index and either copy a file, getting its checksum, or write a scene
 * archive, while the calling thread reports progress. Once they are joined, the asset list is
 * written from the checksums, the tree is flushed if asked, and SwapIn makes it visible. Nothing
 * touches OUT/2 before the swap, so every earlier return leaves it alone.
 */
#include "pack/packer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

#include "pack/asset_list_json.h"
#include "pack/content_scan.h"
#include "pack/name_rules.h"
#include "pack/scene_archive_writer.h"
#include "platform/core/result.h"

namespace vistel::pack {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr const char* kStagingPrefix = ".2.staging-";
constexpr const char* kOldPrefix = ".2.old-";
constexpr const char* kLockName = ".vistel-pack.lock";

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes all of `bytes`; on false errno says why (a short write is followed by the one
// that names the cause, such as a full disk).
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Compares text only, so both paths must already be canonical. The added slash keeps "/data/packs"
// from counting as inside "/data/pack".
bool Inside(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    int get() const { return m_fd; }
    // Closes now, reporting what a late write error looks like.
    bool Close() {
        const int fd = m_fd;
        // Cleared so that the destructor does not close the same number again, even when close()
        // fails.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies one source file (in the kernel where it can) and returns the CRC32 of the copy
// as written, so that the listed checksum is that of the served bytes. The source must
// still be what the scan saw, before and after: a file that an editor rewrites mid-pack
// would otherwise be listed with a size or stamp it does not have.
Result<uint32_t> CopyFile(const SourceFile& f, const std::string& dst, std::vector<unsigned char>& buf,
                          std::atomic<uint64_t>& doneBytes) {
    Fd in(::open(f.absPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return Fail(Errno("cannot read " + f.path));
    struct stat st;
    auto unchanged = [&] {
        return ::fstat(in.get(), &st) == 0 && uint64_t(st.st_size) == f.size && st.st_mtim.tv_sec == f.mtime;
    };
    if (!unchanged()) return Fail(f.path + ": changed while packing; pack again");
    // Saved now because the second check overwrites st.
    const struct timespec stamp = st.st_mtim;
    // Opened for reading too, because the mapping below reads the copy back through this
    // descriptor.
    Fd out(::open(dst.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) return Fail(Errno("cannot create " + dst));

    uint64_t copied = 0;
    bool kernelCopy = true;
    while (copied < f.size) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, f.size - copied, 0);
            // The fallback is chosen only before the first byte is copied; the same error later
            // ends the copy as a failure.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) &&
                copied == 0) {
                kernelCopy = false;  // another file system or kernel: copy through memory
                continue;
            }
        } else {
            // Never asks for more than the size the scan saw. The bytes count as copied only after
            // the inner loop has written them all, however many short writes that takes.
            n = ::read(in.get(), buf.data(), std::min<uint64_t>(buf.size(), f.size - copied));
            for (ssize_t off = 0; n > 0 && off < n;) {
                const ssize_t w = ::write(out.get(), buf.data() + off, size_t(n - off));
                if (w < 0 && errno != EINTR) return Fail(Errno("cannot write " + dst));
                if (w > 0) off += w;
            }
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(Errno("cannot copy " + f.path));
        }
        if (n == 0) break;  // shorter than it was a moment ago
        copied += uint64_t(n);
    }
    // A file that shrank fails the first test. One that grew still yields f.size bytes, since the
    // loop stops there, and is caught by the second look at its size.
    if (copied != f.size || !unchanged()) return Fail(f.path + ": changed while packing; pack again");

    uLong crc = crc32(0L, Z_NULL, 0);
    // mmap rejects a length of zero, so an empty file keeps the starting CRC, which is 0.
    if (f.size > 0) {
        // Mapped in one go: the pages were just written and are in memory.
        void* map = ::mmap(nullptr, f.size, PROT_READ, MAP_SHARED | MAP_POPULATE, out.get(), 0);
        if (map == MAP_FAILED) return Fail(Errno("cannot read back " + dst));
        const auto* bytes = static_cast<const unsigned char*>(map);
        // Steps of 1 MiB keep each length within zlib's uInt and let progress advance inside a
        // large file: 2.5 MiB takes steps of 1, 1 and 0.5 MiB.
        for (uint64_t off = 0; off < f.size; off += kChunk) {
            const uint64_t n = std::min<uint64_t>(kChunk, f.size - off);
            crc = crc32(crc, bytes + off, uInt(n));
            doneBytes += n;
        }
        ::munmap(map, f.size);
    }
    // Set after the last write, which would otherwise replace the modification time with the
    // current one.
    const struct timespec times[2] = {stamp, stamp};
    ::futimens(out.get(), times);
    if (!out.Close()) return Fail(Errno("cannot write " + dst));
    return uint32_t(crc);
}

// Only one pack writes into an OUT folder at a time; the lock also makes it safe to
// clear what a pack that died half-way left behind.
class OutLock {
public:
    // Does not wait: a second pack gets an error at once. The kernel drops the lock when the
    // descriptor is closed, also when the process dies, so a lock file left in the folder does not
    // block the next pack.
    Result<void> Take(const std::string& out) {
        m_fd = ::open((out + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) return Fail(Errno("cannot write in " + out));
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return Fail("another vistel-pack is writing " + out);
        return Ok();
    }
    ~OutLock() { if (m_fd >= 0) ::close(m_fd); }

private:
    int m_fd = -1;
};

// Call only while holding the OutLock: the match is by prefix, not by process, so it would also
// delete the staging folder of a pack still running.
void RemoveLeftovers(const std::string& out) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(kStagingPrefix) || name.starts_with(kOldPrefix)) fs::remove_all(e.path(), ec);
    }
}

// Puts `staging` in place of `served` in one step where the file system allows it.
Result<void> SwapIn(const std::string& staging, const std::string& served, const std::string& old) {
    struct stat st;
    if (::lstat(served.c_str(), &st) != 0) {
        if (::rename(staging.c_str(), served.c_str()) != 0) return Fail(Errno("cannot move the tree to " + served));
        return Ok();
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, served.c_str(), RENAME_EXCHANGE) == 0) {
        std::error_code ec;
        fs::remove_all(staging, ec);  // now holds the previous tree
        return Ok();
    }
    // Reached when the exchange failed, for whatever reason. Between these two renames the served
    // path does not exist; if the second fails, the old tree is renamed back.
    if (::rename(served.c_str(), old.c_str()) != 0) return Fail(Errno("cannot move the old tree away from " + served));
    if (::rename(staging.c_str(), served.c_str()) != 0) {
        // The text is built before the rename back, which may change errno.
        const std::string why = Errno("cannot move the tree to " + served);
        ::rename(old.c_str(), served.c_str());
        return Fail(why);
    }
    std::error_code ec;
    fs::remove_all(old, ec);
    return Ok();
}

// Exactly one of the two pointers is set. Both point into the ContentScan, which must outlive the
// items and stay unchanged while they are in use.
struct WorkItem {
    const SourceFile* file = nullptr;     // a served file, or
    const SceneFolder* scene = nullptr;   // a scene archive
    std::string dst;
};

}  // namespace

PackResult Packer::Pack(const PackOptions& options) {
    PackResult result;
    auto refuse = [&](std::string why) {
        result.status = PackResult::Status::Refused;
        result.problems.push_back(std::move(why));
        return result;
    };
    auto fail = [&](std::string why) {
        result.status = PackResult::Status::Failed;
        result.problems.push_back(std::move(why));
        return result;
    };

    std::error_code ec;
    const fs::path srcPath = fs::canonical(options.src, ec);
    if (ec || !fs::is_directory(srcPath)) return refuse(options.src + ": not a folder");
    const std::string src = srcPath.string();
    // The folder has to exist before canonical can resolve it; a failure here shows up in the
    // check after the next call.
    fs::create_directories(options.out, ec);
    const fs::path outPath = fs::canonical(options.out, ec);
    if (ec || !fs::is_directory(outPath)) return fail(options.out + ": cannot create the output folder");
    const std::string out = outPath.string();
    const std::string served = out + "/2";
    // Links are resolved by now. An output inside the source could be scanned as content, and a
    // source inside OUT/2 would be removed with the old tree. A source at OUT/content is accepted,
    // since only OUT/2 is replaced.
    if (Inside(out, src)) return refuse(options.out + ": the output folder lies inside the content folder");
    if (Inside(src, served)) return refuse(options.src + ": the content folder lies inside the tree it would replace");

    ContentScan scan = ContentScan::Scan(src);
    result.warnings = scan.warnings;
    result.hiddenSkipped = scan.hiddenSkipped;
    if (!scan.ok()) {
        result.status = PackResult::Status::Refused;
        result.problems = scan.problems;
        return result;
    }

    // Declared before the staging guard and so destroyed after it: staging is removed while the
    // lock is still held.
    OutLock lock;
    if (auto taken = lock.Take(out); !taken) return fail(taken.error());
    RemoveLeftovers(out);
    const std::string tag = std::to_string(::getpid());
    const std::string staging = out + "/" + kStagingPrefix + tag;
    // Clears staging on every return from here on. After a successful swap the path is normally
    // gone already, which remove_all accepts.
    struct StagingGuard {
        std::string path;
        ~StagingGuard() {
            std::error_code e;
            fs::remove_all(path, e);
        }
    } guard{staging};

    // Scene archives first: they are the longest items, so the workers end together.
    std::vector<WorkItem> items;
    const std::string archives = staging + "/" + kArchivesFolder + "/Android";
    for (const auto& s : scan.scenes) items.push_back({nullptr, &s, archives + "/" + s.archiveName});
    for (const auto& f : scan.files) items.push_back({&f, nullptr, staging + "/" + f.path});
    if (!fs::create_directories(staging, ec) && ec) return fail("cannot create " + staging + ": " + ec.message());
    if (!scan.scenes.empty()) fs::create_directories(archives, ec);
    for (const auto& item : items) {
        // A successful call clears ec, so creation stops at the first error to keep it for the
        // message below.
        if (!ec) fs::create_directories(fs::path(item.dst).parent_path(), ec);
    }
    if (ec) return fail("cannot create folders in " + staging + ": " + ec.message());

    // One slot per item, under the same index. A worker writes only the slot of the item it took,
    // so no lock is needed; the slots of archives stay 0.
    std::vector<uint32_t> checksums(items.size());
    std::atomic<uint64_t> doneBytes{0};
    std::atomic<size_t> doneItems{0}, next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::string firstError;

    // hardware_concurrency may return 0, which the clamp turns into 1. Sixteen cores give 4
    // workers, or 3 when there are three items; a number set by the caller is not held to 4.
    unsigned jobs = options.jobs ? options.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    jobs = unsigned(std::min<size_t>(jobs, std::max<size_t>(items.size(), 1)));
    {
        std::vector<std::jthread> workers;
        for (unsigned w = 0; w < jobs; ++w) {
            workers.emplace_back([&] {
                std::vector<unsigned char> buf(kChunk);
                // fetch_add gives each index to one worker. After a failure no new item is
                // started, but those in hand are finished.
                for (size_t i; !failed && (i = next.fetch_add(1)) < items.size();) {
                    const WorkItem& item = items[i];
                    Result<void> done = Ok();
                    if (item.file) {
                        auto crc = CopyFile(*item.file, item.dst, buf, doneBytes);
                        if (crc) checksums[i] = *crc;
                        else done = Fail(crc.error());
                    } else {
                        done = SceneArchiveWriter::Write(*item.scene, item.dst,
                                                         [&](uint64_t bytes) { doneBytes += bytes; });
                    }
                    // Held while the counters change, so that the waiting thread cannot check them
                    // and then miss the notification.
                    std::lock_guard hold(mutex);
                    if (!done && !failed.exchange(true)) firstError = done.error();
                    ++doneItems;
                    finished.notify_all();
                }
            });
        }
        PackProgress progress{0, scan.TotalBytes(), 0, items.size()};
        // Declared after the workers, so it is released before they are joined; otherwise they
        // could wait for the mutex while the join waits for them.
        std::unique_lock hold(mutex);
        while (doneItems < items.size() && !failed) {
            finished.wait_for(hold, std::chrono::milliseconds(250));
            if (options.progress && !failed) {
                progress.doneBytes = doneBytes;
                progress.doneItems = doneItems;
                // Released during the callback, so that a slow one does not hold up workers
                // finishing an item.
                hold.unlock();
                options.progress(progress);
                hold.lock();
            }
        }
    }  // joins the workers
    if (failed) return fail(firstError);

    std::vector<AssetListEntry> list;
    list.reserve(scan.files.size());
    // Files were queued in scan order, so the list keeps that order however the workers finished.
    // Archives are not listed; only their sizes are summed.
    for (size_t i = 0; i < items.size(); ++i) {
        if (const SourceFile* f = items[i].file) {
            list.push_back({f->filename, SlugForPath(f->path), f->path, uint32_t(f->size), uint32_t(f->mtime),
                            MimeTypeFor(f->filename), checksums[i]});
            result.fileBytes += f->size;
        } else {
            result.archiveBytes += fs::file_size(items[i].dst, ec);
        }
    }
    const std::string listText = WriteAssetList(list);
    {
        Fd fd(::open((staging + "/" + kAssetListName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        // Closing is part of the test, because a write error can surface there.
        if (fd.get() < 0 || !WriteAll(fd.get(), listText) || !fd.Close()) {
            return fail(Errno("cannot write the asset list"));
        }
    }
    if (options.sync) {
        // Done before the swap, so that the new tree does not become visible with its contents
        // still unwritten. syncfs covers the whole file system holding staging.
        Fd dir(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0 || ::syncfs(dir.get()) != 0) return fail(Errno("cannot flush " + staging));
    }
    if (auto swapped = SwapIn(staging, served, out + "/" + kOldPrefix + tag); !swapped) return fail(swapped.error());

    result.status = PackResult::Status::Packed;
    result.servedRoot = served;
    result.files = scan.files.size();
    result.archives = scan.scenes.size();
    return result;
}

}  // namespace vistel::pack
