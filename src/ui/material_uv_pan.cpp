/*
 * Slides a texture by adding speed × frame time to m_offset and writing the sum to the material.
 * Awake finds the renderer and its material, Start may replace the speed with a random one, and
 * Update does the moving.
 */
#include "ui/material_uv_pan.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace vistel {

void MaterialUVPan::Fields(FieldVisitor& v) {
    v("m_renderer", m_renderer);
    v("m_offset", m_offset);
    v("m_offsetSpeed", m_offsetSpeed);
    v("randomSpeed", randomSpeed);
    v("randomInvert", randomInvert);
    v("speedMin", speedMin);
    v("speedMax", speedMax);
}

void MaterialUVPan::Awake() {
    if (!m_renderer) m_renderer = GetComponent<Renderer>();
    if (m_renderer) m_mat = m_renderer->materialShared();
}

void MaterialUVPan::Start() {
    if (!randomSpeed) return;
    // One draw serves both axes: from (0, 1) to (2, 3), a draw of 0.5 gives (1, 2).
    m_offsetSpeed = speedMin + (speedMax - speedMin) * Random::value();
    if (randomInvert && Random::value() < 0.5f) m_offsetSpeed = -m_offsetSpeed;
}

void MaterialUVPan::Update() {
    m_offset += m_offsetSpeed * Time::deltaTime();
    if (m_mat) m_mat->SetTextureOffset("_MainTex", m_offset);
}

}  // namespace vistel
