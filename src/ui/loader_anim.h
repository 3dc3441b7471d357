#pragma once
// A loading animation of many items: when it first runs it lays `count` copies of
// `itemTemplate` under its own rectangle, alternately coloured `colorB` (even) and
// `colorA` (odd), each with an offset i ÷ count along the animation. Each frame every
// offset advances by frame time ÷ `duration`; an item that passes the end starts
// again from the fractional part and moves behind the others (first among its
// siblings). Each item's state machine gets its offset as the float "offset", which
// its tracks turn into the item's motion. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Animator;
class Object;

class LoaderAnim : public Component {
    VISTEL_COMPONENT(LoaderAnim)
public:
    Ref<Object> itemTemplate;
    std::vector<Ref<Animator>> animators;
    std::vector<float> offsets;
    int32_t count = 100;
    float duration = 10;
    Color colorA = Color::White();
    Color colorB = Color::Black();

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<Ref<Object>> m_items;  // parallel to animators and offsets
};

}  // namespace vistel
