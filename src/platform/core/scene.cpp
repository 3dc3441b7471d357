/*
 * Keeps the list of live scenes and the sources they are built from, and turns load and unload
 * calls into queued requests. ProcessScenePhase later takes the queue in order: it destroys
 * scenes, runs builders, activates the new roots and marks each operation done. The active scene
 * and the build target are shared state that decides where new objects go, so both must be kept in
 * step with the scene list.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/main_thread.h"
#include "platform/core/object.h"
#include "platform/core/scene_impl.h"
#include "platform/log/log.h"

namespace vistel {

// Defined here, where Object is a complete type, as destroying m_roots requires.
Scene::~Scene() = default;

std::vector<Object*> Scene::GetRootGameObjects() const {
    std::vector<Object*> out;
    out.reserve(m_roots.size());
    for (auto& r : m_roots) out.push_back(r.get());
    return out;
}

// The kept scene stays out of `scenes`, so replacing loads, counts and lookups by name pass over
// it. An unnamed scene is active from the start, so objects can be created before any load.
SceneManager::Impl::Impl() {
    kept = NewScene("DontDestroyOnLoad", "", -1);
    kept->m_loaded = true;
    auto first = NewScene("", "", -1);
    first->m_loaded = true;
    active = first.get();
    scenes.push_back(std::move(first));
}

SceneManager::Impl::~Impl() = default;

std::unique_ptr<Scene> SceneManager::Impl::NewScene(std::string name, std::string path, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->m_name = std::move(name);
    s->m_path = std::move(path);
    s->m_buildIndex = buildIndex;
    s->m_handle = nextHandle++;
    return s;
}

// A scene under construction comes before the active one. With neither, an unnamed loaded scene is
// made, so the result is never null.
Scene* SceneManager::Impl::CreationTarget() {
    if (buildTarget) return buildTarget;
    if (!active) {
        auto s = NewScene("", "", -1);
        s->m_loaded = true;
        active = s.get();
        scenes.push_back(std::move(s));
    }
    return active;
}

// Registered sources come first and hide a build entry of the same name; only build entries also
// match by path. The pointer goes into a vector and holds only until the sources change.
const SceneManager::Impl::Source* SceneManager::Impl::FindSource(std::string_view name) const {
    for (auto& s : registered)
        if (s.name == name) return &s;
    for (auto& s : build)
        if (s.name == name || s.path == name) return &s;
    return nullptr;
}

// The loop ends only because DestroyNow takes the root out of m_roots. The Scene itself stays for
// the caller to remove.
void SceneManager::Impl::DestroyScene(Scene& s) {
    Engine& e = Engine::Get();
    // Roots last to first, so that each destruction leaves the earlier ones in place.
    while (!s.m_roots.empty()) {
        Object* r = s.m_roots.back().get();
        e.DestroyNow(r);
    }
}

void SceneManager::Impl::DestroyEverything() {
    for (auto& s : scenes) DestroyScene(*s);
    if (kept) DestroyScene(*kept);
}

void SceneManager::Impl::ProcessScenePhase() {
    if (requests.empty()) return;
    // Taken out of the queue first: requests made by builders or callbacks during this phase
    // collect in the emptied queue and wait for the next one.
    auto todo = std::move(requests);
    requests.clear();
    Engine& e = Engine::Get();
    // Scenes a replacing load of this phase removed: an unload asked for with it (a
    // teardown asks for both in one frame) has nothing left to do.
    std::vector<std::string> replaced;
    for (auto& r : todo) {
        if (r.kind == Request::Kind::Unload) {
            auto it = std::find_if(scenes.begin(), scenes.end(),
                                   [&](auto& s) { return s->m_name == r.name && s->m_loaded; });
            // With a replacing load of B queued before an unload of A, A is already gone here, and
            // the unload counts as done without an error.
            if (it == scenes.end() && std::find(replaced.begin(), replaced.end(), r.name) != replaced.end()) {
                r.op->m_done = true;
                continue;
            }
            if (it == scenes.end()) {
                r.op->m_error = "scene '" + r.name + "' is not loaded";
                Log::Error("SceneManager.UnloadSceneAsync: scene '{0}' is not loaded", r.name);
                r.op->m_done = true;
                continue;
            }
            Scene* s = it->get();
            DestroyScene(*s);
            s->m_loaded = false;
            if (active == s) active = nullptr;
            // Searched again by pointer, because `it` is valid only while nothing run by the
            // destruction changes the list.
            scenes.erase(std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == s; }));
            if (!active && !scenes.empty()) active = scenes.front().get();
            r.op->m_done = true;
            continue;
        }
        const Source* src = FindSource(r.name);
        // The name was known when the load was requested, but its source may have been
        // unregistered since.
        if (!src) {
            r.op->m_error = "scene '" + r.name + "' is unknown";
            r.op->m_done = true;
            continue;
        }
        Source source = *src;  // the builder may register or unregister scenes
        if (r.mode == LoadSceneMode::Single) {
            // Names are collected before the scenes go, for unload requests later in this same
            // batch.
            for (auto& s : scenes) replaced.push_back(s->m_name);
            for (auto& s : scenes) DestroyScene(*s);
            scenes.clear();
            active = nullptr;
        }
        auto scene = NewScene(source.name, source.path, source.buildIndex);
        Scene* raw = scene.get();
        scenes.push_back(std::move(scene));
        Result<void> built = Fail("not built");
        {
            // Objects the builder creates go to the new scene even when another is active, as in
            // an additive load. Both settings are undone after the catch, so a builder that throws
            // a std::exception doesn't leave them behind.
            buildTarget = raw;
            ++e.lifecycleDeferral();
            try {
                // A source without a builder succeeds and gives an empty scene.
                built = source.builder ? source.builder(*raw) : Result<void>();
            } catch (const std::exception& ex) {
                built = Fail(ex.what());
            }
            --e.lifecycleDeferral();
            buildTarget = nullptr;
        }
        // After a failed replacing load the old scenes are already gone, so active may stay null;
        // CreationTarget then makes an unnamed scene on demand.
        if (!built) {
            Log::Error("SceneManager: scene '{0}' failed to load: {1}", source.name, built.error());
            DestroyScene(*raw);
            scenes.erase(std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == raw; }));
            if (!active && !scenes.empty()) active = scenes.front().get();
            r.op->m_error = built.error();
            r.op->m_done = true;
            continue;
        }
        // Set before activation, so that Awake code can already pass this scene to SetActiveScene.
        raw->m_loaded = true;
        if (r.mode == LoadSceneMode::Single || !active) active = raw;
        // Activation runs component code that may destroy other roots or add new ones. Walking a
        // copy of weak references keeps the loop valid and skips roots that are gone.
        std::vector<Ref<Object>> roots;
        for (auto& o : raw->m_roots) roots.emplace_back(o.get());
        for (auto& o : roots)
            if (o) e.Activate(o.get());
        r.op->m_done = true;
    }
}

SceneManager::Impl& SceneManager::I() { return Engine::Get().scenes(); }

// The slash is cut first, so a dot in a folder name doesn't count: "v1.2/Main.old.scene" gives
// "Main.old".
std::string SceneManager::NameFromPath(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view n = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = n.rfind('.');
    if (dot != std::string_view::npos) n = n.substr(0, dot);
    return std::string(n);
}

void SceneManager::AddToBuild(std::string path, SceneBuilder builder) {
    auto& im = I();
    Impl::Source s;
    // Must come before the next line moves the path away.
    s.name = NameFromPath(path);
    s.path = std::move(path);
    s.builder = std::move(builder);
    s.buildIndex = int(im.build.size());
    im.build.push_back(std::move(s));
}

void SceneManager::Register(std::string name, std::string path, SceneBuilder builder) {
    auto& im = I();
    // Replaces an earlier registration, keeping one entry per name. It has to run before `name` is
    // moved from.
    Unregister(name);
    im.registered.push_back({std::move(name), std::move(path), std::move(builder), -1});
}

void SceneManager::Unregister(std::string_view name) {
    auto& r = I().registered;
    std::erase_if(r, [&](auto& s) { return s.name == name; });
}

bool SceneManager::CanLoad(std::string_view name) { return I().FindSource(name) != nullptr; }
int SceneManager::sceneCountInBuildSettings() { return int(I().build.size()); }
std::string SceneManager::GetScenePathByBuildIndex(int index) {
    auto& b = I().build;
    if (index < 0 || size_t(index) >= b.size()) return {};
    return b[size_t(index)].path;
}

// Drops the operation, so a failure shows up only in the log.
void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { LoadSceneAsync(name, mode); }

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    VISTEL_MAIN_THREAD_ONLY("SceneManager.LoadScene");
    auto op = std::make_shared<SceneOperation>();
    // An unknown name fails at once: the operation comes back already done, with its error set,
    // and nothing is queued.
    if (!CanLoad(name)) {
        Log::Error("SceneManager: scene '{0}' cannot be loaded: it is neither built in nor registered", name);
        op->m_error = "scene '" + std::string(name) + "' is unknown";
        op->m_done = true;
        return op;
    }
    I().requests.push_back({Impl::Request::Kind::Load, std::string(name), mode, op});
    return op;
}

// The name isn't checked until the scene phase, so a scene whose load is queued earlier in the
// same batch can be unloaded too.
std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    VISTEL_MAIN_THREAD_ONLY("SceneManager.UnloadSceneAsync");
    auto op = std::make_shared<SceneOperation>();
    // The load mode is a filler, since the unload branch doesn't read it.
    I().requests.push_back({Impl::Request::Kind::Unload, std::string(name), LoadSceneMode::Additive, op});
    return op;
}

// Can create a scene as a side effect, when none is active.
Scene* SceneManager::GetActiveScene() { return I().CreationTarget(); }

bool SceneManager::SetActiveScene(Scene* s) {
    auto& im = I();
    for (auto& p : im.scenes)
        if (p.get() == s && s->m_loaded) {
            im.active = s;
            return true;
        }
    return false;
}

int SceneManager::sceneCount() { return int(I().scenes.size()); }
Scene* SceneManager::GetSceneAt(int i) {
    auto& s = I().scenes;
    return i >= 0 && size_t(i) < s.size() ? s[size_t(i)].get() : nullptr;
}
// The first match wins when a scene was loaded twice. It doesn't test m_loaded, so a scene still
// being built is found too.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : I().scenes)
        if (s->m_name == name) return s.get();
    return nullptr;
}
Scene* SceneManager::KeptScene() { return I().kept.get(); }

}  // namespace vistel
