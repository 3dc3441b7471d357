#pragma once
// Lights for lit materials: directional (parallel rays along the object's forward
// axis) and point (from the object's position, fading to nothing at `range`).
// A disabled light (Component::enabled false) or one on an inactive object gives no light.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vistel {

class Light final : public Component {
    VISTEL_COMPONENT(Light)
public:
    enum class Type : int32_t { Directional, Point };

    void Fields(FieldVisitor& v) override;

    Type type = Type::Directional;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;  // point lights only

    // Lights that are enabled on active objects, in the order they were enabled.
    static const std::vector<Light*>& enabledLights();
    static void ResetStatics();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Scene-wide light that reaches every lit surface from all sides.
struct RenderSettings {
    static Color ambientLight;  // initially (0.2, 0.2, 0.2)
    static void ResetStatics();
};

}  // namespace vistel
