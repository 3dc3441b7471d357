// vistel-demo-media OUT: writes the demo catalogue's pictures and meshes into OUT, at the
// paths the catalogue's documents name (demo/catalogue/ holds the documents). The same
// program writes the same bytes, stamped with one fixed time, so that packing the demo
// twice gives the same tree and devices keep their cached copies between demo runs.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "meshes.h"
#include "raster.h"

namespace fs = std::filesystem;
using namespace vistel::demo;

namespace {

// Done() gives this one value to both the access and the modification time of each file it
// accepts. Changing it changes the stamp on the whole output even when no byte of content differs.
constexpr time_t kStamp = 1735689600;  // 2025-01-01 00:00:00 UTC

// Colours of the catalogue.
const Rgba kNight = Hex(0x10162b), kNavy = Hex(0x23315e), kSky = Hex(0x5b8def), kWarm = Hex(0xf2a65a),
           kCream = Hex(0xfff1d6), kTeal = Hex(0x1f7a7a), kMint = Hex(0x9be3c4), kWhite = Hex(0xffffff),
           kGraphite = Hex(0x2b2d33), kRed = Hex(0xe05a47), kGreen = Hex(0x3fb37f), kSalmon = Hex(0xff9a8a);

// This and the ten product drawings after it share one convention: (cx, cy) is the anchor, s
// scales every length, and y grows downwards. With s = 560 the cabinet is 0.44 * 560 = 246 pixels
// wide and 0.72 * 560 = 403 tall. Later shapes paint over earlier ones, so each driver's dark disc
// comes before the ring that edges it.
void Speaker(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.22f * s, cy - 0.36f * s, cx + 0.22f * s, cy + 0.36f * s, 0.05f * s, kGraphite);
    c.Disc(cx, cy + 0.13f * s, 0.15f * s, Hex(0x111111));
    c.Ring(cx, cy + 0.13f * s, 0.15f * s, 0.02f * s, kSky);
    c.Disc(cx, cy - 0.2f * s, 0.06f * s, Hex(0x111111));
    c.Ring(cx, cy - 0.2f * s, 0.06f * s, 0.015f * s, kSky);
}

void Lamp(Canvas& c, float cx, float cy, float s) {
    // The glow goes down first so that the shade, stem and foot stay crisp on top of it.
    c.Glow(cx, cy - 0.12f * s, 0.55f * s, Hex(0xffd28a, 0.55f));
    // The corners run round the outline: top left, top right, bottom right, bottom left. The other
    // quads of this program keep the same order, and swapping two corners would make the outline
    // cross itself.
    const float shade[8] = {cx - 0.12f * s, cy - 0.34f * s, cx + 0.12f * s, cy - 0.34f * s,
                            cx + 0.24f * s, cy - 0.08f * s, cx - 0.24f * s, cy - 0.08f * s};
    c.Quad(shade, kCream);
    // The stem starts at the shade's lower edge, cy - 0.08 s, and ends at the foot's upper edge,
    // cy + 0.3 s, so a change to either of those heights has to be repeated here.
    c.Line(cx, cy - 0.08f * s, cx, cy + 0.3f * s, 0.03f * s, kGraphite);
    c.RoundedRect(cx - 0.14f * s, cy + 0.3f * s, cx + 0.14f * s, cy + 0.35f * s, 0.02f * s, kGraphite);
}

void Soundbar(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.42f * s, cy - 0.07f * s, cx + 0.42f * s, cy + 0.07f * s, 0.05f * s, kGraphite);
    // Nine dots 0.08 s apart run from -0.32 s to +0.32 s, so the fifth lands exactly on cx. A
    // different count needs a different start to stay centred.
    for (int i = 0; i < 9; ++i) c.Disc(cx - 0.32f * s + 0.08f * s * float(i), cy, 0.018f * s, Hex(0x4a4d57));
    c.RoundedRect(cx - 0.06f * s, cy + 0.05f * s, cx + 0.06f * s, cy + 0.058f * s, 0.004f * s, kSky);
}

void Subwoofer(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.27f * s, cy - 0.27f * s, cx + 0.27f * s, cy + 0.27f * s, 0.04f * s, kGraphite);
    c.Disc(cx, cy, 0.2f * s, Hex(0x111111));
    c.Ring(cx, cy, 0.2f * s, 0.025f * s, kSky);
    c.Disc(cx, cy, 0.06f * s, Hex(0x2b2d33));
}

void Headphones(Canvas& c, float cx, float cy, float s) {
    // The band: the upper half of a circle, in short strokes.
    for (int i = 0; i < 16; ++i) {
        // The angle runs from 0 to pi while both offsets are subtracted, so the band starts at the
        // left end, rises over the top and comes down on the right. Each stroke ends at the angle
        // where the next begins, which leaves no gap in the arc.
        const float a0 = 3.14159265f * float(i) / 16, a1 = 3.14159265f * float(i + 1) / 16;
        c.Line(cx - 0.26f * s * std::cos(a0), cy - 0.26f * s * std::sin(a0), cx - 0.26f * s * std::cos(a1),
               cy - 0.26f * s * std::sin(a1), 0.05f * s, kGraphite);
    }
    // The cups are centred on cx - 0.26 s and cx + 0.26 s, the radius of the band, so the band's
    // two ends run into them. Widening the band means moving the cups and their blue pads with it.
    c.RoundedRect(cx - 0.34f * s, cy - 0.02f * s, cx - 0.18f * s, cy + 0.24f * s, 0.06f * s, kGraphite);
    c.RoundedRect(cx + 0.18f * s, cy - 0.02f * s, cx + 0.34f * s, cy + 0.24f * s, 0.06f * s, kGraphite);
    c.RoundedRect(cx - 0.31f * s, cy + 0.04f * s, cx - 0.21f * s, cy + 0.18f * s, 0.04f * s, kSky);
    c.RoundedRect(cx + 0.21f * s, cy + 0.04f * s, cx + 0.31f * s, cy + 0.18f * s, 0.04f * s, kSky);
}

void FloorLamp(Canvas& c, float cx, float cy, float s) {
    // The glow is centred near the shade, to the right of cx, not on the pole; it is painted first
    // so that pole and arm stand out against it.
    c.Glow(cx + 0.12f * s, cy - 0.3f * s, 0.45f * s, Hex(0xffd28a, 0.5f));
    // Pole, arm and foot share the x of cx - 0.1 s: the arm starts where the pole ends, and the
    // foot spans -0.22 s to +0.02 s, which is centred on the pole.
    c.Line(cx - 0.1f * s, cy + 0.36f * s, cx - 0.1f * s, cy - 0.22f * s, 0.025f * s, kGraphite);
    c.Line(cx - 0.1f * s, cy - 0.22f * s, cx + 0.12f * s, cy - 0.32f * s, 0.025f * s, kGraphite);
    c.Disc(cx + 0.14f * s, cy - 0.3f * s, 0.08f * s, kCream);
    c.RoundedRect(cx - 0.22f * s, cy + 0.35f * s, cx + 0.02f * s, cy + 0.39f * s, 0.02f * s, kGraphite);
}

void Pendant(Canvas& c, float cx, float cy, float s) {
    // The cord starts half a scale above the anchor. In the pendant's own tile (cy = 190, s = 420)
    // that is y = -20, above the picture's top edge, so the lamp seems to hang from outside the
    // picture.
    c.Line(cx, cy - 0.5f * s, cx, cy - 0.1f * s, 0.012f * s, kGraphite);
    c.Glow(cx, cy + 0.12f * s, 0.42f * s, Hex(0xffd28a, 0.55f));
    const float dome[8] = {cx - 0.06f * s, cy - 0.1f * s, cx + 0.06f * s, cy - 0.1f * s,
                           cx + 0.26f * s, cy + 0.1f * s, cx - 0.26f * s, cy + 0.1f * s};
    c.Quad(dome, kCream);
    // The bulb is painted after the dome because its upper part overlaps the dome's lower edge.
    c.Disc(cx, cy + 0.11f * s, 0.06f * s, Hex(0xfff6e0));
}

