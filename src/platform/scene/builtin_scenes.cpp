/*
 * Serves files compiled into the program and puts the embedded scene documents on the build list,
 * with one asset source shared by them.
 */
#include "platform/scene/builtin_scenes.h"

#include <string>

#include "platform/core/scene.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_document.h"

namespace vistel {

Result<std::string> EmbeddedAssetSource::Read(std::string_view path) const {
    for (auto& f : m_files)
        if (f.path == path) return std::string(f.bytes);
    return Fail("'" + std::string(path) + "' is not among the built-in files");
}

void BuiltinScenes::AddToBuild(const EmbeddedScenes& scenes) {
    auto assets = std::make_shared<EmbeddedAssetSource>(scenes.files);
    Resources::Track(assets);
    for (std::string_view doc : scenes.build) {
        std::string path = "scenes/" + std::string(doc);
        std::string file(doc);
        // The lambda runs at each load, so it owns a copy of the name and a share of the source.
        // "main.scene" is listed as "scenes/main.scene" but read as "main.scene".
        SceneManager::AddToBuild(path, SceneDocument::Builder(path, [assets, file] { return assets->Read(file); }, assets));
    }
}

}  // namespace vistel
