#pragma once
// Component types by name: what a scene document's "type" creates. Every type is
// registered once by an explicit call (RegisterPlatformComponents for the engine's own
// types; the application registers its types the same way at start-up), because a
// self-registering global in a static library is dropped by the linker when nothing
// else refers to its object file. Main thread only.
//
//     ComponentRegistry::Register<CanvasGroupFade>();   // under "CanvasGroupFade"
//     auto c = ComponentRegistry::Create("CanvasGroupFade");
//
// "Transform" is always known. Registering a name again replaces its factory.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace vistel {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static void Register(std::string_view typeName, Factory factory);
    // Under T::kTypeName (VISTEL_COMPONENT).
    template <class T>
    static void Register() {
        Register(T::kTypeName, [] { return std::make_unique<T>(); });
    }
    static bool Contains(std::string_view typeName);
    // A new component of that type, or none for an unknown name.
    static std::unique_ptr<Component> Create(std::string_view typeName);
    // Every known name, sorted.
    static std::vector<std::string> TypeNames();
    static void ResetStatics();

private:
    struct Entry {
        std::string name;
        Factory factory;
    };
    static std::vector<Entry> s_entries;
};

}  // namespace vistel
