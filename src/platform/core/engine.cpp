/*
 * Drives the game frame by frame. RunFrame advances the clocks and sends the phases one after
 * another through RunPhase, which runs systems, component callbacks and waiting routines and then
 * carries out the destructions they asked for. Registered components sit in m_behaviours in
 * creation order; m_updateIndex is a component's slot there, which destruction empties and
 * CompactBehaviours later closes up. Activate wakes and enables components and queues them for
 * RunStarts, and the per-frame callbacks reach only those that are started and enabled. A callback
 * may destroy, add or switch off nearly anything, so loops go by index and Refs are checked again
 * after each call.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/main_thread.h"
#include "platform/core/object.h"
#include "platform/core/scene_impl.h"
#include "platform/log/log.h"
#include "platform/routine/scheduler.h"

namespace vistel {

namespace {
// Set by the first engine constructed and cleared only by that engine's destructor, so a second
// one coming and going leaves it alone.
Engine* g_engine = nullptr;

// Runs one callback and logs whatever it throws, so a failing component or system does not keep
// the others from their turn.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}
}  // namespace

Engine::Engine() {
    if (g_engine) Log::Error("Engine: a second engine was created; the first one stays current");
    else g_engine = this;
    MainThread::Set();
    m_scheduler = std::make_unique<Scheduler>();
    m_scenes = std::make_unique<SceneManager::Impl>();
}

// Requests still pending go first, then all scenes, then whatever the OnDisable and OnDestroy
// callbacks asked for on the way. The scheduler outlives the scenes because destroying a component
// stops its routines there, and g_engine is cleared last so that those callbacks can still reach
// the engine.
Engine::~Engine() {
    m_phase = FramePhase::Idle;
    FlushDestroys();
    m_scenes->DestroyEverything();
    FlushDestroys();
    m_scenes.reset();
    m_scheduler.reset();
    if (g_engine == this) g_engine = nullptr;
}

// Needs a living engine. Code that may run without one uses TryGet and tests for null, as the Time
// functions do.
Engine& Engine::Get() { return *g_engine; }
Engine* Engine::TryGet() { return g_engine; }
bool Engine::IsMainThread() { return MainThread::IsCurrent(); }

// Ids count up from 1 and are not reused, so 0 names no system. Systems of the same phase run in
// the order they were added.
Engine::SystemId Engine::AddSystem(FramePhase phase, std::function<void()> fn) {
    SystemId id = ++m_nextSystem;
    m_systems.push_back({id, phase, std::move(fn)});
    return id;
}

void Engine::RemoveSystem(SystemId id) {
    // Only marked here: the system may be the one running.
    for (auto& s : m_systems)
        if (s.id == id) {
            s.removed = true;
            m_systemsRemoved = true;
        }
}

void Engine::RunSystems(FramePhase p) {
    // Systems added while these run wait for the phase's next turn; the deque keeps each
    // element in place meanwhile, so a running system is called where it lies.
    const size_t n = m_systems.size();
    for (size_t i = 0; i < n; ++i) {
        System& s = m_systems[i];
        if (s.phase != p || s.removed) continue;
        Guarded(s.fn);
    }
    // Erasing shifts elements, so it waits until the index loop is over. Marked systems of other
    // phases go at the same time.
    if (m_systemsRemoved) {
        std::erase_if(m_systems, [](const System& s) { return s.removed; });
        m_systemsRemoved = false;
    }
}

// The index finds the slot without a search but changes when the list is compacted; the serial
// stays for good, which is why RunStarts sorts by it. Serials begin at 1.
void Engine::RegisterComponent(Component* c) {
    VISTEL_MAIN_THREAD_ONLY("AddComponent");
    c->m_updateIndex = m_behaviours.size();
    c->m_serial = ++m_nextSerial;
    m_behaviours.push_back({c, 0});
}

// Switching a component on, off and on again before the Start phase leaves one entry, since
// m_startQueued holds until RunStarts takes it up.
void Engine::QueueStart(Component* c) {
    if (c->m_started || c->m_startQueued) return;
    c->m_startQueued = true;
    m_pendingStart.emplace_back(c);
}

// Calls one per-frame callback on the components that are started and enabled. The count is fixed
// at the beginning, so components registered during the pass are appended beyond it and wait for
// the next pass.
void Engine::ForEachBehaviour(uint8_t callback, void (*call)(Component*)) {
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour& b = m_behaviours[i];
        Component* c = b.component;
        if (!c || (b.skip & callback) || !c->m_started || !c->m_onEnableCalled) continue;
        try {
            call(c);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
        // The call may have destroyed the component at once (its slot is then null) or
        // added components (the list may have moved).
        Behaviour& after = m_behaviours[i];
        // Compares the slot with c before reading c, which may no longer exist. The skip bit is
        // set only after a call, because m_baseCallbacks tells just then that the component has no
        // override of its own.
        if (after.component == c && (c->m_baseCallbacks & callback)) after.skip |= callback;
    }
}

void Engine::RunStarts() {
    // In rounds: each round in creation order; what its Starts enable comes in the next.
    while (!m_pendingStart.empty()) {
        std::vector<Ref<Component>> round;
        // Leaves the pending list empty, so that QueueStart calls made by these Starts collect
        // there for the next round.
        round.swap(m_pendingStart);
        // Components enabled in the order of serials 7, 3 start as 3, 7. References that have gone
        // null count as 0, move to the front and are skipped below.
        std::stable_sort(round.begin(), round.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            const Component* x = a.get();
            const Component* y = b.get();
            return (x ? x->m_serial : 0) < (y ? y->m_serial : 0);
        });
        for (auto& r : round) {
            Component* c = r.get();
            if (!c) continue;
            c->m_startQueued = false;
            // Switched off again before its turn: queued anew when it is switched on.
            if (c->m_started || !c->m_onEnableCalled) continue;
            // Set before the call: a Start that throws is not repeated, and one that switches its
            // own component off and on does not queue it again.
            c->m_started = true;
            Guarded([&] { c->Start(); });
        }
    }
}

// Catches fixed time up with game time in whole steps. From 0 with a step of 0.02 and game time at
// 0.05, steps run at 0.02 and 0.04; 0.06 is not reached, so the remaining 0.01 counts towards the
// next frame. A short frame may therefore run no step and a long one several.
void Engine::RunFixedSteps() {
    while (Time::Reached(m_clock.time, m_clock.fixedTime + m_clock.fixedDeltaTime)) {
        m_clock.fixedTime += m_clock.fixedDeltaTime;
        ++m_clock.fixedStepCount;
        m_clock.inFixedStep = true;
        ForEachBehaviour(Component::kBaseFixedUpdate, [](Component* c) { c->FixedUpdate(); });
        m_scheduler->RunFixedWaits();
        // Cleared before the flush, so OnDisable and OnDestroy callbacks run there read the
        // frame's clocks rather than the step's.
        m_clock.inFixedStep = false;
        FlushDestroys();
    }
}

void Engine::RunPhase(FramePhase p) {
    m_phase = p;
    switch (p) {
        case FramePhase::Scene:
            m_scenes->ProcessScenePhase();
            // An extra flush ahead of the systems, so that they no longer meet objects whose
            // destruction the scene change asked for.
            FlushDestroys();
            RunSystems(p);
            break;
        case FramePhase::Start: RunStarts(); break;
        case FramePhase::Fixed:
            RunSystems(p);
            RunFixedSteps();
            break;
        case FramePhase::Update:
            RunSystems(p);
            ForEachBehaviour(Component::kBaseUpdate, [](Component* c) { c->Update(); });
            break;
        case FramePhase::Routines:
            RunSystems(p);
            m_scheduler->RunFrameWaits();
            break;
        case FramePhase::LateUpdate:
            RunSystems(p);
            ForEachBehaviour(Component::kBaseLateUpdate, [](Component* c) { c->LateUpdate(); });
            break;
        case FramePhase::EndOfFrame:
            RunSystems(p);
            m_scheduler->RunEndOfFrame();
            break;
        // Input and Render, the other phases RunFrame sends here, consist of systems alone.
        default: RunSystems(p); break;
    }
    FlushDestroys();
}

void Engine::RunFrame(double dt, double realDt) {
    VISTEL_MAIN_THREAD_ONLY("Engine.RunFrame");
    if (realDt < 0) realDt = dt;
    m_phase = FramePhase::Idle;
    FlushDestroys();  // asked for between frames
    m_phase = FramePhase::Clock;
    ++m_clock.frameCount;
    // With dt 0.5 and timeScale 2, this is 0.5, deltaTime is 1 and game time moves on by 1. Real
    // time follows realDt and ignores the scale.
    m_clock.unscaledDeltaTime = float(dt);
    m_clock.deltaTime = float(dt * m_clock.timeScale);
    m_clock.time += dt * m_clock.timeScale;
    m_clock.realTime += realDt;
    RunPhase(FramePhase::Scene);
    RunPhase(FramePhase::Start);
    RunPhase(FramePhase::Fixed);
    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::Routines);
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);
    // Done after the last phase, when none of the passes above is walking the list, because
    // compaction moves components to other slots.
    CompactBehaviours();
    m_phase = FramePhase::Idle;
}

void Engine::CompactBehaviours() {
    // Waits until 64 slots are empty or a quarter of them are. Of 10 slots, 2 empty ones are left
    // (8 < 10) while 3 trigger the work (12 >= 10); a list of 1000 is compacted at 64.
    if (m_tombstones < 64 && m_tombstones * 4 < m_behaviours.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < m_behaviours.size(); ++r) {
        Behaviour b = m_behaviours[r];
        if (!b.component) continue;
        // The stored index must follow the move, or destroying the component later would not find
        // its slot. Since w never passes r, no unread entry is overwritten, and creation order is
        // kept.
        b.component->m_updateIndex = w;
        m_behaviours[w++] = b;
    }
    m_behaviours.resize(w);
    m_tombstones = 0;
}

void Engine::Activate(Object* o) {
    VISTEL_MAIN_THREAD_ONLY("SetActive");
    // Under an inactive parent nothing is due yet; the components wake when an Activate reaches
    // this object with the flag set.
    if (!o->m_activeInHierarchy) return;
    Ref<Object> guard(o);
    for (size_t i = 0; i < o->m_components.size(); ++i) {
        Component* c = o->m_components[i].get();
        if (!c->IsBehaviour() || !c->Alive()) continue;
        Ref<Component> cg(c);
        if (!c->m_awoken) {
            // Set first, so Awake runs once even if it throws or leads back into Activate.
            c->m_awoken = true;
            Guarded([&] { c->Awake(); });
        }
        // The callback may have destroyed the object or switched it off. What is left undone then
        // waits for the next Activate.
        if (!guard || !o->m_activeInHierarchy) return;
        if (cg && c->m_enabled && !c->m_onEnableCalled) {
            c->m_onEnableCalled = true;
            QueueStart(c);
            Guarded([&] { c->OnEnable(); });
        }
        if (!guard || !o->m_activeInHierarchy) return;
    }
    // Works on a copy, because callbacks may add, move or destroy children. A child destroyed
    // meanwhile reads as null, and one moved to another parent is left out.
    std::vector<Ref<Object>> kids;
    kids.reserve(o->m_children.size());
    for (auto& ch : o->m_children) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k && k->m_parent == o) Activate(k.get());
}

// The active flags of the subtree must be cleared before this call, because children still marked
// active in the hierarchy are passed over.
void Engine::Deactivate(Object* o) {
    VISTEL_MAIN_THREAD_ONLY("SetActive");
    Ref<Object> guard(o);
    for (size_t i = 0; i < o->m_components.size(); ++i) {
        Component* c = o->m_components[i].get();
        if (!c->IsBehaviour()) continue;
        // Done whether or not the component is enabled, and before OnDisable runs.
        m_scheduler->StopAllOf(c);
        if (c->m_onEnableCalled) {
            c->m_onEnableCalled = false;
            Guarded([&] { c->OnDisable(); });
        }
        if (!guard) return;
    }
    std::vector<Ref<Object>> kids;
    // A child switched off by itself was not active before, so its subtree has nothing to disable.
    for (auto& ch : o->m_children)
        if (ch->m_activeSelf) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k && k->m_parent == o && !k->m_activeInHierarchy) Deactivate(k.get());
}

// Only queues the object. The flag makes repeated requests harmless, and the queue holds a Ref, so
// an object destroyed earlier by other means is passed over in FlushDestroys.
void Engine::RequestDestroy(Object* o) {
    VISTEL_MAIN_THREAD_ONLY("Destroy");
    if (o->m_destroyRequested) return;
    o->m_destroyRequested = true;
    m_pendingDestroyObjects.emplace_back(o);
}

void Engine::RequestDestroy(Component* c) {
    VISTEL_MAIN_THREAD_ONLY("Destroy");
    if (c->m_destroyRequested) return;
    if (c->gameObject() && &c->gameObject()->transform() == c) {
        Log::Error("Destroy: the transform of '{0}' cannot be destroyed; destroy the object", c->name());
        return;
    }
    c->m_destroyRequested = true;
    m_pendingDestroyComponents.emplace_back(c);
}

void Engine::FlushDestroys() {
    // Repeats because OnDisable and OnDestroy may ask for more. Each list is moved out before it
    // is walked, so such requests go into a new list instead of growing the one in use.
    while (!m_pendingDestroyObjects.empty() || !m_pendingDestroyComponents.empty()) {
        auto objs = std::move(m_pendingDestroyObjects);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        m_pendingDestroyObjects.clear();
        for (auto& r : objs)
            if (r) DestroyNow(r.get());
        auto comps = std::move(m_pendingDestroyComponents);
        m_pendingDestroyComponents.clear();
        for (auto& r : comps)
            if (r) DestroyNow(r.get());
    }
}

// Children first: each object's components get OnDisable (if enabled) and
// OnDestroy (if awoken) after those of its whole subtree.
void Engine::DestroySubtree(Object* o) {
    // Marked before any callback runs, so a Destroy of this object from within them queues
    // nothing.
    o->m_destroyRequested = true;
    std::vector<Ref<Object>> kids;
    for (auto& ch : o->m_children) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) DestroySubtree(k.get());
    for (size_t i = 0; i < o->m_components.size(); ++i) {
        Component* c = o->m_components[i].get();
        if (!c->IsBehaviour()) continue;
        c->m_destroyRequested = true;
        m_scheduler->StopAllOf(c);
        if (c->m_onEnableCalled) {
            c->m_onEnableCalled = false;
            Guarded([&] { c->OnDisable(); });
        }
        // Stopped again here and after OnDestroy, because either callback may have started new
        // routines.
        m_scheduler->StopAllOf(c);
        if (c->m_awoken) Guarded([&] { c->OnDestroy(); });
        m_scheduler->StopAllOf(c);
    }
}

// Runs after all callbacks of the subtree. Slots are emptied rather than erased, since a pass over
// m_behaviours may be under way, and the pointer comparison keeps a component without a slot from
// clearing another's.
void Engine::Free(Object* o) {
    for (auto& c : o->m_components) {
        if (c->m_updateIndex != SIZE_MAX && c->m_updateIndex < m_behaviours.size() &&
            m_behaviours[c->m_updateIndex].component == c.get()) {
            m_behaviours[c->m_updateIndex].component = nullptr;
            ++m_tombstones;
        }
        c->ClearLiveness();
    }
    for (auto& ch : o->m_children) Free(ch.get());
    o->ClearLiveness();
}

void Engine::DestroyNow(Object* o) {
    if (!o || !o->Alive()) return;
    Object::StructureChanged();
    Ref<Object> guard(o);
    DestroySubtree(o);
    if (!guard) return;  // a callback destroyed it at once
    // Read before Detach takes the object away from its parent.
    Object* parent = o->m_parent;
    Free(o);
    // Ownership comes here, so the memory lasts until the parent's components have been told that
    // their children changed.
    std::unique_ptr<Object> owned = o->Detach();
    if (parent && parent->Alive())
        for (auto& c : parent->m_components) Guarded([&] { c->OnTransformChildrenChanged(); });
    owned.reset();
}

// Follows the order used for objects, for one component: routines, OnDisable, OnDestroy, slot,
// liveness, and last its place in the object's list.
void Engine::DestroyNow(Component* c) {
    if (!c || !c->Alive()) return;
    Object::StructureChanged();
    Object* o = c->gameObject();
    if (o && &o->transform() == c) {
        Log::Error("DestroyImmediate: the transform of '{0}' cannot be destroyed; destroy the object", c->name());
        return;
    }
    Ref<Component> guard(c);
    c->m_destroyRequested = true;
    m_scheduler->StopAllOf(c);
    if (c->m_onEnableCalled) {
        c->m_onEnableCalled = false;
        Guarded([&] { c->OnDisable(); });
    }
    if (guard && c->m_awoken) Guarded([&] { c->OnDestroy(); });
    if (!guard) return;
    m_scheduler->StopAllOf(c);
    if (c->m_updateIndex < m_behaviours.size() && m_behaviours[c->m_updateIndex].component == c) {
        m_behaviours[c->m_updateIndex].component = nullptr;
        ++m_tombstones;
    }
    c->ClearLiveness();
    auto& list = o->m_components;
    // Searched by pointer, because the callbacks may have changed the positions in the list.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void Engine::ApplicationPause(bool paused) {
    ForEachBehaviourAwake([paused](Component* c) { c->OnApplicationPause(paused); });
}
void Engine::ApplicationFocus(bool focused) {
    ForEachBehaviourAwake([focused](Component* c) { c->OnApplicationFocus(focused); });
}
void Engine::ApplicationQuit() {
    ForEachBehaviourAwake([](Component* c) { c->OnApplicationQuit(); });
}

// Asks only for Awake and an active object, so components that are disabled or have not started
// receive application events too.
void Engine::ForEachBehaviourAwake(const std::function<void(Component*)>& fn) {
    const size_t n = m_behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_behaviours[i].component;
        if (!c || !c->m_awoken || !c->gameObject()->activeInHierarchy()) continue;
        Guarded([&] { fn(c); });
    }
}

double Time::time() {
    auto e = Engine::TryGet();
    if (!e) return 0;
    auto& c = e->clock();
    return c.inFixedStep ? c.fixedTime : c.time;
}
float Time::deltaTime() {
    auto e = Engine::TryGet();
    if (!e) return 0;
    auto& c = e->clock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() {
    auto e = Engine::TryGet();
    return e ? e->clock().unscaledDeltaTime : 0;
}
double Time::fixedTime() {
    auto e = Engine::TryGet();
    return e ? e->clock().fixedTime : 0;
}
// Without an engine this gives the 0.02 that a new Clock starts with, and timeScale likewise gives
// 1.
float Time::fixedDeltaTime() {
    auto e = Engine::TryGet();
    return e ? e->clock().fixedDeltaTime : 0.02f;
}
// Zero and negative steps are ignored: fixed time would then never overtake game time and
// RunFixedSteps would not end.
void Time::SetFixedDeltaTime(float step) {
    if (auto e = Engine::TryGet(); e && step > 0) e->clock().fixedDeltaTime = step;
}
double Time::realtimeSinceStartup() {
    auto e = Engine::TryGet();
    return e ? e->clock().realTime : 0;
}
float Time::timeScale() {
    auto e = Engine::TryGet();
    return e ? e->clock().timeScale : 1;
}
// Zero is allowed and halts game time while real time goes on; negative scales are ignored, so
// game time does not run backwards through them.
void Time::SetTimeScale(float s) {
    if (auto e = Engine::TryGet(); e && s >= 0) e->clock().timeScale = s;
}
int64_t Time::frameCount() {
    auto e = Engine::TryGet();
    return e ? e->clock().frameCount : 0;
}
bool Time::inFixedTimeStep() {
    auto e = Engine::TryGet();
    return e && e->clock().inFixedStep;
}

}  // namespace vistel
