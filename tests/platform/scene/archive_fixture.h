#pragma once
// Test helpers: zip files written with libzip (good ones and crafted bad ones), a
// minimal glTF binary mesh, and a temporary data folder.

#include <zip.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/files.h"

namespace vistel::test {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool stored = false;   // no compression
    bool symlink = false;  // marked as a symbolic link (unix mode)
};

// Writes a zip at `path`; false (with a test failure) when libzip refuses.
inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(i), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, uint32_t(S_IFLNK | 0777) << 16);
    }
    return zip_close(z) == 0;
}

inline std::string ReadBytes(const std::string& path) {
    auto r = Files::ReadAll(path);
    return r ? *r : std::string();
}

inline std::string ZipBytes(const std::string& dir, const std::vector<ZipEntry>& entries) {
    std::string path = dir + "/build.zip";
    if (!WriteZip(path, entries)) return {};
    std::string bytes = ReadBytes(path);
    Files::Remove(path);
    return bytes;
}

// Replaces every occurrence of `from` with `to` (same length) in the bytes: entry
// names sit in both the local and the central headers, outside the CRC.
inline std::string Patch(std::string bytes, const std::string& from, const std::string& to) {
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

// A glTF binary file with one mesh: a triangle in the x/y plane facing +z (glTF axes),
// with normals, uv and 16-bit indices.
// `bufferUri` names an outside file for the buffer (which a reader must never open).
inline std::string TriangleGlb(const std::string& meshName = "Tri", const std::string& bufferUri = "") {
    std::string bin;
    auto put = [&](const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); };
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    const uint16_t idx[4] = {0, 1, 2, 0};  // the last one pads to 4 bytes
    put(pos, sizeof pos);
    put(nrm, sizeof nrm);
    put(uv, sizeof uv);
    put(idx, sizeof idx);
    std::string uri = bufferUri.empty() ? "" : R"("uri":")" + bufferUri + R"(",)";
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{)" + uri + R"("byteLength":)" + std::to_string(bin.size()) +
                       R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},)"
                       R"({"buffer":0,"byteOffset":36,"byteLength":36},{"buffer":0,"byteOffset":72,"byteLength":24},)"
                       R"({"buffer":0,"byteOffset":96,"byteLength":6}],"accessors":[)"
                       R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
                       R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},)"
                       R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC2"},)"
                       R"({"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"}],)"
                       R"("meshes":[{"name":")" + meshName +
                       R"(","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3}]}]})";
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    out += "glTF";
    u32(2);
    u32(uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    u32(uint32_t(json.size()));
    out += "JSON";
    out += json;
    u32(uint32_t(bin.size()));
    out.append("BIN\0", 4);
    out += bin;
    return out;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path = (std::filesystem::temp_directory_path() / ("vistel-scene-" + std::to_string(rd()) + std::to_string(rd())))
                   .string();
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Every file below the folder, relative to it, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(path))
            if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), path).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string path;
};

// Waits for a condition set by another thread; false at the deadline.
inline bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vistel::test
