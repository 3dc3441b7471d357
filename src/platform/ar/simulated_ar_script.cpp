/*
 * Installs the simulated session as the device's AR and carries out script steps on it. The
 * registered handler passes each step to RunSimulatedArStep, which applies it to the provider and
 * returns an error, an empty Finished when there is nothing to wait for, or a function that tells
 * whether a timed camera move is over.
 */
#include "platform/ar/simulated_ar_script.h"

#include <memory>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_ar_provider.h"
#include "platform/log/log.h"
#include "platform/store/settings.h"

namespace vistel {

void InstallSimulatedAr() {
    auto sim = std::make_shared<SimulatedArProvider>();
    // Any other value of the setting leaves the provider at its default, Supported.
    if (Settings::Get("ar") == "unsupported") sim->SetAvailability(ArAvailability::Unsupported);
    ArDevice::SetProvider(sim);
    ArScript::SetHandler([](const ArScriptStep& step) -> Result<ArScript::Finished> {
        // Looked up at every step rather than captured, so a step fails cleanly once another
        // provider is in place.
        SimulatedArProvider* s = ArDevice::Simulated();
        if (!s) return Fail("the device's AR is not the simulated session");
        return RunSimulatedArStep(*s, step);
    });
}

Result<ArScript::Finished> RunSimulatedArStep(SimulatedArProvider& sim, const ArScriptStep& step) {
    using Verb = ArScriptStep::Verb;
    switch (step.verb) {
        case Verb::Room: {
            auto room = SimRoom::Load(step.file);
            // A failed load returns before SetRoom, so the current room stays.
            if (!room) return Fail(room.error());
            // Logged first, because the room is moved from below.
            Log::Info("Simulated AR: room {0} ({1} walls, {2} surfaces, {3} markers)", step.file, room->walls.size(),
                      room->surfaces.size(), room->markers.size());
            sim.SetRoom(std::move(*room));
            return ArScript::Finished{};
        }
        case Verb::Camera: {
            const Pose to{step.position, CameraRotation(step.yaw, step.pitch)};
            Log::Info("Simulated AR: camera to {0} yaw {1} pitch {2} in {3} s", math::ToString(step.position), step.yaw,
                      step.pitch, step.seconds);
            // Without a session no frames would advance a timed move, so the camera jumps.
            if (step.seconds <= 0 || !ARSession::current()) {
                sim.SetCameraPose(to);
                return ArScript::Finished{};
            }
            sim.SetCameraPose(to, step.seconds);
            // The move runs with the session's frames; a session that stops on the way
            // leaves the camera where it was going.
            SimulatedArProvider* s = &sim;
            // The target is captured by value, as the step may be gone by then; the provider is a
            // plain pointer and must outlive this function.
            return ArScript::Finished([s, to] {
                if (!s->cameraMoving()) return true;
                if (ARSession::current()) return false;
                // Zero seconds also ends the unfinished move.
                s->SetCameraPose(to);
                return true;
            });
        }
        case Verb::PlaneAfter:
            sim.SetPlaneDelay(step.seconds);
            Log::Info("Simulated AR: planes found {0} s after detection starts", step.seconds);
            return ArScript::Finished{};
        case Verb::Marker:
            sim.PlaceMarker(step.name, step.position, step.yaw);
            Log::Info("Simulated AR: marker {0} at {1} yaw {2}", step.name, math::ToString(step.position), step.yaw);
            return ArScript::Finished{};
        case Verb::MarkerLost:
            if (!sim.RemoveMarker(step.name)) return Fail("there is no marker " + step.name);
            Log::Info("Simulated AR: marker {0} taken away", step.name);
            return ArScript::Finished{};
        case Verb::Tracking:
            // Any word but "lost" counts as found.
            sim.SetTrackingLost(step.word == "lost");
            Log::Info("Simulated AR: tracking {0}", step.word);
            return ArScript::Finished{};
        case Verb::Availability: {
            ArAvailability a{};
            // An unknown word is refused before the provider is touched.
            if (!ParseArAvailability(step.word, a)) return Fail("unknown availability " + step.word);
            sim.SetAvailability(a);
            Log::Info("Simulated AR: availability {0}", step.word);
            return ArScript::Finished{};
        }
    }
    return Fail("unknown ar step");
}

}  // namespace vistel
