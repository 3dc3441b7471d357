#pragma once
// Objects for one of the two views: those of `visibleInAR` are on exactly while the
// AR camera rig is in use, those of `hiddenInAR` exactly while the 3D rig is. Only
// objects in the other state are switched. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;

class HideInAR : public Component {
    VISTEL_COMPONENT(HideInAR)
public:
    std::vector<Ref<Object>> visibleInAR;
    std::vector<Ref<Object>> hiddenInAR;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

}  // namespace vistel
