/*
 * Drives coroutines from one wait to the next. A co_await parks the routine, either in a wait list
 * with its current park number or among the awaiters of another routine; the Run methods later
 * take a list, drop stale entries and resume those that are due. Resume runs the body up to its
 * next wait, then finishes it or, if it was stopped meanwhile, destroys its frame. Ending a
 * routine removes it from its owner and wakes the routines awaiting it.
 */
#include "platform/routine/routine.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/main_thread.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/routine/scheduler.h"

namespace vistel {

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

bool RoutineHandle::Running() const {
    auto s = m_state.lock();
    return s && !s->finished && !s->stopped;
}

namespace {
Scheduler& S() { return Engine::Get().scheduler(); }
const Engine::Clock& C() { return Engine::Get().clock(); }
}  // namespace

namespace routine_detail {

void ParkNextFrame(RoutineState* s) {
    // RunFrameWaits resumes only entries whose tag is below the current frame, so a wait asked in
    // frame 7 cannot end before frame 8, even one of zero seconds.
    s->tag = C().frameCount;
    S().Park(s, RoutineState::Wait::NextFrame, S().frameWaits);
}

// Needs no tag: RunEndOfFrame takes the list away before resuming, so a wait asked during that
// phase lands in the next one.
void ParkEndOfFrame(RoutineState* s) { S().Park(s, RoutineState::Wait::EndOfFrame, S().endWaits); }

void ParkFixed(RoutineState* s) {
    s->tag = C().fixedStepCount;
    S().Park(s, RoutineState::Wait::Fixed, S().fixedWaits);
}

// The deadline counts from the clock the asking code reads: in a fixed step that is the
// fixed time. It is checked in the routine phase against the frame's game time, so a wait
// asked in FixedUpdate ends at the first frame whose game time has reached fixed time + d.
void ParkSeconds(RoutineState* s, double seconds, bool realtime) {
    s->tag = C().frameCount;
    s->until = (realtime ? C().realTime : Time::time()) + seconds;
    S().Park(s, realtime ? RoutineState::Wait::Realtime : RoutineState::Wait::Seconds, S().frameWaits);
}

void ParkCondition(RoutineState* s, std::function<bool()> ready) {
    s->tag = C().frameCount;
    s->ready = std::move(ready);
    S().Park(s, RoutineState::Wait::Condition, S().frameWaits);
}

// Uses no wait list: the awaited routine holds a weak reference and wakes this one from Finish or
// Stop. The new park number makes older list entries stale.
void ParkOnRoutine(RoutineState* s, const std::shared_ptr<RoutineState>& awaited) {
    if (s->stopped) return;
    s->wait = RoutineState::Wait::Routine;
    ++s->parkId;
    s->awaiting = awaited.get();
    awaited->awaiters.push_back(s->weak_from_this());
}

bool Ended(const std::shared_ptr<RoutineState>& s) { return !s || s->finished || s->stopped; }

std::shared_ptr<RoutineState> StartChild(RoutineState* parent, Routine&& child) {
    Component* owner = parent->owner;
    if (parent->stopped || !owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        // The null result counts as ended, so the parent's co_await goes straight on without
        // waiting.
        Routine dropped = std::move(child);  // destroyed unstarted
        return nullptr;
    }
    auto s = S().Start(owner, std::move(child));
    if (s && !Ended(s)) parent->ownedChild = s;
    return s;
}

void LogException(std::exception_ptr e) { Log::Exception(e); }

}  // namespace routine_detail

void Scheduler::Park(RoutineState* s, RoutineState::Wait wait,
                     std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>>& list) {
    if (s->stopped) return;  // a stopped routine ends at its next wait
    s->wait = wait;
    // An entry is valid only while its number equals the routine's, so raising it cancels earlier
    // entries without searching the lists.
    ++s->parkId;
    list.emplace_back(s->shared_from_this(), s->parkId);
}

std::shared_ptr<RoutineState> Scheduler::Start(Component* owner, Routine&& routine) {
    VISTEL_MAIN_THREAD_ONLY("StartCoroutine");
    Routine::Handle h = routine.Release();
    if (!h) return nullptr;
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->owner = owner;
    // Both links must exist before Resume: the first co_await reads the promise's state, and a
    // stop during the first step looks for the routine in the owner's list.
    h.promise().state = s.get();
    owner->m_routines.push_back(s);
    Resume(s);
    return s;
}

void Scheduler::Resume(std::shared_ptr<RoutineState> s) {
    if (s->stopped || s->finished || !s->handle) return;
    s->wait = RoutineState::Wait::None;
    s->awaiting = nullptr;
    s->ownedChild.reset();
    ++s->parkId;
    // Tells Stop that the body is executing. Its frame cannot be destroyed then, so that is left
    // to the end of this method.
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->handle && s->handle.done()) Finish(s);
    else if (s->stopped) DestroyFrame(*s);
}

