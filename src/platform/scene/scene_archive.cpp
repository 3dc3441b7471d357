/*
 * Checks, opens and reads zip archives of scenes, and offers those scenes to the SceneManager.
 * Verify and Open share one pass over the zip directory; Verify then also unpacks the contents,
 * while Open keeps the zip handle for later ReadEntry calls. Register hands the manager one
 * builder per scene, which reads the document on load and passes the archive on as the source of
 * its assets. A process-wide map from scene name to archive settles who may unregister a name that
 * several archives provide. Release closes the zip, after which reads fail.
 */
#include "platform/scene/scene_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <unordered_set>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/scene/entry_name.h"
#include "platform/scene/scene_document.h"

namespace vistel {

namespace {

// Far above any product scene, low enough that a hostile archive cannot make the
// check run for hours or an entry read exhaust memory.
constexpr zip_int64_t kMaxEntries = 100000;
constexpr uint64_t kMaxTotalBytes = 8ull << 30;

// The most one entry may unpack to, by kind: an entry is read whole (a scene document is
// parsed, a mesh or picture decoded), so this bounds the memory a hostile archive takes.
uint64_t EntryLimit(std::string_view name) {
    // Suffixes must be given in lower case, since only the name's characters are lowered:
    // "MESH.GLB" matches ".glb". The size test keeps the iterator from starting before the name,
    // and the cast is needed because tolower is undefined for negative char values.
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (endsWith(".glb") || endsWith(".gltf") || endsWith(".bin")) return 256ull << 20;
    if (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg")) return 64ull << 20;
    return 32ull << 20;  // scene documents and anything else
}

std::string Mib(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Reads an entry through to its declared size and one byte more, which completes the CRC
// check; inflating stops there however much more the data would unpack to. `sink` takes
// the pieces. Empty on success, else why the entry is damaged.
std::string ReadThrough(zip_file_t* f, uint64_t declared, const std::function<void(const char*, size_t)>& sink) {
    char piece[1 << 16];
    uint64_t done = 0;
    // For a declared 150000 bytes, filled reads take 65536, 65536 and 18928 bytes, and the
    // one-byte read after the loop must then find the end. A declared size of 0 goes straight to
    // that last read.
    while (done < declared) {
        zip_int64_t got = zip_fread(f, piece, std::min<uint64_t>(sizeof piece, declared - done));
        if (got < 0) return zip_file_strerror(f);
        if (got == 0) return "ends early";
        sink(piece, size_t(got));
        done += uint64_t(got);
    }
    zip_int64_t tail = zip_fread(f, piece, 1);
    if (tail < 0) return zip_file_strerror(f);
    if (tail > 0) return "longer than announced";
    return {};
}

// Which archive registered each scene name: a later archive may take a name over.
std::map<std::string, SceneArchive*, std::less<>>& Owners() {
    // The map does not own the archives. Release and the destructor take out the names that still
    // point to their archive, so no pointer here outlives its archive. There is no lock around it;
    // Verify, which may run on other threads, never touches it.
    static std::map<std::string, SceneArchive*, std::less<>> owners;
    return owners;
}

std::string ZipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

struct ZipCloser {
    // Discarding closes the handle without writing anything back to the file.
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

Result<ZipPtr> OpenZip(const std::string& path, bool strict) {
    int err = 0;
    // Strict mode adds libzip's consistency checks on the zip structure. Verify asks for them;
    // Open does without.
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &err);
    if (!z) return Fail("not a readable zip archive (" + ZipError(err) + ")");
    return ZipPtr(z);
}

// Checks every entry's name and kind; returns the scene paths in entry order.
Result<std::vector<std::string>> CheckEntries(zip_t* z) {
    zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) return Fail("unreadable zip directory");
    if (n > kMaxEntries) return Fail("too many entries (" + std::to_string(n) + ")");
    std::vector<std::string> scenes;
    std::unordered_set<std::string> seen;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        // The raw flag yields the stored bytes without any charset conversion, so the name checked
        // here is the one ReadEntry later looks up with the same flag.
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) return Fail("entry " + std::to_string(i) + " has no readable name");
        std::string name = raw;
        if (auto why = EntryName::Problem(name, true); !why.empty())
            return Fail("unsafe entry name '" + name + "' (" + why + ")");
        if (!seen.insert(name).second) return Fail("entry '" + name + "' appears twice");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) return Fail("entry '" + name + "' unreadable");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Fail("entry '" + name + "' is encrypted");
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        // For Unix entries the upper 16 bits hold the file mode: 0xA1FF0000 shifts to 0xA1FF, and
        // its type bits 0xA000 equal S_IFLNK.
        if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX &&
            ((attr >> 16) & S_IFMT) == S_IFLNK)
            return Fail("entry '" + name + "' is a symbolic link");
        // The size field means something only when libzip marks it valid, so this test must
        // precede the limits below.
        if (!(st.valid & ZIP_STAT_SIZE)) return Fail("entry '" + name + "' has no size");
        if (st.size > EntryLimit(name))
            return Fail("entry '" + name + "' would unpack to more than " + Mib(EntryLimit(name)));
        // The sum cannot wrap: each size has already passed its own limit of at most 256 MiB, and
        // the total is tested after every addition.
        total += st.size;
        if (total > kMaxTotalBytes) return Fail("the entries would unpack to more than 8 GiB");
        if (!EntryName::SceneName(name).empty()) scenes.push_back(name);
    }
    if (scenes.empty()) return Fail("no scenes/<name>.scene entry");
    return scenes;
}

}  // namespace

