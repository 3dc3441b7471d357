/*
 * Turns the JSON text of a room into a SimRoom. Load reads the file and hands its text and its
 * folder to Parse, which fills the Doc records below through their Fields methods and then copies
 * them into the runtime types. Pictures are built before markers, because a marker takes its
 * texture and size from the picture of its name. The first failure ends the parse and comes back
 * as an error, to which Load adds the room's path.
 */
#include "platform/ar/simulated_room.h"

#include <filesystem>

#include "platform/core/fields.h"
#include "platform/json/json_reader.h"
#include "platform/media/image_decode.h"
#include "platform/store/files.h"

namespace vistel {

namespace {

// A room is a short document written by hand; its pictures are photos or drawn markers
// (as large as a scene archive's pictures may be).
constexpr uint64_t kRoomFileLimit = uint64_t(4) << 20;
constexpr uint64_t kPictureFileLimit = uint64_t(64) << 20;

// The file's form: the runtime records plus what only the file says.
struct FloorDoc {
    // Holds the runtime record itself, so a member the file leaves out keeps the default declared
    // in SimFloor.
    SimFloor f;
    void Fields(FieldVisitor& v) {
        v("height", f.height);
        v("center", f.center);
        v("size", f.size);
        v("pattern", f.pattern);
        v("color", f.color);
    }
};
struct WallDoc {
    SimWall w;
    void Fields(FieldVisitor& v) {
        v("from", w.from);
        v("to", w.to);
        v("height", w.height);
        v("color", w.color);
    }
};
struct SurfaceDoc {
    SimSurface s;
    void Fields(FieldVisitor& v) {
        v("center", s.center);
        v("size", s.size);
        v("yaw", s.yaw);
        v("color", s.color);
    }
};
struct PictureDoc {
    std::string name, image;
    Vec2 size{0.2f, 0.2f};
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("image", image);
        v("size", size);
    }
};
struct MarkerDoc {
    std::string name;
    Vec3 position{0, 0, 0};
    float yaw = 0, pitch = 0;
    // Optional, so that Parse can tell a size given in the file from none and let the picture's
    // size stand in the second case.
    std::optional<Vec2> size;
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("position", position);
        v("yaw", yaw);
        v("pitch", pitch);
        v("size", size);
    }
};
struct CameraDoc {
    // DefaultCamera reads these values too, so a room without a camera and one with an empty
    // camera entry start at the same pose.
    Vec3 position{0, 1.4f, -1.6f};
    float yaw = 0, pitch = -35;
    void Fields(FieldVisitor& v) {
        v("position", position);
        v("yaw", yaw);
        v("pitch", pitch);
    }
};
struct RoomDoc {
    std::optional<FloorDoc> floor;
    // Optional, because a missing list means the default walls while an empty list means a room
    // without walls.
    std::optional<std::vector<WallDoc>> walls;
    std::vector<SurfaceDoc> surfaces;
    std::vector<PictureDoc> pictures;
    std::vector<MarkerDoc> markers;
    std::optional<CameraDoc> camera;
    double planeAfter = 2;
    void Fields(FieldVisitor& v) {
        v("floor", floor);
        v("walls", walls);
        v("surfaces", surfaces);
        v("pictures", pictures);
        v("markers", markers);
        v("camera", camera);
        v("planeAfter", planeAfter);
    }
};

// Walls on three sides of the default 6 × 6 floor: z = 3, x = -3 and x = 3. The side at z = -3
// stays open.
std::vector<SimWall> DefaultWalls() {
    SimWall back{{-3, 3}, {3, 3}};
    SimWall left{{-3, -3}, {-3, 3}};
    SimWall right{{3, 3}, {3, -3}};
    return {back, left, right};
}

Pose DefaultCamera() {
    CameraDoc c;
    return {c.position, CameraRotation(c.yaw, c.pitch)};
}

}  // namespace

