#pragma once
// Scenes built into the application: the documents of a scene folder (the
// repository's scenes/, or a test's own) and their assets, compiled into the program
// by vistel_embed_scenes (CMake), added to the SceneManager's build list in the order
// of the folder's build.list. Build index 0 is the first line. A scene's path is
// "scenes/" + its file name, so its name is the file name without ".scene".
//
//     vistel_embed_scenes(my_scenes LIST ${dir}/build.list SYMBOL MyScenes)   # CMake
//     vistel::EmbeddedScenes MyScenes();                                       // C++
//     BuiltinScenes::AddToBuild(MyScenes());
//
// The application's own folder is embedded as the library vistel_builtin_scenes,
// whose function is BuiltInSceneFiles(). Main thread only.

#include <memory>
#include <span>
#include <string_view>

#include "platform/core/result.h"
#include "platform/scene/file_asset_source.h"

namespace vistel {

struct EmbeddedFile {
    std::string_view path;   // relative to the folder, "/"-separated
    std::string_view bytes;
};

struct EmbeddedScenes {
    std::span<const EmbeddedFile> files;
    std::span<const std::string_view> build;  // scene documents, in build order
};

// Assets of an embedded folder, read from the program itself.
class EmbeddedAssetSource final : public FileAssetSource {
public:
    explicit EmbeddedAssetSource(std::span<const EmbeddedFile> files) : m_files(files) {}
    // The bytes of a file, or a failure naming it.
    Result<std::string> Read(std::string_view path) const;

protected:
    Result<std::string> ReadFile(const std::string& path) override { return Read(path); }

private:
    std::span<const EmbeddedFile> m_files;
};

struct BuiltinScenes {
    // Adds every scene of the list to the build list, in order. Each load reads its
    // document afresh and its assets through one shared EmbeddedAssetSource.
    static void AddToBuild(const EmbeddedScenes& scenes);
};

// The application's scenes/ folder (library vistel_builtin_scenes).
EmbeddedScenes BuiltInSceneFiles();

}  // namespace vistel
