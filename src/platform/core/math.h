#pragma once
// Vectors, quaternions and colours on glm, with the engine's conventions:
// +x right, +y up, +z forward; Euler angles in degrees applied Z, then X, then Y
// (rotation = Ry · Rx · Rz); read-back angles lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace vistel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm's constructor order is (w, x, y, z)
using Mat4 = glm::mat4;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline const Quat kIdentity{1, 0, 0, 0};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to [0,1]
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "RGBA(1.000, 0.000, 0.000, 1.000)"
    std::string ToString() const;
};

namespace math {

Quat Euler(Vec3 degrees);
Vec3 EulerAngles(const Quat& q);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
Quat AngleAxis(float degrees, Vec3 axis);
// Normalised lerp along the shorter arc, t clamped to [0,1].
Quat Nlerp(const Quat& a, const Quat& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
// Angle in degrees from `from` to `to` about `axis`, in (−180, 180].
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
float Angle(Vec3 from, Vec3 to);
bool Approximately(float a, float b);
int RoundHalfEven(float v);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
std::string ToString(Vec2 v);
std::string ToString(Vec3 v);
std::string ToString(const Quat& q);

}  // namespace math
}  // namespace vistel
