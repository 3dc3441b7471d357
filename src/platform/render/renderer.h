#pragma once
// Renderers: what draws an object, with its materials and its box in world space.
// A renderer's enabled flag (Component::enabled) hides it without switching its
// object off.
//
// Materials: `sharedMaterials` may be used by many renderers; changing one changes
// all of them. material() / materials() give this renderer its own copies instead:
// the first call copies the shared material of that slot (named "<name> (Instance)"),
// puts the copy in the slot and returns it; later calls return the same copy until
// the slot is given another material. Main thread only.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"

namespace vistel {

class Camera;

class Renderer : public Component {
public:
    void Fields(FieldVisitor& v) override;

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    // Higher orders draw later among blended renderers.
    int32_t sortingOrder = 0;

    // The first slot's material, or none.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of the first slot's material; none when it has no material.
    Material* material();
    std::shared_ptr<Material> materialShared();
    // Own copies of every slot.
    std::vector<Material*> materials();
    // Whether slot i holds this renderer's own copy.
    bool HasOwnMaterial(size_t slot = 0) const;

    // The box around what this renderer draws, in world space.
    virtual Bounds bounds() const = 0;

    // Raised by a drawing frame just before `camera` draws this renderer, once for each
    // camera that draws it; what a handler changes shows in that draw. Headless runs
    // draw nothing and never raise it.
    Event<Camera&> willRender;

    // Renderers that are enabled on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& enabledRenderers();
    static void ResetStatics();

protected:
    // Keep the list of enabled renderers; subclasses that override them call these.
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> OwnSlot(size_t slot);
    std::vector<std::shared_ptr<Material>> m_own;  // the copies made for each slot
};

}  // namespace vistel
