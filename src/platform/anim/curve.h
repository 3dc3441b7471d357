#pragma once
// Editable curves: Hermite keys (time, value, in- and out-tangent), clamped to the
// first and last key outside their range. Curves may overshoot; callers clamp.

#include <string>
#include <vector>

namespace vistel {

class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
        bool operator==(const Key&) const = default;
    };

    Curve() = default;
    explicit Curve(std::vector<Key> keys);

    // Smooth step 3t²−2t³ between (t0,v0) and (t1,v1): flat tangents at both ends.
    static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    static Curve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    // A curve through the given points with flat tangents at every key.
    static Curve Flat(std::initializer_list<std::pair<float, float>> points);

    // Value at time t; an empty curve gives 0, a single key its value.
    float Evaluate(float t) const;

    const std::vector<Key>& keys() const { return m_keys; }
    void SetKeys(std::vector<Key> keys);
    void AddKey(Key key);
    bool operator==(const Curve&) const = default;

private:
    std::vector<Key> m_keys;  // sorted by time
};

}  // namespace vistel
