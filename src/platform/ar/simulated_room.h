#pragma once
// The room a simulated AR session tracks and pictures: a floor at a height, optional
// walls and furniture tops (surfaces), marker pictures lying at poses, and where the
// device camera starts. All in session space (metres, +y up).
//
// Room files are JSON; every member is optional:
//   {
//     "floor":    {"height": 0, "center": [0, 0], "size": [6, 6], "pattern": "wood",
//                  "color": [0.62, 0.45, 0.3]},            pattern: "wood", "tiles", "carpet"
//     "walls":    [{"from": [-3, 3], "to": [3, 3], "height": 2.6, "color": [0.93, 0.91, 0.87]}],
//     "surfaces": [{"center": [1.2, 0.45, 1.5], "size": [0.9, 0.5], "yaw": 0, "color": [...]}],
//     "pictures": [{"name": "vistel.lamp", "image": "markers/vistel.lamp.png", "size": [0.2, 0.2]}],
//     "markers":  [{"name": "vistel.lamp", "position": [0.4, 0, 1], "yaw": 180}],
//     "camera":   {"position": [0, 1.4, -1.6], "yaw": 0, "pitch": -35},
//     "planeAfter": 2
//   }
// "pictures" are the marker images the room knows (paths relative to the room file);
// a marker takes the picture of its name (and its size), or a generated pattern.
// A marker lies with its picture facing +y, turned by `yaw` degrees about +y (and
// `pitch` degrees about its own x to stand it up); it reads upright from its +z side.
// Camera pitch is the tilt of the view: negative looks down.

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/core/result.h"

namespace vistel {

class Texture2D;

struct SimFloor {
    float height = 0;
    Vec2 center{0, 0};
    Vec2 size{6, 6};
    std::string pattern = "wood";
    Color color{0.62f, 0.45f, 0.30f, 1};
};

struct SimWall {
    Vec2 from{0, 0}, to{0, 0};  // ends on the floor, as (x, z)
    float height = 2.6f;
    Color color{0.93f, 0.91f, 0.87f, 1};
};

// A horizontal surface above the floor (a table or cabinet top), drawn as a box.
struct SimSurface {
    Vec3 center{0, 0.45f, 0};
    Vec2 size{0.8f, 0.5f};
    float yaw = 0;
    Color color{0.85f, 0.85f, 0.82f, 1};
};

struct SimPicture {
    std::string name;
    std::string image;  // file, relative to the room file
    Vec2 size{0.2f, 0.2f};
    std::shared_ptr<Texture2D> texture;
};

struct SimMarker {
    std::string name;
    Vec3 position{0, 0, 0};
    float yaw = 0;
    float pitch = 0;
    Vec2 size{0.2f, 0.2f};
    std::shared_ptr<Texture2D> texture;  // none: a pattern made from the name
    Pose pose() const;
};

struct SimRoom {
    SimFloor floor;
    std::vector<SimWall> walls;
    std::vector<SimSurface> surfaces;
    std::vector<SimPicture> pictures;
    std::vector<SimMarker> markers;
    Pose camera;
    double planeAfter = 2;

    // The room of a session that was given none: a floor of light oak, three walls,
    // the camera 1.4 m high looking down at the floor.
    static SimRoom Default();
    // Reads a room file (pictures are decoded; a picture that cannot be read fails it).
    static Result<SimRoom> Load(const std::string& path);
    static Result<SimRoom> Parse(std::string_view json, const std::string& baseDir);

    const SimPicture* FindPicture(std::string_view name) const;
    SimMarker* FindMarker(std::string_view name);
};

// The camera's rotation for a yaw (degrees, positive turns right) and a pitch
// (degrees, positive looks up).
Quat CameraRotation(float yaw, float pitch);

}  // namespace vistel
