/*
 * Reads the machine's description from uname, a DMI text file and the host name, falling back from
 * the file to the host name for the model. The only shared state is the DMI path, which a mutex
 * guards.
 */
#include "platform/device/device_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vistel {

namespace {

constexpr const char* kDmiProductName = "/sys/class/dmi/id/product_name";

std::mutex g_mutex;
std::string& DmiPath() {
    static std::string path = kDmiProductName;
    return path;
}

std::string Trim(std::string s) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

std::string HostName() {
    // One byte longer than the size passed to gethostname and filled with zeros, so the text stays
    // terminated even if the name is cut off.
    char buf[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

}  // namespace

std::string DeviceInfo::OperatingSystem() {
    utsname u{};
    if (::uname(&u) != 0) return {};
    return std::string(u.sysname) + " " + u.release;
}

std::string DeviceInfo::DeviceModel() {
    std::string path;
    {
        // Only the path is copied under the lock; the file is read after its release, so slow
        // reading does not hold up other threads.
        std::lock_guard lock(g_mutex);
        path = DmiPath();
    }
    // The file holds one line; firmware that leaves it unset writes blanks, which say nothing.
    std::ifstream in(path);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        std::string model = Trim(text.str());
        if (!model.empty()) return model;
    }
    return HostName();
}

Result<std::string> DeviceInfo::NetworkOperatorName() {
    return std::string();
}

void DeviceInfo::SetDmiProductNamePath(std::string path) {
    std::lock_guard lock(g_mutex);
    DmiPath() = std::move(path);
}

void DeviceInfo::ResetStatics() {
    // Goes through the setter, which takes the lock; locking here as well would deadlock, since
    // std::mutex is not recursive.
    SetDmiProductNamePath(kDmiProductName);
}

}  // namespace vistel
