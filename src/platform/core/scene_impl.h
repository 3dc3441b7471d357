/*
 * Keeps in one structure the loaded scenes, the sources that scenes are built from and the queued
 * load and unload requests. `scenes` and `kept` own their Scene objects through unique_ptr, so
 * removing an entry destroys its scene.
 */
#pragma once
// Internal state of the scene manager, owned by the engine.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace vistel {

struct SceneManager::Impl {
    struct Source {
        std::string name, path;
        SceneBuilder builder;
        int buildIndex = -1;
    };
    struct Request {
        enum class Kind { Load, Unload } kind;
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<SceneOperation> op;
    };

    Impl();
    ~Impl();

    std::vector<Source> build;
    std::vector<Source> registered;
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes, load order
    std::unique_ptr<Scene> kept;
    // Plain pointers without ownership: whatever destroys the Scene they point at must also change
    // them, or they dangle.
    Scene* active = nullptr;
    Scene* buildTarget = nullptr;
    int nextHandle = 1;
    std::vector<Request> requests;

    Scene* CreationTarget();
    const Source* FindSource(std::string_view name) const;
    std::unique_ptr<Scene> NewScene(std::string name, std::string path, int buildIndex);
    void DestroyScene(Scene& s);
    void ProcessScenePhase();
    void DestroyEverything();
};

}  // namespace vistel
