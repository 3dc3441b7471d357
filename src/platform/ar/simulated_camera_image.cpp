#include "platform/ar/simulated_camera_image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/media/texture.h"

namespace vistel {

namespace {

constexpr float kNoHit = std::numeric_limits<float>::infinity();
constexpr float kDegToRad = 0.017453292519943295f;

uint32_t Hash(int32_t x, int32_t y, uint32_t seed = 0) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
float Hash01(int32_t x, int32_t y, uint32_t seed = 0) { return float(Hash(x, y, seed) & 0xffffff) / float(0xffffff); }

// The number of the unit cell a coordinate lies in, for the patterns' hashes. Any float
// has one: cells repeat every 2^24 units (far out, where a pixel covers metres), and
// what is not a number lies in cell 0.
int32_t Cell(float v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::fmod(std::floor(v), 16777216.0f));
}

// Smooth value noise in [0, 1].
float Noise(float x, float y, uint32_t seed = 0) {
    float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = Cell(x), iy = Cell(y);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Bilinear sample of a texture at (u, v) in 0..1 (v = 0 at the bottom row).
Vec3 Sample(const Texture2D& tex, float u, float v) {
    auto px = tex.pixels();
    int w = tex.width(), h = tex.height();
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h) * 4) return {1, 1, 1};
    if (std::isnan(u) || std::isnan(v)) u = v = 0;
    float x = std::clamp(u, 0.0f, 1.0f) * float(w) - 0.5f, y = std::clamp(v, 0.0f, 1.0f) * float(h) - 0.5f;
    int x0 = std::clamp(int(std::floor(x)), 0, w - 1), y0 = std::clamp(int(std::floor(y)), 0, h - 1);
    int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float tx = std::clamp(x - float(x0), 0.0f, 1.0f), ty = std::clamp(y - float(y0), 0.0f, 1.0f);
    auto at = [&](int xx, int yy) {
        const uint8_t* p = &px[(size_t(yy) * size_t(w) + size_t(xx)) * 4];
        // Transparent parts of a picture show the paper it is printed on.
        float a = p[3] / 255.0f;
        return Vec3(p[0], p[1], p[2]) / 255.0f * a + Vec3(1 - a);
    };
    Vec3 a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
    return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), ty);
}

struct WallGeo {
    Vec2 a, dir;  // start and unit direction along the floor
    float length, bottom, top;
    Vec2 normal;  // unit, towards the floor's centre
    Vec3 color;
};
struct BoxGeo {
    Vec3 center;  // of the footprint, at floor height
    Quat inv;     // world → box rotation
    Quat rot;
    Vec3 half;  // half extents (x, height / 2, z); the box spans floor..top
    float mid;  // y of the box's centre
    Vec3 color;
};
struct MarkerGeo {
    Pose pose;
    Quat inv;
    Vec2 half;   // half size of the picture
    Vec2 paper;  // half size of the paper around it
    const Texture2D* tex;
};

enum class Surf { None, Floor, Wall, Ceiling, Box, Marker };

struct Painter {
    const SimRoom& room;
    float floorY;
    Vec2 floorCenter;
    std::vector<WallGeo> walls;
    std::vector<BoxGeo> boxes;
    std::vector<MarkerGeo> markers;
    float ceilingY = kNoHit;
    Vec3 lightDir = glm::normalize(Vec3(0.35f, 1.0f, -0.45f));
    Vec3 haze{0.58f, 0.56f, 0.53f};

    explicit Painter(const SimRoom& r) : room(r), floorY(r.floor.height), floorCenter(r.floor.center) {
        for (auto& w : r.walls) {
            Vec2 d = w.to - w.from;
            float len = glm::length(d);
            if (len < 1e-4f) continue;
            WallGeo g{w.from, d / len, len, floorY, floorY + w.height, {-d.y / len, d.x / len}, Rgb(w.color)};
            Vec2 mid = w.from + d * 0.5f;
            if (glm::dot(g.normal, floorCenter - mid) < 0) g.normal = -g.normal;
            walls.push_back(g);
            ceilingY = ceilingY == kNoHit ? g.top : std::max(ceilingY, g.top);
        }
        for (auto& s : r.surfaces) {
            Quat q = math::AngleAxis(s.yaw, kUp);
            float height = std::max(s.center.y - floorY, 0.01f);
            boxes.push_back({{s.center.x, floorY, s.center.z},
                             glm::inverse(q),
                             q,
                             {s.size.x * 0.5f, height * 0.5f, s.size.y * 0.5f},
                             floorY + height * 0.5f,
                             Rgb(s.color)});
        }
        for (auto& m : r.markers) {
            Pose p = m.pose();
            Vec2 half = m.size * 0.5f;
            float margin = std::max(half.x, half.y) * 0.22f;
            markers.push_back({p, glm::inverse(p.rotation), half, half + Vec2(margin), m.texture.get()});
        }
    }