void Thermostat(Canvas& c, float cx, float cy, float s) {
    c.Disc(cx, cy, 0.3f * s, Hex(0xe9e6df));
    c.Ring(cx, cy, 0.3f * s, 0.03f * s, Hex(0xb9b4aa));
    c.Disc(cx, cy, 0.22f * s, Hex(0x1b1f27));
    c.Ring(cx, cy, 0.18f * s, 0.02f * s, kWarm);
    // Both ends of this stroke lie on the warm ring of radius 0.18 s: the first is straight up,
    // and the second is sqrt(0.1^2 + 0.15^2) = 0.18 from the centre. Being wider than the ring, it
    // thickens a short stretch to the right of the top.
    c.Line(cx, cy - 0.18f * s, cx + 0.1f * s, cy - 0.15f * s, 0.03f * s, kWarm);
}

void Purifier(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.17f * s, cy - 0.4f * s, cx + 0.17f * s, cy + 0.38f * s, 0.08f * s, Hex(0xe8eaee));
    for (int i = 0; i < 7; ++i) {
        // Seven slots 0.055 s apart run from cy - 0.05 s to cy + 0.28 s, which keeps them below
        // the mint light and above the rounded bottom of the body.
        const float y = cy - 0.05f * s + 0.055f * s * float(i);
        c.Line(cx - 0.11f * s, y, cx + 0.11f * s, y, 0.012f * s, Hex(0x9aa3b2));
    }
    c.Disc(cx, cy - 0.25f * s, 0.06f * s, kMint);
}

void Camera(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.2f * s, cy - 0.18f * s, cx + 0.2f * s, cy + 0.2f * s, 0.09f * s, Hex(0xf2f3f5));
    c.Disc(cx, cy, 0.12f * s, Hex(0x111319));
    c.Ring(cx, cy, 0.12f * s, 0.02f * s, Hex(0x3a3f4b));
    // The blue glint sits off the lens centre, up and to the right, and has to follow the dark
    // disc or it would be covered.
    c.Disc(cx + 0.03f * s, cy - 0.03f * s, 0.03f * s, kSky);
    c.Disc(cx + 0.14f * s, cy - 0.13f * s, 0.015f * s, kRed);
    // The stand begins at the body's lower edge, cy + 0.2 s, and so depends on the body's height
    // above.
    c.RoundedRect(cx - 0.05f * s, cy + 0.2f * s, cx + 0.05f * s, cy + 0.34f * s, 0.02f * s, Hex(0xd6d8dc));
}

void Doorbell(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.11f * s, cy - 0.34f * s, cx + 0.11f * s, cy + 0.34f * s, 0.1f * s, kGraphite);
    c.Disc(cx, cy - 0.18f * s, 0.05f * s, Hex(0x111319));
    c.Disc(cx, cy - 0.18f * s, 0.02f * s, kSky);
    c.Disc(cx, cy + 0.14f * s, 0.08f * s, Hex(0x3a3f4b));
    c.Ring(cx, cy + 0.14f * s, 0.08f * s, 0.015f * s, kWarm);
}

void Hub(Canvas& c, float cx, float cy, float s) {
    c.RoundedRect(cx - 0.26f * s, cy - 0.12f * s, cx + 0.26f * s, cy + 0.12f * s, 0.1f * s, Hex(0xf0efec));
    c.Ring(cx, cy, 0.07f * s, 0.02f * s, kMint);
    // Three rings share a centre just above the hub's top edge. Their radii grow as 0.12, 0.18 and
    // 0.24 s while their opacity falls as 0.6, 0.42 and 0.24, so they fade outwards. A fifth ring
    // would already need a negative opacity.
    for (int i = 0; i < 3; ++i)
        c.Ring(cx, cy - 0.16f * s, 0.12f * s + 0.06f * s * float(i), 0.012f * s, Hex(0x9be3c4, 0.6f - 0.18f * float(i)));
}

// The art of a menu tile sits in its upper two thirds: its lower third carries the
// product's family and name on a shade.
Canvas Tile(Rgba top, Rgba bottom, const std::function<void(Canvas&)>& draw, int w = 512, int h = 512) {
    Canvas c(w, h);
    c.VerticalGradient(top, bottom);
    draw(c);
    return c;
}

// The near-white disc leaves 4 pixels free on each side of the 128 and the corners transparent.
// Unlike Pictogram, it gives the marks a ground of their own, so they stay visible on a dark or a
// light page.
Canvas Icon(const std::function<void(Canvas&)>& draw) {
    Canvas c(128, 128);
    c.Disc(64, 64, 60, Hex(0xffffff, 0.92f));
    draw(c);
    return c;
}

// A feature icon: a pictogram on a transparent ground, kept within the middle 100 of its
// 128 pixels.
Canvas Pictogram(const std::function<void(Canvas&)>& draw) {
    Canvas c(128, 128);
    draw(c);
    return c;
}

// A loudspeaker with three waves going out to the right.
void Waves(Canvas& c, Rgba k) {
    c.RoundedRect(18, 50, 34, 78, 3, k);
    // The cone starts at x = 32 although the box behind it reaches x = 34; the overlap of two
    // pixels hides any seam between them.
    const float cone[8] = {32, 50, 54, 32, 54, 96, 32, 78};
    c.Quad(cone, k);
    // The arcs share the centre (58, 64) with radii 16, 31 and 46 and open 0.8 radians above and
    // below the horizontal. The outermost ends near x = 108, still inside the middle 100 pixels,
    // which stop at 114; a fourth arc would not fit.
    for (int i = 0; i < 3; ++i) c.Arc(58, 64, 16 + 15 * float(i), 7, -0.8f, 0.8f, k);
}

void Sun(Canvas& c, Rgba k) {
    c.Disc(64, 64, 19, k);
    for (int i = 0; i < 8; ++i) {
        // 0.785398 is a quarter of pi, so eight rays go once round. Each runs from radius 30 to
        // 42, clear of the disc of radius 19; that gap keeps the rays readable when the icon is
        // tinted in one colour.
        const float a = float(i) * 0.785398f;
        c.Line(64 + 30 * std::cos(a), 64 + 30 * std::sin(a), 64 + 42 * std::cos(a), 64 + 42 * std::sin(a), 7, k);
    }
}

// An outlined battery, two thirds full.
void Battery(Canvas& c, Rgba outline, Rgba fill) {
    c.Line(24, 42, 96, 42, 7, outline);
    c.Line(24, 86, 96, 86, 7, outline);
    c.Line(24, 42, 24, 86, 7, outline);
    c.Line(96, 42, 96, 86, 7, outline);
    c.RoundedRect(100, 54, 108, 74, 2, outline);
    // The outline's strokes are 7 wide, so their inner edges lie 3.5 inside the drawn lines. The
    // charge starts at 33, 51 and stops at y = 77, which leaves the same gap of 5.5 on the left,
    // above and below.
    c.RoundedRect(33, 51, 74, 77, 3, fill);
}

// Collects the result of a whole run. Png, Jpeg and Glb each call Prepare for the full path, let
// the encoder write there, and hand its success to Done. A failed file is counted and the run goes
// on, so one run reports every file the encoders could not write; main turns the count into the
// exit status.
struct Writer {
    std::string out;
    int failures = 0;
    std::vector<std::string> written;

