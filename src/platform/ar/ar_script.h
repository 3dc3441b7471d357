#pragma once
// Scripted events of the AR session: the `ar ...` steps of `vistel run --script` (the
// room, camera moves, planes, markers, tracking, availability) reach the session's
// provider through one handler that the provider registers. Without a provider the
// step fails, saying so. Main thread only.
//
// The handler carries out one step when it begins. It returns an error text for a step
// it cannot carry out, else a condition polled once per frame until the step has
// finished (an empty one: finished at once), e.g. a camera move that takes SECONDS.
//
// Words and values, as the script writes them:
//   room FILE                           file: the room description
//   camera X Y Z YAW PITCH [SECONDS]    position (metres), yaw and pitch (degrees), seconds (0: at once)
//   plane-after SECONDS                 seconds
//   marker NAME X Y Z YAW               name, position, yaw
//   marker-lost NAME                    name
//   tracking lost|found                 word
//   availability supported|install|unsupported   word
//
// The launch option `--ar simulated|unsupported` is the setting "ar" (Settings::Get).

#include <functional>
#include <string>
#include <utility>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace vistel {

struct ArScriptStep {
    enum class Verb { Room, Camera, PlaneAfter, Marker, MarkerLost, Tracking, Availability };
    Verb verb = Verb::Room;
    std::string file, name, word;
    Vec3 position{0, 0, 0};
    float yaw = 0, pitch = 0;
    double seconds = 0;
};

class ArScript {
public:
    using Finished = std::function<bool()>;
    using Handler = std::function<Result<Finished>(const ArScriptStep&)>;

    // The provider's handler; an empty one unregisters it.
    static void SetHandler(Handler handler) { Slot() = std::move(handler); }
    static bool HasHandler() { return bool(Slot()); }
    static Result<Finished> Run(const ArScriptStep& step) {
        if (!Slot()) return Fail("the simulated AR session is not there yet (no AR provider is registered)");
        return Slot()(step);
    }
    static void ResetStatics() { Slot() = nullptr; }

private:
    static Handler& Slot() {
        static Handler handler;
        return handler;
    }
};

}  // namespace vistel
