#pragma once
// Routines: C++20 coroutines that wait across frames, started on a component and
// ending with it.
//
//     Routine CanvasGroupFade::DoFade(float delay, float alpha, bool disableOnEnd) {
//         m_busy = true;
//         if (delay > 0) co_await WaitForSeconds(delay);
//         ...
//         co_await WaitForFixedUpdate();
//     }
//     fadeRoutine = StartCoroutine(DoFade(0, 1, false));
//
// Rules (the frame phases are those of engine.h):
// - The first step runs inside StartCoroutine, up to the first wait.
// - Where each wait resumes, for a wait requested in frame k:
//     WaitForNextFrame            the routine phase of frame k+1
//     WaitForSeconds(d)           the first routine phase of a frame after k whose game
//                                 clock has reached (Time::Reached) the clock at the
//                                 request + d; d <= 0 therefore resumes at frame k+1, never
//                                 inline. Asked in FixedUpdate, "the clock at the request"
//                                 is the fixed time that FixedUpdate reads
//     WaitForSecondsRealtime(d)   the same on the real-time clock
//     WaitUntil / WaitWhile       the condition is tested at the co_await (a condition
//                                 already met does not wait), then once per routine phase
//                                 from frame k+1 on
//     an AsyncOperation           as WaitUntil(op is done)
//     WaitForEndOfFrame           the end of frame k if asked before that phase began,
//                                 else the end of frame k+1
//     WaitForFixedUpdate          after the next fixed step (in frame k's fixed phase when
//                                 asked before or during it, else a later frame's)
//     co_await StartCoroutine(r)  as soon as r ends, in the same phase; no wait at all if
//                                 r ended during its first step (or never started)
//     co_await SomeRoutine()      the same, with the inner routine owned by this one
//                                 (stopping this one stops it)
// - A routine ends when its component's object is switched off or destroyed, when it
//   is stopped (StopCoroutine, StopAllCoroutines), or when its body returns. Disabling
//   the component does not end it. An ended routine is never resumed; a routine that
//   stops itself runs on to its next wait and ends there.
// - A routine awaiting one that was stopped is woken at the next routine phase.
// - An exception escaping a routine is logged ("Exc: ...") and ends that routine only.
// - A routine cannot be started on an object that is not active in the hierarchy: the
//   call logs an error and returns an empty handle.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vistel {

class Component;
class Routine;
struct RoutineState;

// Something a routine can wait for: done when isDone() turns true.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

struct WaitForNextFrame {};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

// A weak handle to a started routine; empty when it was refused. Awaitable.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    // True until the routine has ended or was stopped.
    bool Running() const;
    explicit operator bool() const { return Running(); }
    bool operator==(const RoutineHandle& o) const { return m_state.lock() == o.m_state.lock(); }
    std::shared_ptr<RoutineState> state() const { return m_state.lock(); }
    void reset() { m_state.reset(); }

private:
    std::weak_ptr<RoutineState> m_state;
};

namespace routine_detail {
// Scheduler entry points used by the awaiters below (defined in routine.cpp).
void ParkNextFrame(RoutineState* s);
void ParkEndOfFrame(RoutineState* s);
void ParkFixed(RoutineState* s);
void ParkSeconds(RoutineState* s, double seconds, bool realtime);
void ParkCondition(RoutineState* s, std::function<bool()> ready);
void ParkOnRoutine(RoutineState* s, const std::shared_ptr<RoutineState>& awaited);
bool Ended(const std::shared_ptr<RoutineState>& s);
std::shared_ptr<RoutineState> StartChild(RoutineState* parent, Routine&& child);
void LogException(std::exception_ptr e);
}  // namespace routine_detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();  // never started
    }

    // Hands the coroutine frame to the scheduler.
    Handle Release() { return std::exchange(m_handle, {}); }

    struct Awaiter {
        bool ready;
        RoutineState* self = nullptr;
        std::shared_ptr<RoutineState> awaited;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const { routine_detail::ParkOnRoutine(self, awaited); }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { routine_detail::LogException(std::current_exception()); }

        struct ParkAwaiter {
            RoutineState* s;
            void (*park)(RoutineState*, double);
            double arg;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const { park(s, arg); }
            void await_resume() const noexcept {}
        };
        ParkAwaiter await_transform(WaitForNextFrame) {
            return {state, [](RoutineState* s, double) { routine_detail::ParkNextFrame(s); }, 0};
        }
        ParkAwaiter await_transform(WaitForEndOfFrame) {
            return {state, [](RoutineState* s, double) { routine_detail::ParkEndOfFrame(s); }, 0};
        }
        ParkAwaiter await_transform(WaitForFixedUpdate) {
            return {state, [](RoutineState* s, double) { routine_detail::ParkFixed(s); }, 0};
        }
        ParkAwaiter await_transform(WaitForSeconds w) {
            return {state, [](RoutineState* s, double d) { routine_detail::ParkSeconds(s, d, false); }, w.seconds};
        }
        ParkAwaiter await_transform(WaitForSecondsRealtime w) {
            return {state, [](RoutineState* s, double d) { routine_detail::ParkSeconds(s, d, true); }, w.seconds};
        }
        struct ConditionAwaiter {
            RoutineState* s;
            std::function<bool()> ready;
            bool await_ready() const { return ready(); }
            void await_suspend(std::coroutine_handle<>) { routine_detail::ParkCondition(s, std::move(ready)); }
            void await_resume() const noexcept {}
        };
        ConditionAwaiter await_transform(WaitUntil w) { return {state, std::move(w.condition)}; }
        ConditionAwaiter await_transform(WaitWhile w) {
            return {state, [c = std::move(w.condition)] { return !c(); }};
        }
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        ConditionAwaiter await_transform(std::shared_ptr<Op> op) {
            return {state, [op = std::move(op)] { return !op || op->isDone(); }};
        }
        ConditionAwaiter await_transform(const AsyncOperation& op) {
            return {state, [p = &op] { return p->isDone(); }};
        }
        Awaiter await_transform(const RoutineHandle& h) {
            auto s = h.state();
            return Awaiter{routine_detail::Ended(s), state, std::move(s)};
        }
        Awaiter await_transform(Routine&& child) {
            auto s = routine_detail::StartChild(state, std::move(child));
            return Awaiter{routine_detail::Ended(s), state, std::move(s)};
        }
    };

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

}  // namespace vistel