    // Creates the missing folders above the file, which has to happen before an encoder opens it.
    // Folders that already exist are left as they are. A folder that cannot be created raises a
    // filesystem exception instead of adding to failures.
    std::string Prepare(const std::string& rel) {
        const fs::path p = fs::path(out) / rel;
        fs::create_directories(p.parent_path());
        return p.string();
    }
    // Only files whose encoder reported success are stamped and listed, so written.size() in the
    // closing message leaves out the failed ones.
    void Done(const std::string& rel, bool ok) {
        const std::string path = (fs::path(out) / rel).string();
        if (!ok) {
            std::fprintf(stderr, "vistel-demo-media: cannot write %s\n", path.c_str());
            ++failures;
            return;
        }
        // The first entry is the access time and the second the modification time. The stamp must
        // follow the write, because writing the content sets the modification time to the present.
        const struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        // Keeps the path relative to OUT, as the caller gave it, not the joined one.
        written.push_back(rel);
    }
    // The argument Prepare(rel) is evaluated before WritePng is entered, so the folder exists by
    // the time the file is opened; the two methods below rely on the same order. Pictures with
    // transparent parts must take this route, since JPEG has no alpha channel.
    void Png(const std::string& rel, const Canvas& c) { Done(rel, c.WritePng(Prepare(rel))); }
    void Jpeg(const std::string& rel, const Canvas& c) { Done(rel, c.WriteJpeg(Prepare(rel))); }
    void Glb(const std::string& rel, const std::vector<MeshData>& m) { Done(rel, WriteGlb(Prepare(rel), m)); }
};

// Boxes are placed here as centred on the origin and cylinders as rising from y = 0. The cabinet
// is 0.5 high and so is lifted by 0.25 to stand on the floor, while the cylinders of the base need
// no lift.
std::vector<MeshData> SpeakerCabinet() { return {Box("Cabinet", 0.3f, 0.5f, 0.28f).Offset(0, 0.25f, 0)}; }
// Both drivers stay at the origin, one inside the other, until a scene places them; unlike the
// parts of the later products, they carry no position of their own.
std::vector<MeshData> SpeakerDrivers() {
    // Facing +z: the drivers are short cylinders turned onto the front of the cabinet by
    // their objects' rotation in the scene.
    return {Cylinder("Woofer", 0.1f, 0.085f, 0.03f, 40), Cylinder("Tweeter", 0.04f, 0.03f, 0.025f, 32)};
}
std::vector<MeshData> SpeakerBase() { return {Cylinder("Base", 0.12f, 0.1f, 0.04f, 48)}; }
std::vector<MeshData> LampParts() {
    // The stem starts on top of the foot at 0.02 and ends at 0.46, so it reaches 0.04 into the
    // shade, which begins at 0.42. The switch ring circles the stem at 0.2.
    return {Cylinder("Shade", 0.18f, 0.1f, 0.16f, 48, false, false).Offset(0, 0.42f, 0),
            Cylinder("Stem", 0.012f, 0.012f, 0.44f, 16).Offset(0, 0.02f, 0),
            Cylinder("Foot", 0.1f, 0.09f, 0.02f, 40), Torus("Switch", 0.02f, 0.006f, 24, 8).Offset(0, 0.2f, 0)};
}

// The catalogue's further products, each one mesh file of named parts standing on the
// floor (y = 0) and facing +z; the scenes give every part its material.

// A cylinder along +z (its base at z = 0) whose centre sits at (x, y).
MeshData FacingFront(MeshData m, float x, float y, float z) { return std::move(m.RotateX(90).Offset(x, y, z)); }

std::vector<MeshData> SoundbarParts() {
    // lift is both the height of the feet and the height at which the body begins, so the body
    // spans 0.012 to 0.112. Changing it moves the whole bar and its feet together.
    const float w = 0.9f, h = 0.1f, d = 0.12f, lift = 0.012f;
    // The front layers are stepped in depth so that no two faces coincide and flicker. The body
    // ends at z = 0.06, the grille at 0.063 and the light at 0.068, each starting slightly inside
    // the one behind it.
    return {RoundedBox("Body", w, h, d, 0.035f).Offset(0, lift + h / 2, 0),
            RoundedBox("Grille", w - 0.08f, h - 0.03f, 0.01f, 0.004f, 2).Offset(0, lift + h / 2, d / 2 - 0.002f),
            RoundedBox("Light", 0.08f, 0.008f, 0.006f, 0.003f, 2).Offset(0, lift + h / 2 - 0.025f, d / 2 + 0.005f),
            Cylinder("FootLeft", 0.02f, 0.02f, lift, 24).Offset(-0.33f, 0, 0),
            Cylinder("FootRight", 0.02f, 0.02f, lift, 24).Offset(0.33f, 0, 0)};
}

std::vector<MeshData> SubwooferParts() {
    // cy is the centre of the cube, 0.015 + 0.2 = 0.215, and every round part on the front uses it
    // as its height.
    const float s = 0.4f, lift = 0.015f, cy = lift + s / 2;
    // The cap is a sphere cut at 60 degrees from its pole. With its centre at z = 0.178 its rim
    // lies at 0.178 + 0.05 * cos 60 = 0.203, exactly the front of the cone (0.199 + 0.004). A new
    // radius or angle needs a new offset to keep the rim on the cone.
    std::vector<MeshData> parts = {RoundedBox("Body", s, s, s, 0.03f).Offset(0, cy, 0),
                                   FacingFront(Cylinder("Cone", 0.15f, 0.15f, 0.004f, 48), 0, cy, s / 2 - 0.001f),
                                   FacingFront(Sphere("Cap", 0.05f, 32, 8, 60), 0, cy, s / 2 - 0.022f),
                                   FacingFront(Torus("Surround", 0.152f, 0.01f, 48, 10), 0, cy, s / 2 + 0.003f)};
    // Gives the four combinations of the two signs, one foot for each corner. All four carry the
    // name Foot.
    for (float x : {-0.15f, 0.15f})
        for (float z : {-0.15f, 0.15f}) parts.push_back(Cylinder("Foot", 0.025f, 0.025f, lift, 20).Offset(x, 0, z));
    return parts;
}

std::vector<MeshData> HeadphonesParts() {
    // On a stand: the band rests on the rod's end, the ear cups hang at its ends.
    const float top = 0.26f, band = 0.085f, cy = top - band - 0.004f;
    // The rod begins on the stand's base at 0.014 and ends at 0.248. The underside of the band's
    // tube is at 0.171 + 0.085 - 0.011 = 0.245, so the rod runs just into it and no gap shows.
    std::vector<MeshData> parts = {Cylinder("StandBase", 0.075f, 0.07f, 0.014f, 40),
                                   Cylinder("StandRod", 0.007f, 0.007f, top - 0.012f - 0.014f, 16).Offset(0, 0.014f, 0),
                                   Torus("Band", band, 0.011f, 40, 10, 180).RotateX(-90).Offset(0, cy, 0),
                                   RoundedBox("Pad", 0.07f, 0.012f, 0.024f, 0.006f, 2).Offset(0, top - 0.01f, 0)};
    // side mirrors both the position and the turn. Turning by side * 90 makes each cylinder grow
    // towards the head, so the offset gives its outer face: the right cup runs from x = 0.117 in
    // to 0.085.
    for (float side : {-1.f, 1.f}) {
        parts.push_back(
            Cylinder("Cup", 0.046f, 0.042f, 0.032f, 40).RotateZ(side * 90).Offset(side * (band + 0.032f), cy - 0.03f, 0));
        // The cushion starts at 0.087, a little inside the cup that ends at 0.085, and reaches
        // inwards to 0.073.
        parts.push_back(Cylinder("Cushion", 0.04f, 0.036f, 0.014f, 40)
                            .RotateZ(side * 90)
                            .Offset(side * (band + 0.002f), cy - 0.03f, 0));
        // The yoke stands at 0.101, the middle of the cup's thickness, and joins cup and band.
        parts.push_back(Cylinder("Yoke", 0.006f, 0.006f, 0.03f, 12).Offset(side * (band + 0.016f), cy - 0.004f, 0));
    }
    return parts;
}

