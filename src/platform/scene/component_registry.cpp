/*
 * Maps type names to factories in one list, where a name appears at most once. Transform needs no
 * entry: the lookups treat it as a special case, so it stays known after ResetStatics.
 */
#include "platform/scene/component_registry.h"

#include <algorithm>

#include "platform/core/transform.h"

namespace vistel {

std::vector<ComponentRegistry::Entry> ComponentRegistry::s_entries;

void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
    for (auto& e : s_entries)
        if (e.name == typeName) {
            e.factory = std::move(factory);
            return;
        }
    s_entries.push_back({std::string(typeName), std::move(factory)});
}

bool ComponentRegistry::Contains(std::string_view typeName) {
    if (typeName == Transform::kTypeName) return true;
    return std::any_of(s_entries.begin(), s_entries.end(), [&](auto& e) { return e.name == typeName; });
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    // The list comes first, so a factory registered for Transform wins over the built-in one. An
    // entry with an empty factory gives null, as an unknown name does.
    for (auto& e : s_entries)
        if (e.name == typeName) return e.factory ? e.factory() : nullptr;
    if (typeName == Transform::kTypeName) return std::make_unique<Transform>();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (auto& e : s_entries) out.push_back(e.name);
    // Added only when not registered, so the name is not listed twice.
    if (std::none_of(s_entries.begin(), s_entries.end(), [](auto& e) { return e.name == Transform::kTypeName; }))
        out.emplace_back(Transform::kTypeName);
    std::sort(out.begin(), out.end());
    return out;
}

void ComponentRegistry::ResetStatics() { s_entries.clear(); }

}  // namespace vistel
