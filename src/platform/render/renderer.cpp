/*
 * Keeps each renderer's material slots and the global list of enabled renderers. Callers that want
 * a private material go through OwnSlot, which copies the shared one on first use and records the
 * copy in both sharedMaterials and m_own. Comparing the two later tells whether a slot still holds
 * its copy. OnEnable and OnDisable maintain the list as raw pointers that own nothing.
 */
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/fields.h"

namespace vistel {

namespace {
std::vector<Renderer*>& Enabled() {
    static std::vector<Renderer*> list;
    return list;
}
}  // namespace

void Renderer::Fields(FieldVisitor& v) {
    v("materials", sharedMaterials);
    v("sortingOrder", sortingOrder);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials.front() = std::move(m);
}

bool Renderer::HasOwnMaterial(size_t slot) const {
    // sharedMaterials is public and may be changed or resized directly, so m_own can be stale or
    // shorter; only the same pointer in both counts. If slot 0 is given another material, this
    // turns false and OwnSlot copies anew.
    return slot < sharedMaterials.size() && slot < m_own.size() && m_own[slot] && m_own[slot] == sharedMaterials[slot];
}

std::shared_ptr<Material> Renderer::OwnSlot(size_t slot) {
    if (slot >= sharedMaterials.size() || !sharedMaterials[slot]) return nullptr;
    if (HasOwnMaterial(slot)) return m_own[slot];
    if (m_own.size() < sharedMaterials.size()) m_own.resize(sharedMaterials.size());
    auto copy = std::make_shared<Material>(*sharedMaterials[slot]);
    copy->name = sharedMaterials[slot]->name + " (Instance)";
    m_own[slot] = copy;
    sharedMaterials[slot] = copy;
    return copy;
}

Material* Renderer::material() { return OwnSlot(0).get(); }
std::shared_ptr<Material> Renderer::materialShared() { return OwnSlot(0); }

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        if (auto m = OwnSlot(i)) out.push_back(m.get());
    return out;
}

const std::vector<Renderer*>& Renderer::enabledRenderers() { return Enabled(); }
void Renderer::ResetStatics() { Enabled().clear(); }

void Renderer::OnEnable() { Enabled().push_back(this); }
void Renderer::OnDisable() { std::erase(Enabled(), this); }

}  // namespace vistel