std::vector<MeshData> FloorLampParts() {
    // An arc lamp: a heavy foot, the pole, an arm leaning out and a shade hanging from it,
    // the whole drawn about its middle so that it stands in the centre of the view.
    const float x0 = -0.2f, pole = 1.3f, arm = 0.46f, lean = 62;
    // Finds the far end of the arm, from which the shade and the bulb hang. With 0.46 at 62
    // degrees it lies 0.406 to the right and 0.216 up, so ax = 0.206 and ay = 1.541. The foot at x
    // = -0.2 then balances the shade almost evenly about the middle.
    const float armTop = pole + 0.025f, ax = x0 + arm * std::sin(lean * 3.14159265f / 180),
                ay = armTop + arm * std::cos(lean * 3.14159265f / 180);
    // The arm is turned about its own base first and then moved to the top of the pole, so its end
    // meets (ax, ay); the negative angle leans it towards +x. The joint, 0.03 long, is shifted by
    // -0.015 in z to sit centred on the pole. Shade, cap and bulb are placed from ay downwards and
    // follow any change of pole, arm or lean.
    return {Cylinder("Foot", 0.16f, 0.15f, 0.025f, 48).Offset(x0, 0, 0),
            Cylinder("Pole", 0.013f, 0.011f, pole, 16).Offset(x0, 0.025f, 0),
            Cylinder("Arm", 0.01f, 0.009f, arm, 16).RotateZ(-lean).Offset(x0, armTop, 0),
            Cylinder("Joint", 0.02f, 0.02f, 0.03f, 16).RotateX(90).Offset(x0, armTop, -0.015f),
            Cylinder("Shade", 0.13f, 0.05f, 0.12f, 48, false, false).Offset(ax, ay - 0.13f, 0),
            Cylinder("ShadeTop", 0.05f, 0.012f, 0.012f, 24, false).Offset(ax, ay - 0.01f, 0),
            Sphere("Bulb", 0.04f, 24, 12).Offset(ax, ay - 0.1f, 0)};
}

std::vector<MeshData> PendantParts() {
    // Hanging over a small round table, from a canopy on the ceiling: a dome (open below,
    // its inside lit by the bulb) whose rim lies `rim` above the floor.
    const float table = 0.72f, rim = 1.15f, ceiling = 1.45f, r = 0.22f, polar = 62;
    // The dome is a sphere cut at 62 degrees from its pole, so its rim lies r * cos 62 = 0.103
    // above the sphere's centre. Solving for the centre gives 1.15 - 0.103 = 1.047, and the dome's
    // top is then 1.267.
    const float centre = rim - r * std::cos(polar * 3.14159265f / 180), top = centre + r;
    // Parts that meet are made to overlap. The table's leg ends at 0.72, inside the top that
    // starts at 0.71; the cord starts 0.01 below the dome's top and ends at 1.44, inside the
    // canopy that starts at 1.43.
    return {Cylinder("TableFoot", 0.2f, 0.18f, 0.02f, 48),
            Cylinder("TableLeg", 0.03f, 0.03f, table - 0.02f, 24).Offset(0, 0.02f, 0),
            Cylinder("TableTop", 0.36f, 0.36f, 0.03f, 64).Offset(0, table - 0.01f, 0),
            Cylinder("Canopy", 0.06f, 0.05f, 0.02f, 32).Offset(0, ceiling - 0.02f, 0),
            Cylinder("Cord", 0.004f, 0.004f, ceiling - top, 8).Offset(0, top - 0.01f, 0),
            Sphere("Shade", r, 64, 16, polar).Offset(0, centre, 0),
            Sphere("Bulb", 0.045f, 24, 12).Offset(0, rim + 0.01f, 0)};
}

std::vector<MeshData> ThermostatParts() {
    // A round dial on a small desk stand, leaning back a little; the dial's parts are
    // drawn facing +y and turned to face the front.
    const float cy = 0.07f;
    // The first turn faces the dial forwards and the second tips it back by 8 degrees. Both go
    // round the dial's own origin before it is raised to cy, so all its parts tilt as one piece; a
    // part placed without this helper would not line up.
    auto dial = [&](MeshData m) { return std::move(m.RotateX(90).RotateX(-8).Offset(0, cy, 0)); };
    // Before the turn, y is the depth of the dial: the body ends at 0.006, the face covers 0.0065
    // to 0.0095, and ring and mark sit just on it. The mark's z of -0.016 becomes a height of
    // +0.016, which puts it to the upper right of the centre, inside the ring of radius 0.033.
    return {RoundedBox("Stand", 0.09f, 0.014f, 0.06f, 0.006f, 2).Offset(0, 0.007f, 0),
            RoundedBox("Neck", 0.024f, 0.03f, 0.014f, 0.005f, 2).Offset(0, 0.028f, -0.008f),
            dial(Cylinder("Body", 0.052f, 0.052f, 0.026f, 64).Offset(0, -0.02f, 0)),
            dial(Cylinder("Face", 0.043f, 0.043f, 0.003f, 64).Offset(0, 0.0065f, 0)),
            dial(Torus("Ring", 0.033f, 0.0025f, 48, 8).Offset(0, 0.0098f, 0)),
            dial(Cylinder("Mark", 0.004f, 0.004f, 0.0015f, 12).Offset(0.016f, 0.0094f, -0.016f))};
}

std::vector<MeshData> PurifierParts() {
    const float r = 0.14f, h = 0.66f, lift = 0.02f;
    // The body runs from 0.02 to 0.68 and the lid closes it flush at 0.68. The vent lies on the
    // lid, and the light ring circles it with its tube half sunk into the lid. The display is
    // centred 0.09 below the top and stands 0.002 proud of the round front.
    return {Cylinder("Foot", r - 0.01f, r - 0.015f, lift, 48),
            Cylinder("Body", r, r, h, 64, false, false).Offset(0, lift, 0),
            Cylinder("Top", r, r, 0.01f, 64, false).Offset(0, lift + h - 0.01f, 0),
            Cylinder("Vent", r - 0.025f, r - 0.025f, 0.004f, 64, false).Offset(0, lift + h, 0),
            Torus("Light", r - 0.012f, 0.004f, 64, 8).Offset(0, lift + h + 0.001f, 0),
            FacingFront(Cylinder("Display", 0.03f, 0.03f, 0.004f, 32), 0, lift + h - 0.09f, r - 0.002f)};
}

std::vector<MeshData> CameraParts() {
    const float cy = 0.13f;
    // The glass is a sphere cut at 50 degrees: 0.0404 + 0.018 * cos 50 = 0.052 puts its rim on the
    // front of the lens (0.042 + 0.01). The neck ends at 0.094, inside the body that starts at
    // 0.08. The LED lies 0.028 from the axis, so it still falls on the lens, whose front radius is
    // 0.03.
    return {Cylinder("Base", 0.045f, 0.042f, 0.014f, 40),
            Cylinder("Neck", 0.011f, 0.011f, cy - 0.05f, 16).Offset(0, 0.014f, 0),
            RoundedBox("Body", 0.1f, 0.1f, 0.09f, 0.03f).Offset(0, cy, 0),
            FacingFront(Cylinder("Lens", 0.032f, 0.03f, 0.01f, 40), 0, cy, 0.042f),
            FacingFront(Sphere("Glass", 0.018f, 24, 8, 50), 0, cy, 0.0404f),
            FacingFront(Sphere("Led", 0.004f, 12, 6), 0.02f, cy + 0.02f, 0.051f)};
}