    // Nearest hit of the ray: which surface, how far, and the data to shade it.
    struct Hit {
        Surf surf = Surf::None;
        float t = kNoHit;
        int index = -1;
        Vec3 normal{0, 1, 0};
        Vec2 local{0, 0};  // marker: position on the paper; box: unused
    };

    Hit Trace(Vec3 o, Vec3 d) const {
        Hit h;
        if (d.y < -1e-6f) {
            float t = (floorY - o.y) / d.y;
            if (t > 0) h = {Surf::Floor, t, -1, kUp, {}};
        }
        if (ceilingY != kNoHit && d.y > 1e-6f) {
            float t = (ceilingY - o.y) / d.y;
            if (t > 0 && t < h.t) h = {Surf::Ceiling, t, -1, -kUp, {}};
        }
        for (size_t i = 0; i < walls.size(); ++i) {
            const WallGeo& w = walls[i];
            float denom = d.x * w.normal.x + d.z * w.normal.y;
            if (std::abs(denom) < 1e-6f) continue;
            float t = ((w.a.x - o.x) * w.normal.x + (w.a.y - o.z) * w.normal.y) / denom;
            if (t <= 0 || t >= h.t) continue;
            Vec3 p = o + d * t;
            float s = (p.x - w.a.x) * w.dir.x + (p.z - w.a.y) * w.dir.y;
            if (s < 0 || s > w.length || p.y < w.bottom || p.y > w.top) continue;
            Vec3 n(w.normal.x, 0, w.normal.y);
            if (denom > 0) n = -n;
            h = {Surf::Wall, t, int(i), n, {s, p.y - w.bottom}};
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            const BoxGeo& b = boxes[i];
            Vec3 lo = b.inv * (o - Vec3(b.center.x, b.mid, b.center.z));
            Vec3 ld = b.inv * d;
            float tmin = 0, tmax = h.t;
            int axis = -1;
            float sign = 1;
            bool miss = false;
            for (int k = 0; k < 3 && !miss; ++k) {
                if (std::abs(ld[k]) < 1e-8f) {
                    if (std::abs(lo[k]) > b.half[k]) miss = true;
                    continue;
                }
                float t1 = (-b.half[k] - lo[k]) / ld[k], t2 = (b.half[k] - lo[k]) / ld[k];
                float s = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    axis = k;
                    sign = s;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) miss = true;
            }
            if (miss || axis < 0) continue;
            Vec3 ln(0);
            ln[axis] = sign;
            h = {Surf::Box, tmin, int(i), b.rot * ln, {}};
        }
        // Pictures lie on the surfaces: a tie goes to the picture.
        for (size_t i = 0; i < markers.size(); ++i) {
            const MarkerGeo& m = markers[i];
            Vec3 n = m.pose.up();
            float denom = glm::dot(d, n);
            if (std::abs(denom) < 1e-6f) continue;
            float t = glm::dot(m.pose.position - o, n) / denom;
            if (t <= 0 || t > h.t + 2e-3f * std::max(1.0f, h.t)) continue;
            Vec3 local = m.inv * (o + d * t - m.pose.position);
            if (std::abs(local.x) > m.paper.x || std::abs(local.z) > m.paper.y) continue;
            h = {Surf::Marker, t, int(i), denom < 0 ? n : -n, {local.x, local.z}};
        }
        return h;
    }

    // A line `width` wide at distance `d` from the pixel's centre, seen by a pixel
    // covering `footprint` metres: how much of the pixel it darkens (far lines thin out
    // into an even tone instead of breaking into dashes).
    static float LineCover(float d, float width, float footprint) {
        float reach = 0.5f * std::max(width, footprint);
        if (d >= reach) return 0;
        return std::min(1.0f, width / std::max(footprint, 1e-6f));
    }

    Vec3 FloorColor(Vec3 p, float footprint) const {
        const SimFloor& f = room.floor;
        Vec3 base = Rgb(f.color);
        // Fine detail fades where a pixel covers more than it.
        const float detail = std::clamp(1 - footprint / 0.012f, 0.0f, 1.0f);
        if (f.pattern == "tiles") {
            const float s = 0.6f;
            float u = p.x / s, v = p.z / s;
            int iu = Cell(u), iv = Cell(v);
            float fu = u - std::floor(u), fv = v - std::floor(v);
            float d = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)) * s;
            Vec3 c = base * (0.96f + 0.06f * Hash01(iu, iv, 7)) * (0.97f + 0.05f * detail * Noise(p.x * 9, p.z * 9, 3));
            return c * (1 - 0.35f * LineCover(d, 0.006f, footprint));
        }
        if (f.pattern == "carpet") {
            float n = 0.6f * detail * Noise(p.x * 40, p.z * 40, 5) + 0.4f * Noise(p.x * 6, p.z * 6, 6);
            return base * (0.86f + 0.22f * n);
        }
        // Oak planks along z, 14 cm wide and 1.4 m long, rows staggered.
        const float width = 0.14f, length = 1.4f;
        float u = p.x / width;
        int iu = Cell(u);
        float fu = u - std::floor(u);
        float off = Hash01(iu, 0, 11) * length;
        float v = (p.z + off) / length;
        int iv = Cell(v);
        float fv = v - std::floor(v);
        float tone = 0.93f + 0.12f * Hash01(iu, iv, 13);
        // Long grain streaks along the plank, a slow figure across it.
        float grain = Noise(p.x * 110 + float(iv) * 5.3f, p.z * 2.5f, 17);
        float figure = Noise(p.x * 14 + float(iu) * 1.7f, p.z * 0.9f, 19);
        Vec3 c = base * tone * (1 + detail * 0.07f * (grain - 0.5f)) * (0.95f + 0.08f * figure);
        float seam = std::max(LineCover(std::min(fu, 1 - fu) * width, 0.003f, footprint),
                              LineCover(std::min(fv, 1 - fv) * length, 0.003f, footprint));
        return c * (1 - 0.4f * seam);
    }

    // Soft darkening near walls and under furniture, as indirect light does.
    float Occlusion(Vec3 p) const {
        float occ = 1;
        for (auto& w : walls) {
            float s = (p.x - w.a.x) * w.dir.x + (p.z - w.a.y) * w.dir.y;
            if (s < -0.3f || s > w.length + 0.3f) continue;
            float dist = std::abs((p.x - w.a.x) * w.normal.x + (p.z - w.a.y) * w.normal.y);
            occ *= 1 - 0.32f * std::exp(-dist / 0.22f) * std::exp(-std::max(0.0f, p.y - w.bottom) / 0.6f);
        }
        for (auto& b : boxes) {
            if (p.y > b.mid * 2 - floorY + 0.01f) continue;
            Vec3 l = b.inv * (p - b.center);
            float dx = std::max(std::abs(l.x) - b.half.x, 0.0f), dz = std::max(std::abs(l.z) - b.half.z, 0.0f);
            float dist = std::sqrt(dx * dx + dz * dz) + std::max(0.0f, p.y - floorY);
            occ *= 1 - 0.45f * std::exp(-dist / 0.12f);
        }
        return occ;
    }

    float Light(Vec3 p, Vec3 n) const {
        float lambert = std::max(glm::dot(n, lightDir), 0.0f);
        float pool = 1 - 0.18f * std::min(glm::length(Vec2(p.x, p.z) - floorCenter) / 5.0f, 1.0f);
        return (0.66f + 0.42f * lambert) * pool * Occlusion(p);
    }

    // `pixelAngle`: the angle one pixel covers, for the footprint of fine detail.
    Vec3 Shade(Vec3 o, Vec3 d, float pixelAngle) const {
        Hit h = Trace(o, d);
        if (h.surf == Surf::None) return haze;
        Vec3 p = o + d * h.t;
        Vec3 c;
        switch (h.surf) {
            case Surf::Floor: {
                // A pixel's footprint grows with distance and with how flat the floor is seen.
                float footprint = h.t * pixelAngle / std::max(std::abs(d.y), 0.05f);
                c = FloorColor(p, footprint) * Light(p, h.normal);
                break;
            }
            case Surf::Ceiling:
                c = Vec3(0.96f, 0.95f, 0.93f) * (0.72f + 0.1f * Noise(p.x, p.z, 23)) * Occlusion(p);
                break;
            case Surf::Wall: {
                const WallGeo& w = walls[size_t(h.index)];
                float plaster = 0.985f + 0.03f * Noise(h.local.x * 6, h.local.y * 6, 29);
                c = w.color * plaster;
                // Skirting board along the floor, with a shadow line above it.
                if (h.local.y < 0.08f) c = Vec3(0.97f, 0.97f, 0.95f) * (h.local.y > 0.07f ? 0.8f : 0.92f);
                // Walls face the room's light: evenly lit, a little brighter towards the
                // ceiling lamp, darker into the corners.
                float height = std::clamp(h.local.y / std::max(w.top - w.bottom, 0.1f), 0.0f, 1.0f);
                c *= (0.86f + 0.1f * height + 0.06f * std::max(glm::dot(h.normal, lightDir), 0.0f)) * Occlusion(p);
                break;
            }
            case Surf::Box: {
                const BoxGeo& b = boxes[size_t(h.index)];
                c = b.color * (0.96f + 0.06f * Noise(p.x * 20, p.z * 20 + p.y * 20, 31)) * Light(p, h.normal);
                break;
            }
            case Surf::Marker: {
                const MarkerGeo& m = markers[size_t(h.index)];
                Vec3 paper(0.97f, 0.97f, 0.96f);
                bool front = glm::dot(h.normal, m.pose.up()) > 0;
                c = paper;
                if (front && m.tex && std::abs(h.local.x) <= m.half.x && std::abs(h.local.y) <= m.half.y) {
                    // Upright for a reader on the +z side: the picture's bottom edge is at +z.
                    float u = 0.5f - h.local.x / (2 * m.half.x);
                    float v = 0.5f - h.local.y / (2 * m.half.y);
                    c = Sample(*m.tex, u, v);
                }
                c *= Light(p, h.normal) * 0.97f;
                break;
            }
            case Surf::None: break;
        }
        float fog = 1 - std::exp(-h.t / 14.0f);
        return glm::mix(c, haze, fog * 0.4f);
    }
};

uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;  // also what is not a number
    return uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

void DrawSimulatedCameraImage(const SimRoom& room, const Pose& camera, const ArCameraIntrinsics& intrinsics, int width,
                              int height, std::span<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return;
    Painter painter(room);
    const float tanHalf = std::tan(intrinsics.fieldOfView * 0.5f * kDegToRad);
    const float aspect = intrinsics.aspect > 0 ? intrinsics.aspect : float(width) / float(height);
    const Vec3 f = camera.forward(), r = camera.right(), u = camera.up();
    const Vec3 o = camera.position;
    const float pixelAngle = 2 * tanHalf / float(height);
    for (int y = 0; y < height; ++y) {
        float ny = ((float(y) + 0.5f) / float(height)) * 2 - 1;
        for (int x = 0; x < width; ++x) {
            float nx = ((float(x) + 0.5f) / float(width)) * 2 - 1;
            Vec3 d = glm::normalize(f + r * (nx * tanHalf * aspect) + u * (ny * tanHalf));
            Vec3 c = painter.Shade(o, d, pixelAngle);
            // The lens: a warm tint, darker corners and a little sensor grain.
            float vignette = 1 - 0.28f * (nx * nx + ny * ny) * 0.5f;
            float grain = (Hash01(x, y, 41) - 0.5f) * 0.035f;
            c = c * Vec3(1.02f, 1.0f, 0.96f) * vignette + Vec3(grain);
            uint8_t* px = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            px[0] = ToByte(c.x);
            px[1] = ToByte(c.y);
            px[2] = ToByte(c.z);
            px[3] = 255;
        }
    }
}

std::shared_ptr<Texture2D> MakeMarkerPattern(std::string_view name, int size) {
    uint32_t seed = 2166136261u;
    for (char ch : name) seed = (seed ^ uint8_t(ch)) * 16777619u;
    auto tex = Texture2D::Create(size, size);
    auto px = tex->mutablePixels();
    const int cells = 8;  // a black frame around a 6 × 6 grid of cells
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int cx = x * cells / size, cy = y * cells / size;
            bool black = cx == 0 || cy == 0 || cx == cells - 1 || cy == cells - 1 || (Hash(cx, cy, seed) & 1) != 0;
            // One corner cell stays white so that the pattern has an orientation.
            if (cx == 1 && cy == cells - 2) black = false;
            uint8_t v = black ? 20 : 245;
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    return tex;
}

}  // namespace vistel
