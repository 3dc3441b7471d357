#pragma once
// An opened scene archive (FORMAT.md §2): a zip holding scenes/<name>.scene documents
// and the assets they refer to. Opening reads only the zip's central directory, never
// the whole file; documents and assets are read entry by entry when a scene loads.
//
// Register() makes its scenes loadable by name through the SceneManager; Release
// undoes that, closes the file and drops the cached assets (they live on where a
// component still holds them). Release(true) also destroys the objects of its scenes
// that are still loaded, at the end of the current frame phase; their now empty
// scenes stay listed until unloaded. Main thread only, except Verify.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/scene/file_asset_source.h"

struct zip;

namespace vistel {

class SceneArchive final : public FileAssetSource, public std::enable_shared_from_this<SceneArchive> {
public:
    // Checks a zip file as a scene archive, as a download is checked before it is
    // cached: a readable zip, safe and unique entry names, no links or encrypted
    // entries, every entry read through to its CRC, at least one scene. Returns the
    // scene paths. Callable from any thread (it opens the file on its own).
    static Result<std::vector<std::string>> Verify(const std::string& path);

    // Opens an archive file (names checked again; contents are not read).
    static Result<std::shared_ptr<SceneArchive>> Open(const std::string& path, std::string address = {},
                                                      uint32_t version = 0);
    ~SceneArchive() override;
    SceneArchive(const SceneArchive&) = delete;
    SceneArchive& operator=(const SceneArchive&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& address() const { return m_address; }
    uint32_t version() const { return m_version; }
    // "scenes/<name>.scene" entries, in the zip's entry order.
    const std::vector<std::string>& ScenePaths() const { return m_scenePaths; }
    // The scene names of ScenePaths ("scenes/prod.demo.scene" is "prod.demo").
    std::vector<std::string> SceneNames() const;
    // The bytes of an entry.
    Result<std::string> ReadEntry(std::string_view name);

    // Makes every scene loadable by name (replacing a registration of the same name).
    // Once is enough: later calls change nothing.
    void Register();
    bool registered() const { return m_registeredOnce; }
    // Whether a loaded scene was built from this archive.
    bool Built(const class Scene& scene) const;
    void Release(bool withLoadedObjects);
    bool released() const { return m_zip == nullptr; }

protected:
    Result<std::string> ReadFile(const std::string& path) override { return ReadEntry(path); }

private:
    SceneArchive() = default;

    struct zip* m_zip = nullptr;
    std::string m_path, m_address;
    uint32_t m_version = 0;
    std::vector<std::string> m_scenePaths;
    std::vector<std::string> m_registered;  // scene names this archive registered
    std::set<int> m_builtScenes;            // handles of the scenes built from it
    bool m_registeredOnce = false;
};

}  // namespace vistel