std::vector<MeshData> DoorbellParts() {
    const float w = 0.05f, h = 0.15f, d = 0.026f, lift = 0.014f, cy = lift + h / 2;
    // Lens and button start 0.001 behind the body's front at z = 0.013 and end at 0.016, where the
    // ring's centre circle lies. Button and ring share cy - 0.03 and have to be moved together.
    return {RoundedBox("Stand", 0.08f, lift, 0.05f, 0.006f, 2).Offset(0, lift / 2, 0),
            RoundedBox("Body", w, h, d, 0.018f).Offset(0, cy, 0),
            FacingFront(Cylinder("Lens", 0.011f, 0.011f, 0.004f, 24), 0, cy + 0.045f, d / 2 - 0.001f),
            FacingFront(Cylinder("Button", 0.016f, 0.015f, 0.004f, 32), 0, cy - 0.03f, d / 2 - 0.001f),
            FacingFront(Torus("Ring", 0.017f, 0.0022f, 32, 8), 0, cy - 0.03f, d / 2 + 0.003f)};
}

std::vector<MeshData> HubParts() {
    const float w = 0.22f, h = 0.05f, d = 0.14f, lift = 0.006f;
    // The ring's centre circle lies on the body's top face, so half of its tube shows. The light
    // is 0.004 deep around z = 0.071 and stands out from the front at 0.07.
    return {RoundedBox("Foot", w - 0.04f, lift, d - 0.04f, 0.003f, 2).Offset(0, lift / 2, 0),
            RoundedBox("Body", w, h, d, 0.024f).Offset(0, lift + h / 2, 0),
            Torus("Ring", 0.03f, 0.004f, 40, 8).Offset(0, lift + h, 0),
            RoundedBox("Light", 0.03f, 0.006f, 0.004f, 0.002f, 2).Offset(0, lift + h / 2, d / 2 + 0.001f)};
}

std::vector<MeshData> KitchenParts() {
    // A counter of four cupboards with a worktop, a hob and a low splashback.
    const float w = 2.4f, d = 0.6f, plinth = 0.08f, body = 0.8f, top = plinth + body;
    std::vector<MeshData> parts = {Box("Plinth", w - 0.04f, plinth, d - 0.06f).Offset(0, plinth / 2, -0.02f),
                                   Box("Cupboards", w, body, d - 0.02f).Offset(0, plinth + body / 2, -0.01f),
                                   Box("Worktop", w + 0.04f, 0.04f, d + 0.03f).Offset(0, top + 0.02f, 0),
                                   Box("Splashback", w + 0.04f, 0.45f, 0.02f).Offset(0, top + 0.04f + 0.225f, -d / 2 + 0.005f),
                                   Box("Hob", 0.6f, 0.006f, 0.48f).Offset(0.45f, top + 0.043f, 0.02f)};
    // Four doors and five gaps of 0.01 fill the width: 4 * 0.5875 + 0.05 = 2.4. Another number of
    // doors changes the divisor, the total of the gaps and the loop's bound.
    const float door = (w - 0.05f) / 4;
    for (int i = 0; i < 4; ++i) {
        // The first door is centred at -1.2 + 0.01 + 0.294 = -0.896 and the last at +0.896, so the
        // row is symmetrical.
        const float x = -w / 2 + 0.01f + door / 2 + float(i) * (door + 0.01f);
        // The cupboards end at z = 0.28, which is where the doors begin; the doors end at 0.3,
        // where the handles begin.
        parts.push_back(Box("Door", door, body - 0.02f, 0.02f).Offset(x, plinth + body / 2, d / 2 - 0.01f));
        parts.push_back(RoundedBox("Handle", door * 0.5f, 0.016f, 0.02f, 0.006f, 2).Offset(x, top - 0.06f, d / 2 + 0.01f));
    }
    // The four positions lie evenly about the hob's centre at x = 0.45, z = 0.02, so moving the
    // hob means changing both lists.
    for (float x : {0.3f, 0.6f})
        for (float z : {-0.1f, 0.14f}) parts.push_back(Torus("Burner", 0.07f, 0.005f, 40, 8).Offset(x, top + 0.047f, z));
    return parts;
}

