#pragma once
// Scenes own root objects. The scene manager knows the scenes the application can
// load (the build list, plus scenes registered later, such as those of downloaded
// archives) as sources that create objects, and carries out loads and unloads in
// the scene phase of a frame (engine.h):
//
// - LoadScene(name): a replacing load. It takes effect at the start of the next
//   frame: every object not kept across scenes is destroyed (OnDisable, OnDestroy,
//   routines end) before any object of the new scene is created.
// - LoadSceneAsync(name, mode): the same in the next frame's scene phase, replacing
//   or additive; the returned operation is done once the scene's objects exist.
// - UnloadSceneAsync(name): destroys the scene with all its objects in the next
//   frame's scene phase.
// Kept objects live in a scene of their own that sceneCount() does not count.
// A source builds its objects with Awake deferred; once the whole scene exists,
// Awake and OnEnable run for it, roots first.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/routine/routine.h"

namespace vistel {

class Object;
void DontDestroyOnLoad(Object* obj);

class Scene {
public:
    const std::string& name() const { return m_name; }
    const std::string& path() const { return m_path; }
    int buildIndex() const { return m_buildIndex; }
    int handle() const { return m_handle; }
    bool isLoaded() const { return m_loaded; }
    int rootCount() const { return int(m_roots.size()); }
    std::vector<Object*> GetRootGameObjects() const;
    ~Scene();

private:
    friend class SceneManager;
    friend class Object;
    friend class Engine;
    friend void DontDestroyOnLoad(Object* obj);
    std::string m_name, m_path;
    int m_buildIndex = -1;
    int m_handle = 0;
    bool m_loaded = false;
    bool m_unloadRequested = false;
    std::vector<std::unique_ptr<Object>> m_roots;
};

enum class LoadSceneMode { Single, Additive };

class SceneOperation final : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    float progress() const override { return m_done ? 1.0f : 0.0f; }
    // Empty on success.
    const std::string& error() const { return m_error; }

private:
    friend class SceneManager;
    bool m_done = false;
    std::string m_error;
};

// Builds the objects of a scene into `scene` (Object::Create puts roots there).
using SceneBuilder = std::function<Result<void>(Scene& scene)>;

class SceneManager {
public:
    // The build list: scenes built into the application, in a fixed order. The
    // scene's name is its path after the last "/" and before the last ".".
    static void AddToBuild(std::string path, SceneBuilder builder);
    // A loadable scene outside the build list (a downloaded archive's scene).
    static void Register(std::string name, std::string path, SceneBuilder builder);
    static void Unregister(std::string_view name);
    static bool CanLoad(std::string_view name);
    static int sceneCountInBuildSettings();
    static std::string GetScenePathByBuildIndex(int index);
    static std::string NameFromPath(std::string_view path);

    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    // Loaded scenes, not counting the holder of kept objects.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);
    // The holder of objects kept across scene changes.
    static Scene* KeptScene();

private:
    friend class Engine;
    friend class Object;
    struct Impl;
    static Impl& I();
};

}  // namespace vistel