void Scheduler::DestroyFrame(RoutineState& s) {
    // The handle is emptied before the frame goes, so code run by the frame's destructors, and
    // later the state's own destructor, finds nothing to destroy twice.
    if (auto h = std::exchange(s.handle, {})) h.destroy();
}

void Scheduler::RemoveFromOwner(const std::shared_ptr<RoutineState>& s) {
    if (!s->owner) return;
    auto& list = s->owner->m_routines;
    auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) list.erase(it);
}

void Scheduler::Finish(const std::shared_ptr<RoutineState>& s) {
    s->finished = true;
    DestroyFrame(*s);
    RemoveFromOwner(s);
    WakeAwaiters(s, true);
}

void Scheduler::WakeAwaiters(const std::shared_ptr<RoutineState>& s, bool inline_) {
    // Taken out first, because resuming an awaiter runs its code, which may touch this list.
    auto awaiters = std::move(s->awaiters);
    s->awaiters.clear();
    for (auto& w : awaiters) {
        auto a = w.lock();
        // An awaiter may have been stopped or have moved on to another wait since it registered;
        // only one still waiting for this routine is woken.
        if (!a || a->stopped || a->finished || a->wait != RoutineState::Wait::Routine || a->awaiting != s.get())
            continue;
        if (inline_) {
            Resume(a);
        } else {
            a->tag = C().frameCount;
            Park(a.get(), RoutineState::Wait::NextFrame, frameWaits);
        }
    }
}

void Scheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished || s->stopped) return;
    // Marked before anything else, so repeated calls return at once and stopping the child does
    // not wake this routine as its awaiter.
    s->stopped = true;
    if (auto child = s->ownedChild) Stop(child);
    RemoveFromOwner(s);
    if (!s->running) DestroyFrame(*s);
    WakeAwaiters(s, false);
}

void Scheduler::StopAllOf(Component* c) {
    if (c->m_routines.empty()) return;
    auto all = c->m_routines;  // Stop edits the owner's list
    for (auto& s : all) Stop(s);
}

namespace {
using WaitList = std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>>;
bool Current(const std::pair<std::shared_ptr<RoutineState>, uint64_t>& e) {
    auto& s = e.first;
    return !s->stopped && !s->finished && s->parkId == e.second && s->handle;
}
}  // namespace

void Scheduler::RunFrameWaits() {
    // Waits asked by resumed routines go into the emptied member list, not the one being walked.
    // They are appended after the kept entries, which preserves the order of asking.
    WaitList list = std::move(frameWaits);
    frameWaits.clear();
    WaitList keep;
    const int64_t frame = C().frameCount;
    for (auto& e : list) {
        if (!Current(e)) continue;
        RoutineState& s = *e.first;
        bool ready = false;
        if (s.tag < frame) {
            switch (s.wait) {
                case RoutineState::Wait::NextFrame: ready = true; break;
                case RoutineState::Wait::Seconds: ready = Time::Reached(Time::time(), s.until); break;
                case RoutineState::Wait::Realtime: ready = Time::Reached(C().realTime, s.until); break;
                case RoutineState::Wait::Condition: {
                    try {
                        ready = !s.ready || s.ready();
                    } catch (...) {
                        Log::Exception(std::current_exception());
                        // A condition that throws counts as met; otherwise it would throw again in
                        // each later frame.
                        ready = true;
                    }
                    break;
                }
                default: ready = true; break;
            }
        }
        if (ready) Resume(e.first);
        else keep.push_back(std::move(e));
    }
    for (auto& e : frameWaits) keep.push_back(std::move(e));
    frameWaits = std::move(keep);
}

void Scheduler::RunFixedWaits() {
    WaitList list = std::move(fixedWaits);
    fixedWaits.clear();
    WaitList keep;
    const int64_t step = C().fixedStepCount;
    for (auto& e : list) {
        if (!Current(e)) continue;
        // A wait asked at step count 12 resumes once the count has reached 13.
        if (e.first->tag < step) Resume(e.first);
        else keep.push_back(std::move(e));
    }
    for (auto& e : fixedWaits) keep.push_back(std::move(e));
    fixedWaits = std::move(keep);
}

void Scheduler::RunEndOfFrame() {
    // Every current entry is resumed and none is kept, so this list holds only waits asked since
    // the last end of frame.
    WaitList list = std::move(endWaits);
    endWaits.clear();
    for (auto& e : list)
        if (Current(e)) Resume(e.first);
}

}  // namespace vistel
