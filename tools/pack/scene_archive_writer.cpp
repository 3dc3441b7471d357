#include "pack/scene_archive_writer.h"

#include <unistd.h>
#include <zip.h>

#include <ctime>
#include <mutex>

#include "pack/name_rules.h"

namespace vistel::pack {

namespace {

constexpr zip_uint32_t kUnixFileMode = 0100644u;

// 1980-01-01 00:00:00 local time, the first moment a zip entry can name: libzip writes
// an entry's time as local time, so this is the same entry time in every time zone.
// Worked out once: mktime rewrites the C library's time zone state, which archives
// written on other threads read (the time zone is read only after this).
time_t EntryTime() {
    static std::once_flag once;
    static time_t value = 0;
    std::call_once(once, [] {
        struct tm tm = {};
        tm.tm_year = 80;
        tm.tm_mday = 1;
        tm.tm_isdst = -1;
        value = mktime(&tm);
    });
    return value;
}

std::string ZipError(zip_t* za) { return zip_strerror(za); }

}  // namespace

bool SceneArchiveWriter::StoredUncompressed(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = LowerAscii(path.substr(dot + 1));
    for (const char* e : {"png", "jpg", "jpeg", "webp", "mp4", "m4v", "webm", "mov", "mp3", "ogg", "zip"}) {
        if (ext == e) return true;
    }
    return false;
}

Result<void> SceneArchiveWriter::Write(const SceneFolder& folder, const std::string& out, const Progress& progress) {
    int code = 0;
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string msg = "cannot create " + out + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
        return Fail(msg);
    }
    auto abandon = [&](std::string msg) {
        zip_discard(za);
        ::unlink(out.c_str());
        return Fail(std::move(msg));
    };
    for (const auto& entry : folder.entries) {
        zip_source_t* src = zip_source_file(za, entry.absPath.c_str(), 0, -1);
        if (!src) return abandon("cannot read " + entry.absPath + ": " + ZipError(za));
        const zip_int64_t idx = zip_file_add(za, entry.path.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return abandon("cannot add " + entry.path + ": " + ZipError(za));
        }
        const zip_uint64_t i = zip_uint64_t(idx);
        const zip_int32_t method = StoredUncompressed(entry.path) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(za, i, method, method == ZIP_CM_DEFLATE ? 6 : 0) != 0 ||
            zip_file_set_mtime(za, i, EntryTime(), 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kUnixFileMode << 16) != 0) {
            return abandon("cannot set up " + entry.path + ": " + ZipError(za));
        }
    }
    // libzip reads and compresses the sources only now; report progress as it goes.
    struct State {
        const Progress* progress;
        uint64_t total = 0;
        uint64_t reported = 0;
        void ReportUpTo(uint64_t bytes) {
            if (bytes > reported) {
                (*progress)(bytes - reported);
                reported = bytes;
            }
        }
    } state{&progress};
    for (const auto& e : folder.entries) state.total += e.size;
    if (progress) {
        zip_register_progress_callback_with_state(
            za, 0.01,
            [](zip_t*, double done, void* ud) {
                auto* s = static_cast<State*>(ud);
                s->ReportUpTo(uint64_t(done * double(s->total)));
            },
            nullptr, &state);
    }
    if (zip_close(za) != 0) {
        std::string msg = "cannot write " + out + ": " + ZipError(za);
        zip_discard(za);
        ::unlink(out.c_str());
        return Fail(msg);
    }
    if (progress) state.ReportUpTo(state.total);
    return Ok();
}

}  // namespace vistel::pack