// Each picture is built and written in one statement and none depends on another, so they can be
// reordered freely. The relative paths must match the names the catalogue's documents use.
void WritePictures(Writer& w) {
    // Menu tiles and promotions.
    w.Jpeg("images/tile_speaker.jpg", Tile(kNavy, kNight, [](Canvas& c) { Speaker(c, 256, 270, 560); }));
    w.Jpeg("images/tile_lamp.jpg", Tile(Hex(0x5a3d2b), Hex(0x1d1410), [](Canvas& c) { Lamp(c, 256, 270, 560); }));
    w.Jpeg("images/tile_home.jpg", Tile(kTeal, kNight, [](Canvas& c) {
        Speaker(c, 170, 300, 380);
        Lamp(c, 350, 270, 440);
    }));
    // Comparison tiles: the two products side by side with a badge between them.
    auto versus = [](Canvas& c, float cx, float cy) {
        c.Disc(cx, cy, 34, Hex(0xe8762c));
        c.Line(cx - 6, cy - 12, cx - 16, cy, 6, kWhite);
        c.Line(cx - 16, cy, cx - 6, cy + 12, 6, kWhite);
        c.Line(cx + 6, cy - 12, cx + 16, cy, 6, kWhite);
        c.Line(cx + 16, cy, cx + 6, cy + 12, 6, kWhite);
    };
    w.Png("images/tile_compare.png", Tile(Hex(0x2e2a48), Hex(0x16142a), [versus](Canvas& c) {
        Speaker(c, 140, 215, 300);
        Lamp(c, 372, 225, 320);
        versus(c, 256, 215);
    }));
    w.Jpeg("images/tile_soundbar.jpg", Tile(Hex(0x30405f), kNight, [](Canvas& c) {
        c.Glow(256, 200, 260, Hex(0x5b8def, 0.3f));
        Soundbar(c, 256, 210, 470);
    }));
    w.Jpeg("images/tile_subwoofer.jpg", Tile(Hex(0x2a2f45), kNight, [](Canvas& c) { Subwoofer(c, 256, 205, 400); }));
    w.Jpeg("images/tile_headphones.jpg", Tile(Hex(0x3d2f52), Hex(0x141020), [](Canvas& c) {
        Headphones(c, 256, 170, 420);
    }));
    w.Jpeg("images/tile_floorlamp.jpg", Tile(Hex(0x4f3a2a), Hex(0x17100b), [](Canvas& c) {
        FloorLamp(c, 256, 230, 440);
    }));
    w.Jpeg("images/tile_pendant.jpg", Tile(Hex(0x5b4630), Hex(0x1d150e), [](Canvas& c) { Pendant(c, 256, 190, 420); }));
    w.Jpeg("images/tile_thermostat.jpg", Tile(Hex(0x7a4a32), Hex(0x22140d), [](Canvas& c) {
        Thermostat(c, 256, 200, 420);
    }));
    w.Jpeg("images/tile_purifier.jpg", Tile(Hex(0x2f5a5a), Hex(0x0e1c1c), [](Canvas& c) { Purifier(c, 256, 215, 440); }));
    w.Jpeg("images/tile_camera.jpg", Tile(Hex(0x3a4150), Hex(0x11141b), [](Canvas& c) { Camera(c, 256, 195, 460); }));
    w.Jpeg("images/tile_doorbell.jpg", Tile(Hex(0x4a3a4a), Hex(0x161016), [](Canvas& c) { Doorbell(c, 256, 205, 420); }));
    w.Jpeg("images/tile_hub.jpg", Tile(Hex(0x284a40), Hex(0x0c1714), [](Canvas& c) { Hub(c, 256, 235, 460); }));
    // The counter is painted first. The hub's body ends at 275 + 0.12 * 180 = 297, just above the
    // worktop's edge at y = 300.
    w.Jpeg("images/tile_kitchen.jpg", Tile(Hex(0x3f5a4a), kNight, [](Canvas& c) {
        c.RoundedRect(40, 300, 472, 330, 6, Hex(0xd9cbb4));
        c.RoundedRect(60, 330, 452, 380, 4, Hex(0x5a4636));
        Pendant(c, 190, 120, 300);
        Hub(c, 330, 275, 180);
        Purifier(c, 420, 230, 150);
    }));
    w.Png("images/tile_compare_sound.png", Tile(kNavy, kNight, [versus](Canvas& c) {
        c.Glow(130, 230, 150, Hex(0x5b8def, 0.3f));
        Soundbar(c, 128, 235, 215);
        Speaker(c, 372, 215, 290);
        versus(c, 256, 215);
    }));
    w.Png("images/tile_compare_light.png", Tile(Hex(0x5a3d2b), Hex(0x1d1410), [versus](Canvas& c) {
        FloorLamp(c, 140, 215, 300);
        Lamp(c, 372, 225, 320);
        versus(c, 256, 215);
    }));
    // The last two arguments replace the square default with a 512 by 256 banner, so the products
    // are drawn smaller and centred higher than on the tiles.
    w.Png("images/promo_welcome.png", Tile(kSky, kNavy, [](Canvas& c) {
        c.Glow(380, 80, 260, Hex(0xffffff, 0.6f));
        Speaker(c, 150, 160, 260);
        Lamp(c, 330, 150, 280);
    }, 512, 256));
    w.Jpeg("images/promo_lamp.jpg", Tile(Hex(0x6b4a2f), Hex(0x241810), [](Canvas& c) { Lamp(c, 256, 140, 300); },
                                       512, 256));

    // Feature icons: pictograms on a transparent ground. The mode button puts them on
    // its own navy disc as they are, and tints the current mode's icon black on its
    // orange dot, so they are drawn in light colours and read by their outline alone.
    w.Png("vistel.speaker/media/icon_speaker_sound.png", Pictogram([](Canvas& c) { Waves(c, kWhite); }));
    // The discs have radius 17 and centres at least 36 apart, which leaves a gap of about 2
    // pixels. They therefore still read as three shapes once a tint has removed their colours.
    w.Png("vistel.speaker/media/icon_speaker_design.png", Pictogram([](Canvas& c) {
        c.Disc(46, 50, 17, kRed);
        c.Disc(82, 50, 17, kSky);
        c.Disc(64, 82, 17, kGreen);
    }));
    w.Png("vistel.speaker/media/icon_battery.png", Pictogram([](Canvas& c) { Battery(c, kWhite, kGreen); }));
    w.Png("vistel.lamp/media/icon_lamp_light.png", Pictogram([](Canvas& c) { Sun(c, kWarm); }));
    w.Png("vistel.lamp/media/icon_lamp_shade.png", Pictogram([](Canvas& c) {
        const float shade[8] = {48, 28, 80, 28, 102, 76, 26, 76};
        c.Quad(shade, kWarm);
        c.RoundedRect(60, 76, 68, 98, 2, kWhite);
        c.RoundedRect(42, 96, 86, 104, 3, kWhite);
    }));
    w.Png("vistel.home/media/icon_home_pair.png", Pictogram([](Canvas& c) {
        c.RoundedRect(24, 40, 58, 98, 8, kWhite);
        c.Disc(41, 78, 10, kNavy);
        c.Disc(41, 54, 5, kNavy);
        const float shade[8] = {76, 38, 98, 38, 108, 66, 66, 66};
        c.Quad(shade, kWarm);
        c.RoundedRect(84, 66, 90, 98, 2, kWhite);
    }));
    w.Png("vistel.home/media/icon_home_rooms.png", Pictogram([](Canvas& c) {
        // The first two corners are the same point, (64, 22), which turns the quad into the
        // triangle of a roof.
        const float roof[8] = {64, 22, 64, 22, 106, 60, 22, 60};
        c.Quad(roof, kMint);
        c.RoundedRect(34, 58, 94, 102, 4, kMint);
        c.RoundedRect(56, 74, 72, 102, 2, kNavy);
    }));
    // The further products' feature icons, from a few shapes: waves, bars, a sun, a
    // shield, a clock, a chain of dots and the ones below.
    using Shape = void (*)(Canvas&, Rgba);
    const Shape bars = [](Canvas& c, Rgba k) {
        for (int i = 0; i < 4; ++i)
            c.RoundedRect(28 + 20 * float(i), 98 - 16 * float(i + 1), 42 + 20 * float(i), 100, 3, k);
    };
    const Shape shield = [](Canvas& c, Rgba k) {
        const float top[8] = {34, 26, 94, 26, 94, 64, 34, 64};
        c.Quad(top, k);
        // The lower half of the shield repeats its last corner, (64, 104), to make a triangle. Its
        // upper edge is the bottom edge of the rectangle above, so the two join into one outline.
        const float tip[8] = {34, 64, 94, 64, 64, 104, 64, 104};
        c.Quad(tip, k);
    };
    const Shape clock = [](Canvas& c, Rgba k) {
        c.Ring(64, 64, 38, 8, k);
        c.Line(64, 64, 64, 40, 7, k);
        c.Line(64, 64, 82, 74, 7, k);
    };
    const Shape chain = [](Canvas& c, Rgba k) {
        c.Line(30, 64, 98, 64, 6, k);
        c.Line(64, 30, 64, 98, 6, k);
        c.Disc(64, 64, 14, k);
        for (float x : {30.0f, 98.0f}) c.Disc(x, 64, 11, k);
        for (float y : {30.0f, 98.0f}) c.Disc(64, y, 11, k);
    };
    // A hob's burner, a crescent moon among stars, a chest of drawers, three light colours.
    const Shape burner = [](Canvas& c, Rgba k) {
        c.Ring(64, 64, 38, 7, k);
        c.Ring(64, 64, 20, 7, k);
        c.Disc(64, 64, 6, k);
    };
    const Shape moon = [](Canvas& c, Rgba k) {
        // The arc runs from 1.3 to 5.0 radians, about 212 degrees centred on the left, so the open
        // side of the moon faces the two small discs on the right.
        c.Arc(58, 66, 26, 16, 1.3f, 5.0f, k);
        c.Disc(92, 36, 5, k);
        c.Disc(100, 62, 3.5f, k);
    };
    const Shape drawers = [](Canvas& c, Rgba k) {
        // Three bars 22 high at a step of 28 leave gaps of 6 between them and end at y = 102.
        for (int i = 0; i < 3; ++i) {
            const float y = 24 + 28 * float(i);
            c.RoundedRect(30, y, 98, y + 22, 4, k);
        }
    };
    // Takes a colour only to fit Shape and ignores it, so the colour given in its table row has no
    // effect. The discs overlap, and the later ones lie on top.
    const Shape colours = [](Canvas& c, Rgba) {
        c.Disc(48, 54, 22, kWarm);
        c.Disc(80, 54, 22, kCream);
        c.Disc(64, 82, 22, kSky);
    };
    // One row for each icon: where it goes, which shape draws it and in what colour. A new icon
    // built from these shapes needs only another row.
    struct FeatureIcon {
        const char* path;
        Shape shape;
        Rgba color;
    };
    const FeatureIcon icons[] = {
        {"vistel.soundbar/media/icon_soundbar_surround.png", Waves, kWhite},
        {"vistel.soundbar/media/icon_soundbar_voice.png", bars, kMint},
        {"vistel.subwoofer/media/icon_subwoofer_bass.png", Waves, kSalmon},
        {"vistel.subwoofer/media/icon_subwoofer_wireless.png", bars, kWhite},
        {"vistel.headphones/media/icon_headphones_quiet.png", shield, kWhite},
        {"vistel.headphones/media/icon_headphones_battery.png", clock, kMint},
        {"vistel.floorlamp/media/icon_floorlamp_dim.png", Sun, kWarm},
        {"vistel.floorlamp/media/icon_floorlamp_colour.png", colours, kWarm},
        {"vistel.pendant/media/icon_pendant_glow.png", Sun, kWarm},
        {"vistel.pendant/media/icon_pendant_height.png", bars, kCream},
        {"vistel.thermostat/media/icon_thermostat_schedule.png", clock, kWhite},
        {"vistel.thermostat/media/icon_thermostat_savings.png", bars, kMint},
        {"vistel.purifier/media/icon_purifier_filter.png", shield, kMint},
        {"vistel.purifier/media/icon_purifier_silent.png", Waves, kMint},
        {"vistel.camera/media/icon_camera_night.png", moon, kSky},
        {"vistel.camera/media/icon_camera_privacy.png", shield, kSalmon},
        {"vistel.doorbell/media/icon_doorbell_visitors.png", Waves, kSky},
        {"vistel.doorbell/media/icon_doorbell_weather.png", shield, kSky},
        {"vistel.hub/media/icon_hub_connect.png", chain, kWhite},
        {"vistel.hub/media/icon_hub_routines.png", clock, kMint},
        {"vistel.kitchen/media/icon_kitchen_cooking.png", burner, kWarm},
        {"vistel.kitchen/media/icon_kitchen_storage.png", drawers, kCream},
    };
    // The callback may hold icon by reference because Pictogram calls it before returning, while
    // the row is still current.
    for (const FeatureIcon& icon : icons)
        w.Png(icon.path, Pictogram([&icon](Canvas& c) { icon.shape(c, icon.color); }));
    // Ticks and crosses of the comparison tables, on a disc of their own.
    w.Png("images/compare_yes.png", Icon([](Canvas& c) {
        // The two strokes share the point (56, 86), which forms the corner of the tick.
        c.Line(38, 66, 56, 86, 12, kGreen);
        c.Line(56, 86, 92, 42, 12, kGreen);
    }));
    w.Png("images/compare_no.png", Icon([](Canvas& c) {
        c.Line(42, 42, 86, 86, 12, kRed);
        c.Line(86, 42, 42, 86, 12, kRed);
    }));

    // Gallery pictures.
    w.Jpeg("vistel.speaker/media/speaker_front.jpg", Tile(Hex(0x3a4a7a), kNight, [](Canvas& c) {
        c.Glow(400, 300, 360, Hex(0x5b8def, 0.35f));
        Speaker(c, 400, 310, 640);
    }, 800, 600));
    w.Jpeg("vistel.speaker/media/speaker_pair.jpg", Tile(Hex(0xd9dde8), Hex(0x8c93a8), [](Canvas& c) {
        Speaker(c, 260, 330, 460);
        Speaker(c, 540, 330, 460);
    }, 800, 600));
    w.Jpeg("vistel.speaker/media/speaker_colours.jpg", Tile(Hex(0xf4f4f4), Hex(0xc9c9c9), [](Canvas& c) {
        const Rgba colours[3] = {kRed, kSky, kGreen};
        // The three cabinets are 120 wide and centred at x = 200, 400 and 600, which spreads them
        // evenly over the 800 pixels.
        for (int i = 0; i < 3; ++i) {
            c.RoundedRect(140 + 200 * float(i), 200, 260 + 200 * float(i), 460, 18, colours[i]);
            c.Disc(200 + 200 * float(i), 300, 40, Hex(0x111111));
        }
    }, 800, 600));
    w.Jpeg("vistel.lamp/media/lamp_evening.jpg", Tile(Hex(0x3b2a1e), Hex(0x120c08), [](Canvas& c) {
        Lamp(c, 400, 300, 620);
    }, 800, 600));
    w.Jpeg("vistel.lamp/media/lamp_daylight.jpg", Tile(Hex(0xf7efe0), Hex(0xd8c7a8), [](Canvas& c) {
        c.Glow(640, 100, 300, Hex(0xffffff, 0.8f));
        Lamp(c, 380, 320, 600);
    }, 800, 600));
    w.Jpeg("vistel.home/media/home_evening.jpg", Tile(Hex(0x1d3d4a), Hex(0x0b1418), [](Canvas& c) {
        // The floor band is painted before the products, and both stand on it: the speaker ends at
        // 380 + 0.36 * 420 = 531 and the lamp at 330 + 0.35 * 520 = 512, below the band's edge at
        // 470.
        c.RoundedRect(0, 470, 800, 600, 0, Hex(0x3a2b22));
        Speaker(c, 250, 380, 420);
        Lamp(c, 560, 330, 520);
    }, 800, 600));
}

