/*
 * Provides path and file helpers, replacement of whole files in one step, background flushing and
 * Base64 conversion. New content goes to a uniquely named temporary file beside the target, and
 * only a commit renames it over the target, so a reader finds either the old content or the new. A
 * writer dropped before its commit removes its temporary file, and the process id in the name lets
 * a later clean-up recognise files left by processes that have ended. Flushing can also be
 * collected into groups for a single background thread, which handles them in the order submitted
 * and reports each outcome.
 */
#include "platform/store/files.h"

#include "platform/core/background.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <utility>

namespace vistel {

namespace fs = std::filesystem;

namespace {
std::mutex g_pathMutex;
std::string g_dataPath;

// Reads errno when called, so it must run before any other call that could change it, such as the
// close that follows a failed flush.
std::string Errno(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
}  // namespace

std::string Files::DataPath() {
    // A path set by SetDataPath wins, then XDG_DATA_HOME, then HOME, then the current folder. An
    // empty variable counts as unset. The environment is read on each call until a path is set.
    std::lock_guard lock(g_pathMutex);
    if (!g_dataPath.empty()) return g_dataPath;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vistel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/vistel";
}

// Trailing slashes are cut, but a lone "/" stays. An empty path brings back the choice from the
// environment.
void Files::SetDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_pathMutex);
    g_dataPath = std::move(path);
}

// "a" and "a/" joined with "b" both give "a/b", and an empty first part gives "b" rather than
// "/b".
std::string Files::Join(std::string_view a, std::string_view b) {
    std::string out(a);
    if (!out.empty() && out.back() != '/') out += '/';
    out += b;
    return out;
}

bool Files::Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<uint64_t> Files::Size(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail(Errno("cannot read the size of", path));
    return uint64_t(st.st_size);
}

bool Files::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

Result<void> Files::MakeDirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // An error does not matter if the folder is there afterwards, for instance because another
    // process made it at the same moment.
    if (ec && !IsDirectory(path)) return Fail("cannot create " + path + ": " + ec.message());
    return Ok();
}

namespace {

// What a file that is not a regular one is, for the message that refuses it.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string SizeText(uint64_t bytes) {
    // Only whole multiples are shortened: 2097152 becomes "2 MiB", while 1572864 stays "1572864
    // bytes".
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Result<std::string> Files::ReadAll(const std::string& path, uint64_t maxBytes) {
    // Without O_NONBLOCK, opening a pipe waits for a writer (signals do not end the wait).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Fail(Errno("cannot open", path));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    // Asks the open descriptor rather than the path, so the checks apply to the very file that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return Fail(Errno("cannot read", path));
    if (!S_ISREG(st.st_mode)) return Fail("cannot read " + path + ": " + KindOf(st.st_mode) + ", not a regular file");
    const uint64_t size = uint64_t(st.st_size);
    const std::string tooLarge = "cannot read " + path + ": larger than " + SizeText(maxBytes);
    if (size > maxBytes) return Fail(tooLarge);
    std::string out;
    try {
        out.reserve(size_t(size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Fail(Errno("cannot read", path));
            }
            if (n == 0) break;
            // The size is checked again because a file can grow while it is read. out.size() never
            // exceeds maxBytes, so the subtraction cannot wrap: with a limit of 100 and 90 bytes
            // held, a block of 20 fails because only 10 remain.
            if (uint64_t(n) > maxBytes - out.size()) return Fail(tooLarge);
            out.append(buf, size_t(n));
        }
    } catch (const std::bad_alloc&) {
        return Fail("cannot read " + path + ": " + SizeText(size) + " do not fit into memory");
    }
    return out;
}

namespace {

constexpr std::string_view kTempMark = ".tmp-";

// "<path>.tmp-<pid>-<counter>-<random hex>": unique per writer, even for two writers of the
// same file in one process.
std::string TempNameFor(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream s;
    // std::hex comes after the process id and the counter, so those two stay decimal. TempOwner
    // depends on this form.
    s << path << kTempMark << ::getpid() << "-" << counter.fetch_add(1) << "-" << std::hex << (rng() & 0xffffff);
    return s.str();
}

// The process id of a name TempNameFor made, or 0 when the name is not one of those.
pid_t TempOwner(std::string_view name) {
    // Searches from the end, since the target's own name may contain the mark.
    // "save.tmp-4211-7-9f3a" gives 4211, while "save.tmp-4211-7" lacks the third field and gives
    // 0.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos) return 0;
    std::string_view rest = name.substr(mark + kTempMark.size());
    auto field = [&](bool hex) {
        size_t n = 0;
        while (n < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[n])) ||
                                   (hex && std::isxdigit(static_cast<unsigned char>(rest[n])))))
            ++n;
        std::string_view f = rest.substr(0, n);
        rest.remove_prefix(n);
        return f;
    };
    std::string_view pid = field(false);
    if (pid.empty() || rest.empty() || rest.front() != '-') return 0;
    rest.remove_prefix(1);
    if (field(false).empty() || rest.empty() || rest.front() != '-') return 0;
    rest.remove_prefix(1);
    if (field(true).empty() || !rest.empty()) return 0;
    pid_t value = 0;
    for (char c : pid) value = value * 10 + (c - '0');
    return value;
}