Result<std::vector<std::string>> SceneArchive::Verify(const std::string& path) {
    auto z = OpenZip(path, true);
    if (!z) return Fail(z.error());
    auto scenes = CheckEntries(z->get());
    if (!scenes) return scenes;
    // Reading every entry through proves its data and CRC.
    zip_int64_t n = zip_get_num_entries(z->get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(z->get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &st);  // checked above
        // From here on z still closes the zip on every return, but f has to be closed by hand.
        // ReadThrough returns its message as an own string, so it survives the closing of f.
        zip_file_t* f = zip_fopen_index(z->get(), zip_uint64_t(i), 0);
        const char* name = zip_get_name(z->get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!f) return Fail(std::string("entry '") + name + "' cannot be read (" + zip_strerror(z->get()) + ")");
        std::string why = ReadThrough(f, st.size, [](const char*, size_t) {});
        zip_fclose(f);
        if (!why.empty()) return Fail(std::string("entry '") + name + "' is damaged (" + why + ")");
    }
    return scenes;
}

Result<std::shared_ptr<SceneArchive>> SceneArchive::Open(const std::string& path, std::string address,
                                                         uint32_t version) {
    auto z = OpenZip(path, false);
    if (!z) return Fail(z.error());
    auto scenes = CheckEntries(z->get());
    if (!scenes) return Fail(scenes.error());
    // The constructor is private, which rules out make_shared. Until release() passes the handle
    // on, z closes the zip on the early returns; afterwards the archive's destructor or Release
    // does.
    std::shared_ptr<SceneArchive> a(new SceneArchive());
    a->m_zip = z->release();
    a->m_path = path;
    a->m_address = std::move(address);
    a->m_version = version;
    a->m_scenePaths = std::move(*scenes);
    return a;
}

SceneArchive::~SceneArchive() {
    // A name that a later archive has taken over maps to that archive and must stay.
    for (auto& name : m_registered)
        if (auto it = Owners().find(name); it != Owners().end() && it->second == this) Owners().erase(it);
    if (m_zip) zip_discard(m_zip);
}

std::vector<std::string> SceneArchive::SceneNames() const {
    std::vector<std::string> out;
    for (auto& p : m_scenePaths) out.push_back(EntryName::SceneName(p));
    return out;
}

Result<std::string> SceneArchive::ReadEntry(std::string_view name) {
    if (!m_zip) return Fail("the archive was released");
    std::string n(name);
    zip_int64_t i = zip_name_locate(m_zip, n.c_str(), ZIP_FL_ENC_RAW);
    if (i < 0) return Fail("no entry '" + n + "' in the archive");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Fail("entry '" + n + "' unreadable");
    // Open refused larger entries already; nothing is allocated past the limit in any case.
    if (st.size > EntryLimit(n)) return Fail("entry '" + n + "' would unpack to more than " + Mib(EntryLimit(n)));
    zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
    if (!f) return Fail("entry '" + n + "' cannot be read (" + zip_strerror(m_zip) + ")");
    std::string out;
    // The size was tested against the limit just above, so the reservation is bounded even when
    // the entry turns out to be damaged.
    out.reserve(size_t(st.size));
    std::string why = ReadThrough(f, st.size, [&](const char* p, size_t len) { out.append(p, len); });
    zip_fclose(f);
    if (!why.empty()) return Fail("entry '" + n + "' is damaged (" + why + ")");
    return out;
}

void SceneArchive::Register() {
    if (m_registeredOnce || !m_zip) return;
    m_registeredOnce = true;
    // The builders live in the SceneManager. Holding the archive weakly keeps a registration from
    // keeping it open; a load after the archive is gone fails with a message instead.
    std::weak_ptr<SceneArchive> weak = weak_from_this();
    for (auto& path : m_scenePaths) {
        std::string name = EntryName::SceneName(path);
        std::string where = m_address.empty() ? m_path + ":" + path : m_address + ":" + path;
        auto builder = [weak, path, where](Scene& scene) -> Result<void> {
            auto self = weak.lock();
            if (!self || self->released()) return Fail(where + ": the archive was released");
            auto text = self->ReadEntry(path);
            if (!text) return Fail(where + ": " + text.error());
            SceneDocument::ReadOptions o;
            o.name = where;
            o.assets = self.get();
            auto made = SceneDocument::Read(*text, o);
            if (!made) return Fail(made.error());
            // Reached only when the whole document was read, so a failed load never counts as
            // built from this archive.
            self->m_builtScenes.insert(scene.handle());
            return Ok();
        };
        SceneManager::Register(name, path, std::move(builder));
        // Overwrites an earlier owner. If A and then B register "demo", the map names B, so a
        // later A.Release() leaves the name registered and B's scene loadable.
        Owners()[name] = this;
        m_registered.push_back(name);
    }
}

bool SceneArchive::Built(const Scene& scene) const { return m_builtScenes.count(scene.handle()) > 0; }

void SceneArchive::Release(bool withLoadedObjects) {
    // Must run before m_builtScenes is cleared below, since Built looks the handles up there.
    if (withLoadedObjects) {
        for (int i = 0; i < SceneManager::sceneCount(); ++i) {
            Scene* s = SceneManager::GetSceneAt(i);
            if (!s || !Built(*s)) continue;
            for (Object* root : s->GetRootGameObjects()) Destroy(root);
        }
    }
    for (auto& name : m_registered) {
        auto it = Owners().find(name);
        if (it == Owners().end() || it->second != this) continue;  // taken over by a later archive
        Owners().erase(it);
        SceneManager::Unregister(name);
    }
    m_registered.clear();
    m_builtScenes.clear();
    ClearCache();
    if (m_zip) zip_discard(m_zip);
    // The null handle is what released() reports and what makes ReadEntry and Register refuse, so
    // a second Release finds nothing left to close.
    m_zip = nullptr;
}

}  // namespace vistel