// The pitch is negated because a positive turn about x tilts the view down: the default -35
// becomes a turn of +35 and looks at the floor.
Quat CameraRotation(float yaw, float pitch) { return math::Euler({-pitch, yaw, 0}); }

// Unlike the camera's, a marker's pitch goes in with its own sign.
Pose SimMarker::pose() const { return {position, math::Euler({pitch, yaw, 0})}; }

SimRoom SimRoom::Default() {
    SimRoom r;
    r.walls = DefaultWalls();
    r.camera = DefaultCamera();
    return r;
}

// Returns the first match, so of two pictures with one name the later is never found. The pointer
// goes into the vector and is lost when that grows.
const SimPicture* SimRoom::FindPicture(std::string_view name) const {
    for (auto& p : pictures)
        if (p.name == name) return &p;
    return nullptr;
}

SimMarker* SimRoom::FindMarker(std::string_view name) {
    for (auto& m : markers)
        if (m.name == name) return &m;
    return nullptr;
}

Result<SimRoom> SimRoom::Load(const std::string& path) {
    auto text = Files::ReadAll(path, kRoomFileLimit);
    if (!text) return Fail("room " + path + ": " + text.error());
    std::string dir = std::filesystem::path(path).parent_path().string();
    auto room = Parse(*text, dir);
    if (!room) return Fail("room " + path + ": " + room.error());
    return room;
}

Result<SimRoom> SimRoom::Parse(std::string_view json, const std::string& baseDir) {
    // A room is written by hand for a test or a run: every mistake in it is reported.
    auto doc = ReadJson<RoomDoc>(json, JsonFieldFaults::FailTheRead);
    if (!doc) return Fail(doc.error());
    SimRoom room;
    if (doc->floor) room.floor = doc->floor->f;
    room.walls = DefaultWalls();
    if (doc->walls) {
        // Walls from the file replace the default ones rather than join them.
        room.walls.clear();
        for (auto& w : *doc->walls) room.walls.push_back(w.w);
    }
    for (auto& s : doc->surfaces) room.surfaces.push_back(s.s);
    room.camera = DefaultCamera();
    if (doc->camera) room.camera = {doc->camera->position, CameraRotation(doc->camera->yaw, doc->camera->pitch)};
    if (doc->planeAfter < 0) return Fail("planeAfter must not be negative");
    room.planeAfter = doc->planeAfter;
    for (auto& p : doc->pictures) {
        if (p.name.empty()) return Fail("a picture without a name");
        // A picture without an image keeps a null texture but still gives its size to markers of
        // its name.
        SimPicture pic{p.name, p.image, p.size, nullptr};
        if (!p.image.empty()) {
            std::string file = std::filesystem::path(p.image).is_absolute() ? p.image : Files::Join(baseDir, p.image);
            auto bytes = Files::ReadAll(file, kPictureFileLimit);
            if (!bytes) return Fail("picture " + p.name + ": " + bytes.error());
            auto img = DecodeImage(*bytes);
            if (!img) return Fail("picture " + p.name + " (" + file + "): " + img.error());
            pic.texture = MakeTexture(std::move(*img), /*readable=*/true);
        }
        room.pictures.push_back(std::move(pic));
    }
    for (auto& m : doc->markers) {
        if (m.name.empty()) return Fail("a marker without a name");
        // The size is settled in three steps, the later winning: 0.2 × 0.2, the picture's, the
        // marker's own. With a picture of 0.3 × 0.3, a marker without a size gets 0.3 × 0.3 and
        // one that says 0.1 × 0.1 keeps that.
        SimMarker marker{m.name, m.position, m.yaw, m.pitch, {0.2f, 0.2f}, nullptr};
        if (const SimPicture* pic = room.FindPicture(m.name)) {
            marker.size = pic->size;
            // Markers of one name share a single texture; the pixels are not copied.
            marker.texture = pic->texture;
        }
        if (m.size) marker.size = *m.size;
        room.markers.push_back(std::move(marker));
    }
    return room;
}

}  // namespace vistel