// A rename is a change to the folder, so flushing the file alone does not make its new name last
// through a power failure. Errors are ignored here and not reported to the caller.
void FlushFolderOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

AtomicFile::AtomicFile(std::string path, std::string temp, int fd)
    : m_path(std::move(path)), m_temp(std::move(temp)), m_fd(fd) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_temp(std::move(other.m_temp)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_written(other.m_written),
      m_writebackFrom(other.m_writebackFrom) {
    // A moved-from string may keep its text. Without the clear, the source's destructor could
    // delete the temporary file that now belongs to this object.
    other.m_temp.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_path = std::move(other.m_path);
        m_temp = std::move(other.m_temp);
        other.m_temp.clear();
        m_fd = std::exchange(other.m_fd, -1);
        m_written = other.m_written;
        m_writebackFrom = other.m_writebackFrom;
    }
    return *this;
}

AtomicFile::~AtomicFile() { Discard(); }

Result<AtomicFile> AtomicFile::Create(const std::string& path) {
    std::string temp = TempNameFor(path);
    // O_EXCL makes the open fail if the name is already taken, so two writers never share a
    // temporary file. Its place beside the target lets the later rename stay within one folder.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Fail(Errno("cannot create", temp));
    return AtomicFile(path, std::move(temp), fd);
}

Result<void> AtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) return Fail("cannot write " + m_temp + ": not open");
    const char* data = bytes.data();
    size_t n = bytes.size();
    // write may take only part of the data, so the loop goes on from where it stopped. After a
    // failure the partial temporary file stays until Discard.
    while (n > 0) {
        ssize_t w = ::write(m_fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return Fail(Errno("cannot write", m_temp));
        data += w;
        n -= size_t(w);
        m_written += uint64_t(w);
    }
    return Ok();
}

void AtomicFile::StartWriteback() {
    // Hands over only the bytes added since the last call: after 4 MiB and then 10 MiB written,
    // the second range is 6 MiB from offset 4 MiB. An empty range must return early, because
    // sync_file_range takes a length of 0 as "to the end of the file". This only starts the
    // writing and does not replace the flush in Commit.
    if (m_fd < 0 || m_written == m_writebackFrom) return;
    ::sync_file_range(m_fd, off_t(m_writebackFrom), off_t(m_written - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_written;
}

Result<void> AtomicFile::Commit(FlushToDisk flush) {
    if (m_fd < 0) return Fail("cannot commit " + m_path + ": not open");
    std::string error;
    // The content is flushed before the rename, so that after a power failure the target's name
    // does not lead to unwritten data. Each later step runs its check only while no error is
    // recorded, so the first error is the one reported.
    if (flush == FlushToDisk::Yes && ::fsync(m_fd) != 0) error = Errno("cannot flush", m_temp);
    // m_fd becomes -1 before the result is known, so Discard cannot close the same descriptor
    // number twice.
    if (::close(std::exchange(m_fd, -1)) != 0 && error.empty()) error = Errno("cannot write", m_temp);
    if (error.empty() && ::rename(m_temp.c_str(), m_path.c_str()) != 0) error = Errno("cannot rename onto", m_path);
    if (!error.empty()) {
        Discard();
        return Fail(error);
    }
    m_temp.clear();
    if (flush == FlushToDisk::Yes) FlushFolderOf(m_path);
    return Ok();
}

void AtomicFile::Discard() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

void FlushGroup::Add(const std::string& path, uint64_t bytes) {
    m_paths.push_back(path);
    m_bytes += bytes;
}

Result<void> FlushGroup::Flush() {
    constexpr size_t kManyFiles = 32;
    std::string error;
    std::vector<std::string> folders;
    bool wholeFileSystem = false;
    // From 32 files on, one syncfs on the file system of the first path replaces the flushes of
    // single files. If it fails, the loop below flushes them one by one.
    if (m_paths.size() >= kManyFiles) {
        const int fd = ::open(m_paths.front().c_str(), O_RDONLY | O_CLOEXEC);
        wholeFileSystem = fd >= 0 && ::syncfs(fd) == 0;
        if (fd >= 0) ::close(fd);
    }
    for (const std::string& path : m_paths) {
        if (!wholeFileSystem) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // Only the first error is kept, and the remaining files are still flushed.
            if ((fd < 0 || ::fdatasync(fd) != 0) && error.empty()) error = Errno("cannot flush", path);
            if (fd >= 0) ::close(fd);
        }
        // Each folder is listed once, so many files in one folder cost a single folder flush.
        // FlushFolderOf expects a file's path and cuts off the last part, which is why a dummy
        // name is joined on below.
        std::string dir = fs::path(path).parent_path().string();
        if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(std::move(dir));
    }
    // The renames that put the files in place.
    for (const std::string& dir : folders) FlushFolderOf(Files::Join(dir.empty() ? "." : dir, "x"));
    // The group is emptied even after an error, so another attempt has to add the paths again.
    m_paths.clear();
    m_bytes = 0;
    if (!error.empty()) return Fail(error);
    return Ok();
}

namespace {

struct Flusher {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<FlushGroup, std::function<void(bool)>>> queue;
    int busy = 0;  // groups queued or being flushed
    bool stop = false;
    std::thread thread;
    std::optional<BackgroundWork::Scope> work;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || !queue.empty(); });
            // A stop request ends the thread only once the queue is empty, so submitted groups are
            // still flushed.
            if (queue.empty()) return;
            auto [group, then] = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            // Runs without the lock, so Submit is not held up by the disk and the callback may
            // submit more work. The group still counts as busy during its callback, so a callback
            // that calls Wait sits out the whole deadline.
            const bool flushed = bool(group.Flush());
            if (then) then(flushed);
            lock.lock();
            if (--busy == 0) work.reset();
            changed.notify_all();
        }
    }
};

