#pragma once
// Internal: the state of started routines and the wait lists that resume them.
// Used by the engine and by Component; not part of the public routine interface.

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "platform/routine/routine.h"

namespace vistel {

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    enum class Wait { None, NextFrame, Seconds, Realtime, Condition, Fixed, EndOfFrame, Routine };

    Routine::Handle handle;
    Component* owner = nullptr;
    Wait wait = Wait::None;
    uint64_t parkId = 0;  // changes on every park and resume; stale list entries are skipped
    int64_t tag = 0;      // frame or fixed-step count at the request
    double until = 0;
    std::function<bool()> ready;
    RoutineState* awaiting = nullptr;  // the routine this one waits for
    std::vector<std::weak_ptr<RoutineState>> awaiters;
    std::shared_ptr<RoutineState> ownedChild;
    bool running = false, stopped = false, finished = false;

    ~RoutineState();
};

class Scheduler {
public:
    std::shared_ptr<RoutineState> Start(Component* owner, Routine&& routine);
    void Stop(const std::shared_ptr<RoutineState>& s);
    void StopAllOf(Component* c);

    void RunFrameWaits();  // routine phase
    void RunFixedWaits();  // after each fixed step
    void RunEndOfFrame();  // end-of-frame phase

    void Park(RoutineState* s, RoutineState::Wait wait, std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>>& list);
    std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>> frameWaits, fixedWaits, endWaits;

    void Resume(std::shared_ptr<RoutineState> s);

private:
    void Finish(const std::shared_ptr<RoutineState>& s);
    void DestroyFrame(RoutineState& s);
    void RemoveFromOwner(const std::shared_ptr<RoutineState>& s);
    void WakeAwaiters(const std::shared_ptr<RoutineState>& s, bool inline_);
};

}  // namespace vistel
