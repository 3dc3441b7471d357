#pragma once
// The engine: clocks, the frame loop, and the bookkeeping behind objects, components
// and routines. One Engine exists at a time (the host or the test makes it); it is
// driven by RunFrame and touched from the main thread only.
//
// One frame, RunFrame(dt, realDt), in this order:
//  1. Clocks: frame count + 1; game time += dt × timeScale, in double precision (deltaTime
//     is that step rounded to float); real time += realDt (dt when not given).
//  2. Scene phase: a replacing load asked for since the last frame takes effect (old
//     objects destroyed, then the new scene created); async loads and unloads finish.
//  3. Start phase: Start of every enabled component on an active object that has not
//     had it, in creation order (components created or enabled here get theirs in this
//     phase too). Only components enabled since their creation are visited.
//  4. Fixed phase: while fixed time + fixedDeltaTime has reached game time (Time::Reached):
//     fixed time += step,
//     FixedUpdate of every component, then the routines waiting for a fixed step.
//     Inside this phase Time::time() reads the fixed time and deltaTime the step.
//  5. Input phase: the input systems (touch snapshot, UI pointer events and clicks).
//  6. Update of every component, in creation order; the list is taken at phase start.
//  7. Routine phase: routines waiting for the next frame, for seconds, for a condition
//     or for an async operation resume.
//  8. LateUpdate of every component.
//  9. Render phase: the render systems (UI layout; the host's renderer, if any).
// 10. End of frame: routines that asked for the end of the frame before this phase
//     began resume; one asking during this phase resumes at the next frame's end.
// Destructions asked for during a phase are carried out at its end and after each
// fixed step; those asked for between frames, at the start of the next frame.
// Each phase's systems (AddSystem) run before that phase's component callbacks.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace vistel {

class Object;
class Component;
class Scheduler;

enum class FramePhase { Idle, Clock, Scene, Start, Fixed, Input, Update, Routines, LateUpdate, Render, EndOfFrame };

class Engine {
public:
    Engine();
    ~Engine();  // destroys every object (their OnDisable and OnDestroy run)
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet();
    static bool IsMainThread();

    // Runs one frame of dt seconds of game time (scaled by timeScale) and realDt
    // seconds of real time (dt when negative).
    void RunFrame(double dt, double realDt = -1);

    FramePhase phase() const { return m_phase; }

    using SystemId = uint64_t;
    SystemId AddSystem(FramePhase phase, std::function<void()> fn);
    void RemoveSystem(SystemId id);

    // Application events, delivered at once to every component on an active object.
    void ApplicationPause(bool paused);
    void ApplicationFocus(bool focused);
    void ApplicationQuit();

    // Carries out every pending destruction now.
    void FlushDestroys();

    Scheduler& scheduler() { return *m_scheduler; }
    SceneManager::Impl& scenes() { return *m_scenes; }

    // Clock state (read through Time).
    struct Clock {
        double time = 0, fixedTime = 0, realTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1;
        int64_t frameCount = 0;
        int64_t fixedStepCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return m_clock; }

    // Bookkeeping used by Object and Component.
    void RegisterComponent(Component* c);
    // Puts a component whose OnEnable has just run on the list for the Start phase, unless
    // it has had its Start or is on the list already.
    void QueueStart(Component* c);
    void RequestDestroy(Object* o);
    void RequestDestroy(Component* c);
    void DestroyNow(Object* o);
    void DestroyNow(Component* c);
    // Runs Awake/OnEnable for the subtree of `root` where they are due.
    void Activate(Object* root);
    // Runs OnDisable and ends routines for the subtree of `root`.
    void Deactivate(Object* root);
    // While > 0, new components wait for Activate instead of waking at once.
    int& lifecycleDeferral() { return m_deferLifecycle; }

private:
    void RunPhase(FramePhase p);
    void RunSystems(FramePhase p);
    void ForEachBehaviour(uint8_t callback, void (*call)(Component*));
    void ForEachBehaviourAwake(const std::function<void(Component*)>& fn);
    void RunStarts();
    void RunFixedSteps();
    void CompactBehaviours();
    void DestroySubtree(Object* o);
    void Free(Object* o);

    Clock m_clock;
    FramePhase m_phase = FramePhase::Idle;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<SceneManager::Impl> m_scenes;
    // Creation order; null where destroyed. `skip` holds the per-frame callbacks the
    // component does not override (learned at their first call), so that an idle frame
    // visits only the components with work in it.
    struct Behaviour {
        Component* component;
        uint8_t skip;
    };
    std::vector<Behaviour> m_behaviours;
    size_t m_tombstones = 0;
    uint64_t m_nextSerial = 0;
    // Enabled components waiting for their Start, in the order they were enabled.
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<Object>> m_pendingDestroyObjects;
    std::vector<Ref<Component>> m_pendingDestroyComponents;
    struct System {
        SystemId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };
    std::deque<System> m_systems;  // a deque: a system may add one while it runs
    bool m_systemsRemoved = false;
    SystemId m_nextSystem = 0;
    int m_deferLifecycle = 0;
};

// The clocks of the running engine (zero when none runs).
//
// The clocks are sums of frame steps such as 1/60 s, which binary fractions cannot hold
// exactly, so a clock that should stand exactly on a deadline may stand a few units in the
// last place below it. Every comparison of a clock with a deadline (seconds waits, fixed
// steps, fades) therefore goes through Reached, which allows for that drift: far less than
// any frame, far more than the drift of a day's frames.
struct Time {
    static constexpr double kTolerance = 1e-6;  // seconds
    // `now` has reached `deadline` (within kTolerance).
    static constexpr bool Reached(double now, double deadline) { return now + kTolerance >= deadline; }

    // Game time in seconds (scaled); the fixed time while fixed steps run.
    static double time();
    static float deltaTime();
    static float unscaledDeltaTime();
    static double fixedTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static double realtimeSinceStartup();
    static double unscaledTime() { return realtimeSinceStartup(); }
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
    static bool inFixedTimeStep();
};

}  // namespace vistel
