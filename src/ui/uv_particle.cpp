/*
 * Plays a texture sheet by moving the texture offset one cell at a time. Awake finds the material,
 * Start derives cell size, count and delay from the sheet's layout, and Update shows the cell in
 * m_frame and then advances it. Changes to the layout or duration after Start do not reach the
 * derived values.
 */
#include "ui/uv_particle.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace vistel {

void UVparticle::Fields(FieldVisitor& v) {
    v("m_renderer", m_renderer);
    v("m_channel", m_channel);
    v("m_duration", m_duration);
    v("m_countW", m_countW);
    v("m_countH", m_countH);
    v("animate", animate);
    v("loop", loop);
}

void UVparticle::Awake() {
    if (!m_renderer) m_renderer = GetComponent<Renderer>();
    if (m_renderer) m_material = m_renderer->materialShared();
}

void UVparticle::Start() {
    // A sheet needs at least one cell each way.
    m_countW = std::max(m_countW, 1);
    m_countH = std::max(m_countH, 1);
    m_sideStep = {1.0f / float(m_countW), 1.0f / float(m_countH)};
    m_frameCount = m_countW * m_countH;
    // One second over 4 × 4 cells gives 0.0625 s a cell.
    m_frameDelay = m_duration / float(m_frameCount);
    m_frame = Random::Range(0, m_frameCount);
}

void UVparticle::Update() {
    // The count is 0 until Start has run.
    if (!animate || m_frameCount == 0) return;
    const double now = Time::time();
    // At most one cell is shown per frame, so cells are delayed and not skipped when frames are
    // slow.
    if (now - m_lastFrame <= double(m_frameDelay)) return;
    m_lastFrame = now;
    // In a 4 × 4 sheet, frame 6 is column 2 of row 1, which gives (0.5, 0.75).
    const Vec2 offset{m_sideStep.x * float(m_frame % m_countW), 1 - m_sideStep.y * float(m_frame / m_countW)};
    if (m_material)
        for (const std::string& channel : m_channel) m_material->SetTextureOffset(channel, offset);
    if (++m_frame < m_frameCount) return;
    // Reset in both cases, so a later Animate begins at the first cell.
    m_frame = 0;
    if (!loop) {
        Log::Info("{0} ended animation", name());
        animate = false;
    }
}

bool UVparticle::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "Animate") Animate();
    else if (name == "StopAnimation") StopAnimation();
    else return false;
    return true;
}

}  // namespace vistel
