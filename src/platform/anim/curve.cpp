/*
 * Stores keys in time order and interpolates between neighbours with cubic Hermite polynomials.
 * SetKeys sorts and AddKey inserts in place, because the binary search in Evaluate depends on that
 * order.
 */
#include "platform/anim/curve.h"

#include <algorithm>
#include <cmath>

namespace vistel {

Curve::Curve(std::vector<Key> keys) { SetKeys(std::move(keys)); }

void Curve::SetKeys(std::vector<Key> keys) {
    m_keys = std::move(keys);
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

void Curve::AddKey(Key key) {
    // upper_bound puts the new key after those with the same time, matching the stable sort in
    // SetKeys.
    auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const Key& k) { return t < k.time; });
    m_keys.insert(at, key);
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time would divide by zero, so their slope is taken as flat.
    float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

Curve Curve::Flat(std::initializer_list<std::pair<float, float>> points) {
    std::vector<Key> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return Curve(std::move(keys));
}

float Curve::Evaluate(float t) const {
    if (m_keys.empty()) return 0;
    if (t <= m_keys.front().time) return m_keys.front().value;
    if (t >= m_keys.back().time) return m_keys.back().value;
    // Past the two range checks an ordinary t lies strictly inside the keys, so hi has a key
    // before it and is not the end.
    auto hi = std::upper_bound(m_keys.begin(), m_keys.end(), t, [](float x, const Key& k) { return x < k.time; });
    const Key& b = *hi;
    const Key& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped key
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor dt. Keys (0, 0) and (2, 4) with slope
    // 2 give at t = 1: 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace vistel
