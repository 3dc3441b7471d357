#pragma once
// Fast type tests for the UI's per-frame walks, which look at every component of every
// object: the interfaces a component type implements, and where they sit inside it, are
// found once per type (a type test per interface and component is costly) and looked up
// by the type's identity afterwards; the concrete UI classes, which are final, are told
// apart by their type name. Main thread only.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vistel {

class Graphic;
class ILayoutElement;
class ILayoutController;

struct UiRoles {
    Graphic* graphic = nullptr;
    ILayoutElement* element = nullptr;
    ILayoutController* controller = nullptr;
    bool selfController = false;
    bool group = false;
};

// The roles of a component (all empty for none).
UiRoles RolesOf(const Component* c);

// `c` as T when it is exactly that final UI class.
template <class T>
T* ComponentIs(const Component* c) {
    return c && c->TypeName() == T::kTypeName ? static_cast<T*>(const_cast<Component*>(c)) : nullptr;
}

// The first component of exactly that final class on the object.
template <class T>
T* FindOn(const Object* o) {
    if (!o) return nullptr;
    for (auto& c : o->components())
        if (T* t = ComponentIs<T>(c.get())) return t;
    return nullptr;
}

}  // namespace vistel
