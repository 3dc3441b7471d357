#pragma once
// A texture that slides across its surface (water, light beams): each frame the main
// texture's offset of its renderer's own material moves by m_offsetSpeed × frame time.
// With randomSpeed the speed is drawn between speedMin and speedMax when it first runs
// and, with randomInvert, reversed half the time. Main thread only.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Material;
class Renderer;

class MaterialUVPan : public Component {
    VISTEL_COMPONENT(MaterialUVPan)
public:
    Ref<Renderer> m_renderer;  // its own when not set
    std::shared_ptr<Material> m_mat;  // the renderer's own copy, taken when created
    Vec2 m_offset{0, 0};
    Vec2 m_offsetSpeed{0, 1};
    bool randomSpeed = false;
    bool randomInvert = true;
    Vec2 speedMin{0, 1};
    Vec2 speedMax{0, 1};

    void Fields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace vistel
