#pragma once
// The camera image of a simulated AR session: the room (simulated_room.h) drawn from
// the device camera's pose with the scene camera's projection, so that what the scene
// draws on top stands where tracking says it does. It is meant to read as a phone's
// camera view: textured floor, walls with skirting, furniture blocks, marker pictures
// printed on paper, soft shading near walls and objects, haze with distance, and the
// lens's vignette and grain. Pure computation; callable from any thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/ar/ar_provider.h"
#include "platform/ar/simulated_room.h"

namespace vistel {

// Draws into `rgba` (width × height × 4 bytes, bottom row first).
void DrawSimulatedCameraImage(const SimRoom& room, const Pose& camera, const ArCameraIntrinsics& intrinsics, int width,
                              int height, std::span<uint8_t> rgba);

// A marker picture for a name the room has no picture of: a black-and-white pattern
// made from the name (the same name gives the same pattern).
std::shared_ptr<Texture2D> MakeMarkerPattern(std::string_view name, int size = 64);

}  // namespace vistel