Flusher& F() {
    static Flusher* f = new Flusher;  // never destroyed: the thread may outlive static destruction
    return *f;
}

}  // namespace

void BackgroundFlush::Submit(FlushGroup group, std::function<void(bool flushed)> then) {
    Flusher& f = F();
    std::lock_guard lock(f.mutex);
    // The work scope spans the whole busy period: it opens with the first group and closes when
    // the count returns to 0, not once per group.
    if (f.busy++ == 0) f.work.emplace();
    f.queue.emplace_back(std::move(group), std::move(then));
    if (!f.thread.joinable()) f.thread = std::thread([&f] { f.Run(); });
    f.changed.notify_all();
}

bool BackgroundFlush::Wait(std::chrono::milliseconds deadline) {
    Flusher& f = F();
    std::unique_lock lock(f.mutex);
    // Returns false if groups are still outstanding at the deadline; they stay queued and are
    // flushed later.
    return f.changed.wait_for(lock, deadline, [&] { return f.busy == 0; });
}

void BackgroundFlush::ResetStatics() {
    Flusher& f = F();
    std::thread thread;
    {
        std::unique_lock lock(f.mutex);
        f.changed.wait(lock, [&] { return f.busy == 0; });
        f.stop = true;
        f.changed.notify_all();
        // The thread is moved out and joined after the lock is released, because it needs the same
        // mutex to wake up and end. The empty member left behind makes the next Submit start a new
        // thread.
        thread = std::move(f.thread);
    }
    if (thread.joinable()) thread.join();
    std::lock_guard lock(f.mutex);
    f.stop = false;
}

bool Files::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and above, do not turn
    // negative and count as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

Result<void> Files::WriteAtomic(const std::string& path, std::string_view content, FlushToDisk flush) {
    auto file = AtomicFile::Create(path);
    if (!file) return Fail(file.error());
    // On an early return the destructor of `file` removes the temporary file, and the target keeps
    // its old content.
    if (auto w = file->Write(content); !w) return w;
    return file->Commit(flush);
}

int Files::RemoveStaleTemps(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        const pid_t owner = TempOwner(name);
        // Also keeps 0 and negative numbers away from kill, where they address process groups.
        // Signal 0 only asks whether a process exists: success or a refusal means that it does,
        // and ESRCH alone marks the file as abandoned.
        if (owner <= 0) continue;
        // A live writer (this process, or another one using the folder) keeps its file.
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        if (e.is_regular_file(rm) && fs::remove(e.path(), rm)) ++removed;
    }
    return removed;
}

std::string Base64Encode(std::string_view bytes) {
    // Three bytes become four characters, rounded up: 5 bytes give 4 * (7 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

Result<std::string> Base64Decode(std::string_view text) {
    if (text.empty()) return std::string();
    if (text.size() % 4 != 0) return Fail("Base64 text of a length that is not a multiple of 4");
    std::string out(3 * text.size() / 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return Fail("malformed Base64 text");
    // EVP_DecodeBlock keeps the padding bytes as zeros; drop them.
    size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    // "aGVsbG8=" has 8 characters and decodes to 6 bytes; one '=' takes off the last, leaving the
    // 5 bytes of "hello".
    out.resize(size_t(n) - pad);
    return out;
}

}  // namespace vistel