void WriteScenes(Writer& w) {
    // The speaker: three mesh files and a grille texture.
    w.Glb("scenes/vistel.speaker/meshes/cabinet.glb", SpeakerCabinet());
    w.Glb("scenes/vistel.speaker/meshes/drivers.glb", SpeakerDrivers());
    w.Glb("scenes/vistel.speaker/meshes/base.glb", SpeakerBase());
    Canvas grille(256, 256, Hex(0x1a1a1e));
    grille.DotPattern(16, 4.5f, Hex(0x4a4d57));
    w.Png("scenes/vistel.speaker/textures/grille.png", grille);

    // The lamp: one mesh file with four named meshes.
    w.Glb("scenes/vistel.lamp/meshes/lamp.glb", LampParts());
    Canvas shade(256, 256);
    shade.VerticalGradient(kCream, kWarm);
    w.Png("scenes/vistel.lamp/textures/shade.png", shade);

    // The catalogue's further products.
    struct Further {
        const char* name;
        std::vector<MeshData> (*parts)();
    };
    const Further further[] = {{"soundbar", SoundbarParts},     {"subwoofer", SubwooferParts},
                               {"headphones", HeadphonesParts}, {"floorlamp", FloorLampParts},
                               {"pendant", PendantParts},       {"thermostat", ThermostatParts},
                               {"purifier", PurifierParts},     {"camera", CameraParts},
                               {"doorbell", DoorbellParts},     {"hub", HubParts},
                               {"kitchen", KitchenParts}};
    for (const Further& p : further)
        w.Glb(std::string("scenes/vistel.") + p.name + "/meshes/" + p.name + ".glb", p.parts());
    // The soundbar's grille, the purifier's intake slots, the kitchen's oak worktop.
    Canvas grilleDots(256, 64, Hex(0x25272d));
    grilleDots.DotPattern(8, 2.2f, Hex(0x4a4d57));
    w.Png("scenes/vistel.soundbar/textures/grille.png", grilleDots);
    Canvas slots(256, 256, Hex(0xe6e8ec));
    // Fourteen slots from y = 120 to 237 at a step of 9; the upper part of the texture stays
    // plain.
    for (int i = 0; i < 14; ++i) slots.Line(0, 120 + 9 * float(i), 256, 120 + 9 * float(i), 3, Hex(0xaab1bd));
    w.Png("scenes/vistel.purifier/textures/purifier.png", slots);
    Canvas oak(256, 256);
    oak.VerticalGradient(Hex(0xc99b6d), Hex(0xb98a5c));
    // Each grain line falls by 4 pixels over the width and lets the gradient show through, as its
    // opacity is only 0.35. The last one ends at y = 252, within the picture.
    for (int i = 0; i < 12; ++i) oak.Line(0, 22 * float(i) + 6, 256, 22 * float(i) + 10, 2, Hex(0x8a6444, 0.35f));
    w.Jpeg("scenes/vistel.kitchen/textures/worktop.jpg", oak);

    // The living room: both devices on a floor (an archive carries its own copies).
    w.Glb("scenes/vistel.home/meshes/floor.glb", {Cylinder("Floor", 1.15f, 1.15f, 0.006f, 96, false)});
    // Joins the speaker's three mesh lists and the lamp's into one file of eight meshes. The part
    // functions build fresh copies on each call, so the meshes written for the single products are
    // not touched.
    std::vector<MeshData> devices = SpeakerCabinet();
    for (auto& m : SpeakerDrivers()) devices.push_back(m);
    for (auto& m : SpeakerBase()) devices.push_back(m);
    for (auto& m : LampParts()) devices.push_back(m);
    w.Glb("scenes/vistel.home/meshes/devices.glb", devices);
    // A round rug: its top is mapped as a disc onto the picture.
    Canvas floor(256, 256, Hex(0x6f5a4a));
    // The discs and bands go from the outside in. The first disc reaches the edges of the square
    // and leaves only the corners in the ground colour; the last has radius 86 and so stays clear
    // of the thin band at 96.
    floor.Disc(128, 128, 128, Hex(0xcdb79a));
    floor.Ring(128, 128, 118, 8, Hex(0x8c6f55));
    floor.Ring(128, 128, 96, 3, Hex(0x8c6f55, 0.7f));
    floor.Disc(128, 128, 86, Hex(0xd8c4a8));
    w.Jpeg("scenes/vistel.home/textures/floor.jpg", floor);
}

