#pragma once
// Asset types that a scene document may define itself (its "assets" section), by
// name: a factory and the type's declared fields. Registered by explicit calls, like
// components (component_registry.h). Main thread only.
//
//     AssetTypeRegistry::Register<Material>("Material");

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/fields.h"

namespace vistel {

class AssetTypeRegistry {
public:
    struct Entry {
        std::string name;
        const std::type_info* type = nullptr;
        std::function<std::shared_ptr<Asset>()> make;
        std::function<void(Asset&, FieldVisitor&)> fields;
        // Run once the fields are read, for types with `std::string Finish()`: completes
        // the asset and names what is wrong with it (empty: nothing), which fails the document.
        std::function<std::string(Asset&)> finish;
    };

    template <class T>
        requires(std::is_base_of_v<Asset, T> && HasFields<T>)
    static void Register(std::string_view name) {
        Entry e{std::string(name), &typeid(T), [] { return std::make_shared<T>(); },
                [](Asset& a, FieldVisitor& v) { static_cast<T&>(a).Fields(v); }, nullptr};
        if constexpr (requires(T& t) { { t.Finish() } -> std::convertible_to<std::string>; })
            e.finish = [](Asset& a) { return std::string(static_cast<T&>(a).Finish()); };
        Add(std::move(e));
    }
    static void Add(Entry entry);
    static const Entry* Find(std::string_view name);
    // The entry of an asset's exact type, or none.
    static const Entry* Find(const std::type_info& type);
    static void ResetStatics();

private:
    static std::vector<Entry> s_entries;
};

}  // namespace vistel
