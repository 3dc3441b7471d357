/*
 * Keeps asset types in one list, searched from the front by name or exact type. Find returns a
 * pointer into that list, so it must not be kept across an Add or ResetStatics.
 */
#include "platform/scene/asset_type_registry.h"

namespace vistel {

std::vector<AssetTypeRegistry::Entry> AssetTypeRegistry::s_entries;

void AssetTypeRegistry::Add(Entry entry) {
    for (auto& e : s_entries)
        if (e.name == entry.name) {
            // Replaced in place, so a name has at most one entry.
            e = std::move(entry);
            return;
        }
    s_entries.push_back(std::move(entry));
}

const AssetTypeRegistry::Entry* AssetTypeRegistry::Find(std::string_view name) {
    for (auto& e : s_entries)
        if (e.name == name) return &e;
    return nullptr;
}

const AssetTypeRegistry::Entry* AssetTypeRegistry::Find(const std::type_info& type) {
    for (auto& e : s_entries)
        if (*e.type == type) return &e;
    return nullptr;
}

void AssetTypeRegistry::ResetStatics() { s_entries.clear(); }

}  // namespace vistel