// The marker pictures of the simulated AR room: one per product, a card the product can
// stand on. Paper with a black frame, three corner squares that give the picture its
// orientation, and the product's tile picture inside.
void WriteArMarkers(Writer& w) {
    using Draw = std::function<void(Canvas&, float, float, float)>;
    // top and bottom are the colours of the product's menu tile, held as plain numbers until Hex
    // turns them into a gradient. They are repeated here, so a change to a tile's ground has to be
    // made in both places.
    struct Marker {
        const char* product;
        uint32_t top, bottom;
        Draw draw;
    };
    const Marker markers[] = {
        {"vistel.speaker", 0x23315e, 0x10162b, Speaker},
        {"vistel.lamp", 0x5a3d2b, 0x1d1410, Lamp},
        {"vistel.home", 0x1f7a7a, 0x10162b,
         [](Canvas& c, float cx, float cy, float s) {
             // The pair is laid out relative to the given centre and scale, as the single products
             // are, so the same call in the loop below draws every marker.
             Speaker(c, cx - 0.17f * s, cy + 0.05f * s, 0.72f * s);
             Lamp(c, cx + 0.17f * s, cy, 0.82f * s);
         }},
        {"vistel.soundbar", 0x30405f, 0x10162b, Soundbar},
        {"vistel.subwoofer", 0x2a2f45, 0x10162b, Subwoofer},
        {"vistel.headphones", 0x3d2f52, 0x141020, Headphones},
        {"vistel.floorlamp", 0x4f3a2a, 0x17100b, FloorLamp},
        {"vistel.pendant", 0x5b4630, 0x1d150e, Pendant},
        {"vistel.thermostat", 0x7a4a32, 0x22140d, Thermostat},
        {"vistel.purifier", 0x2f5a5a, 0x0e1c1c, Purifier},
        {"vistel.camera", 0x3a4150, 0x11141b, Camera},
        {"vistel.doorbell", 0x4a3a4a, 0x161016, Doorbell},
        {"vistel.hub", 0x284a40, 0x0c1714, Hub},
        {"vistel.kitchen", 0x3f5a4a, 0x10162b,
         [](Canvas& c, float cx, float cy, float s) {
             Pendant(c, cx - 0.15f * s, cy - 0.1f * s, 0.6f * s);
             Hub(c, cx + 0.12f * s, cy + 0.15f * s, 0.4f * s);
         }},
    };
    const Rgba paper = Hex(0xf7f7f5), ink = Hex(0x111111);
    for (const Marker& m : markers) {
        Canvas c(512, 512);
        c.VerticalGradient(Hex(m.top), Hex(m.bottom));
        // The art must come before the frame, which crops whatever reaches the border. The dark
        // bars go 60 deep from each edge and the paper bars then cover the outer 20, which leaves
        // a frame from 20 to 60 and a picture from 60 to 452.
        m.draw(c, 256, 262, 380);
        // The frame and the paper around it, painted over the picture's edges.
        for (auto [x0, y0, x1, y1, colour] : {std::tuple{0.f, 0.f, 512.f, 60.f, ink}, std::tuple{0.f, 452.f, 512.f, 512.f, ink},
                                              std::tuple{0.f, 0.f, 60.f, 512.f, ink}, std::tuple{452.f, 0.f, 512.f, 512.f, ink},
                                              std::tuple{0.f, 0.f, 512.f, 20.f, paper}, std::tuple{0.f, 492.f, 512.f, 512.f, paper},
                                              std::tuple{0.f, 0.f, 20.f, 512.f, paper}, std::tuple{492.f, 0.f, 512.f, 512.f, paper}})
            c.RoundedRect(x0, y0, x1, y1, 0, colour);
        // The squares are 60 wide and touch the inside of the frame, as 392 + 60 = 452. The bottom
        // right corner stays free; with four squares the card would look alike in several
        // positions.
        for (auto [x, y] : {std::pair{60.f, 60.f}, std::pair{392.f, 60.f}, std::pair{60.f, 392.f}}) {
            // Squares of 60, 40 and 20 are laid over one another in dark, paper and dark, so the
            // order of the three calls makes the pattern.
            c.RoundedRect(x, y, x + 60, y + 60, 0, ink);
            c.RoundedRect(x + 10, y + 10, x + 50, y + 50, 0, paper);
            c.RoundedRect(x + 20, y + 20, x + 40, y + 40, 0, ink);
        }
        w.Png(std::string("markers/") + m.product + ".png", c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // vistel-demo-media --ar OUT: the marker pictures of the simulated AR room (demo/ar/).
    if (argc == 3 && std::string(argv[1]) == "--ar") {
        Writer w;
        w.out = argv[2];
        WriteArMarkers(w);
        // A failed run prints no summary; the lines Done wrote to stderr name the files.
        if (w.failures) return 1;
        std::printf("wrote %zu marker pictures into %s\n", w.written.size(), argv[2]);
        return 0;
    }
    // Here too argc is tested before argv[1] is read, so a call without arguments goes straight to
    // the usage text.
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        // With argc equal to 2 this point is reached only when help was asked for, so the text
        // goes to stdout and the status is 0. A wrong number of arguments sends it to stderr with
        // status 2, distinct from the 1 of a failed write.
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: vistel-demo-media OUT\n       vistel-demo-media --ar OUT\n\nWrites the demo catalogue's "
                     "pictures and meshes into OUT, at the\npaths the documents in demo/catalogue/ name; with --ar, the "
                     "marker pictures of the\nsimulated AR room (demo/ar/room.json) into OUT/markers/.\n");
        return argc == 2 ? 0 : 2;
    }
    // One Writer serves both steps, so the failures and the number of files cover pictures and
    // scenes together.
    Writer w;
    w.out = argv[1];
    WritePictures(w);
    WriteScenes(w);
    if (w.failures) return 1;
    std::printf("wrote %zu demo media files into %s\n", w.written.size(), argv[1]);
    return 0;
}
