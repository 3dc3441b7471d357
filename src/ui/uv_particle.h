#pragma once
// A flip-book on a texture sheet of m_countW × m_countH cells (read row by row from
// the top): the cells follow each other every m_duration ÷ cell count seconds of game
// time, starting at a random cell, by moving the texture offset of every channel of
// its renderer's own material. After the last cell it starts over, or, without loop,
// stops there and logs that it ended. Animate and StopAnimation switch it on and off.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Material;
class Renderer;

class UVparticle : public Component {
    VISTEL_COMPONENT(UVparticle)
public:
    Ref<Renderer> m_renderer;  // its own when not set
    std::shared_ptr<Material> m_material;  // the renderer's own copy, taken when created
    std::vector<std::string> m_channel{"_MainTex", "_BumpMap"};
    float m_duration = 1;
    int32_t m_countW = 4;
    int32_t m_countH = 4;
    int32_t m_frame = 0;
    int32_t m_frameCount = 0;
    double m_lastFrame = 0;
    float m_frameDelay = 0;
    Vec2 m_sideStep{0, 0};
    bool animate = true;
    bool loop = true;

    void Fields(FieldVisitor& v) override;

    void Animate() { animate = true; }
    void StopAnimation() { animate = false; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // "Animate", "StopAnimation": stored calls of buttons and timelines.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
