/*
 * Finds which UI interfaces a component implements, paying for dynamic_cast only when a dynamic
 * type is first seen. Lookup keeps one record per type, with a small direct-mapped table in front
 * of the full list. RolesOf then turns the stored offsets into pointers for the given component.
 */
#include "platform/ui/ui_roles.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/layout_element.h"

namespace vistel {

namespace {

// Where each interface sits inside one dynamic type: fixed for the type, so the
// interface pointer of any component of that type is its address plus the offset.
constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
struct TypeRoles {
    const std::type_info* type = nullptr;
    std::ptrdiff_t graphic = kNone, element = kNone, controller = kNone;
    bool selfController = false, group = false;
};

template <class I>
std::ptrdiff_t OffsetOf(Component* c) {
    I* i = dynamic_cast<I*>(c);
    // Zero is a real offset, for an interface at the very start of the component, so absence needs
    // kNone.
    return i ? reinterpret_cast<const char*>(i) - reinterpret_cast<const char*>(c) : kNone;
}

const TypeRoles& Lookup(const Component* c) {
    static std::vector<TypeRoles> known;
    static TypeRoles recent[64];
    const std::type_info* type = &typeid(*c);
    // The low four bits are dropped because aligned addresses tend to share them: 0x1230 becomes
    // 0x123, which is slot 35.
    TypeRoles& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (slot.type == type) return slot;
    for (const TypeRoles& t : known)
        if (t.type == type) return slot = t;
    auto* mc = const_cast<Component*>(c);
    TypeRoles t;
    t.type = type;
    t.graphic = OffsetOf<Graphic>(mc);
    t.element = OffsetOf<ILayoutElement>(mc);
    t.controller = OffsetOf<ILayoutController>(mc);
    t.selfController = dynamic_cast<ILayoutSelfController*>(mc) != nullptr;
    t.group = dynamic_cast<ILayoutGroup*>(mc) != nullptr;
    known.push_back(t);
    // The reference is to a slot that a later Lookup may overwrite, so a caller must copy what it
    // needs first.
    return slot = t;
}

template <class I>
I* At(const Component* c, std::ptrdiff_t offset) {
    if (offset == kNone) return nullptr;
    return reinterpret_cast<I*>(const_cast<char*>(reinterpret_cast<const char*>(c)) + offset);
}

}  // namespace

UiRoles RolesOf(const Component* c) {
    if (!c) return {};
    const TypeRoles& t = Lookup(c);
    UiRoles r;
    r.graphic = At<Graphic>(c, t.graphic);
    r.element = At<ILayoutElement>(c, t.element);
    r.controller = At<ILayoutController>(c, t.controller);
    r.selfController = t.selfController;
    r.group = t.group;
    return r;
}

}  // namespace vistel
