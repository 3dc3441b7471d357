/*
 * Converts between degrees and unit quaternions, blends numbers, colours and rotations, measures
 * angles and formats values as text. Angles enter and leave in degrees, and radians appear just
 * around the glm and C library calls. The functions share no state, so they can be called in any
 * order. A direction of almost no length gets a fixed answer, identity or 0, where dividing by its
 * length would give NaN.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vistel {

namespace {
constexpr float kDeg = 57.29577951308232f;
constexpr float kRad = 0.017453292519943295f;
// fmod keeps the sign of its input, so −450 becomes −90 and then 270.
float Wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as −1e-9 plus 360 rounds to exactly 360, which must become 0 to stay
    // below 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return a + (b - a) * t;
}

std::string Color::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", r, g, b, a);
    return buf;
}

namespace math {

Quat Euler(Vec3 d) {
    Quat qx = glm::angleAxis(d.x * kRad, kRight);
    Quat qy = glm::angleAxis(d.y * kRad, kUp);
    Quat qz = glm::angleAxis(d.z * kRad, kForward);
    // The rightmost factor turns first. EulerAngles reads its matrix terms from this same order,
    // so the two must change together.
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R = Ry·Rx·Rz gives m12 = −sin x, m02 = sin y cos x, m22 = cos y cos x,
    // m10 = cos x sin z, m11 = cos x cos z.
    float m12 = m[2][1];
    // Rounding can push the sine just past ±1, where asin returns NaN.
    float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    float y, z;
    // 0.9999 is reached at about 89.2 degrees. Beyond it cos x nears 0 and both atan2 calls would
    // work on noise.
    if (std::abs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put the whole turn into y
        z = 0;
        // At x = 90 the matrix holds just y − z, at x = −90 just y + z, and the factor m12 fixes
        // the sign. Euler (90, 50, 20) reads back as about (90, 30, 0), the same rotation.
        y = std::atan2(-m[1][0] * m12, m[0][0]);
    }
    return {Wrap360(x * kDeg), Wrap360(y * kDeg), Wrap360(z * kDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f) return kIdentity;
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: pick any perpendicular right
        r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
    }
    r = glm::normalize(r);
    // Up is rebuilt from the other two axes, because the `up` passed in may lean towards forward
    // and the matrix columns must be perpendicular.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxis(float degrees, Vec3 axis) {
    if (glm::length(axis) < 1e-9f) return kIdentity;
    return glm::angleAxis(degrees * kRad, glm::normalize(axis));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and −q are the same rotation; a negative dot means b lies on the far side, so its sign is
    // flipped to take the short way.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kDeg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    // From forward to right about up the cross product points up, giving +90; swapped, −90.
    // Opposite vectors give s = 0 and so +180.
    return s < 0 ? -a : a;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, with a floor of about 9.5e-7 so that numbers near
    // 0 can still match.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8);
}

int RoundHalfEven(float v) { return int(std::nearbyint(v)); }  // default rounding mode is to-even
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
float MoveTowards(float c, float t, float d) {
    if (std::abs(t - c) <= d) return t;
    return c + (t > c ? d : -d);
}
Vec3 MoveTowards(Vec3 c, Vec3 t, float d) {
    Vec3 delta = t - c;
    float len = glm::length(delta);
    // The zero test matters when d is negative: the first test then fails even for equal points,
    // and the division below would be by 0.
    if (len <= d || len == 0) return t;
    return c + delta / len * d;
}

std::string ToString(Vec2 v) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.2f, %.2f)", v.x, v.y);
    return b;
}
std::string ToString(Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}
std::string ToString(const Quat& q) {
    char b[128];
    std::snprintf(b, sizeof b, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return b;
}

}  // namespace math
}  // namespace vistel
