#include "platform/store/files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace vistel {

namespace fs = std::filesystem;

namespace {
std::mutex g_pathMutex;
std::string g_dataPath;

std::string Errno(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
}  // namespace

std::string Files::DataPath() {
    std::lock_guard lock(g_pathMutex);
    if (!g_dataPath.empty()) return g_dataPath;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vistel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/vistel";
}

void Files::SetDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_pathMutex);
    g_dataPath = std::move(path);
}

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
    if (ec && !IsDirectory(path)) return Fail("cannot create " + path + ": " + ec.message());
    return Ok();
}

Result<std::string> Files::ReadAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(Errno("cannot open", path));
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string e = Errno("cannot read", path);
            ::close(fd);
            return Fail(e);
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

std::string Files::TempNameFor(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream s;
    s << path << ".tmp-" << ::getpid() << "-" << counter.fetch_add(1) << "-" << std::hex << (rng() & 0xffffff);
    return s.str();
}

Result<void> Files::CommitTemp(const std::string& temp, const std::string& to) {
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(Errno("cannot open", temp));
    if (::fsync(fd) != 0) {
        std::string e = Errno("cannot flush", temp);
        ::close(fd);
        return Fail(e);
    }
    ::close(fd);
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        std::string e = Errno("cannot rename onto", to);
        ::unlink(temp.c_str());
        return Fail(e);
    }
    std::string dir = fs::path(to).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Ok();
}

Result<void> Files::WriteAtomic(const std::string& path, std::string_view content) {
    std::string temp = TempNameFor(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(Errno("cannot create", temp));
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string e = Errno("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(e);
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) {
        std::string e = Errno("cannot close", temp);
        ::unlink(temp.c_str());
        return Fail(e);
    }
    return CommitTemp(temp, path);
}

std::string Base64Encode(std::string_view bytes) {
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
    out.resize(size_t(n) - pad);
    return out;
}

}  // namespace vistel
