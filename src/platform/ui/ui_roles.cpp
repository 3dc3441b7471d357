#include "platform/ui/ui_roles.h"

#include <memory>
#include <unordered_map>

#include "platform/ui/graphic.h"
#include "platform/ui/layout_element.h"

namespace vistel {

namespace {

struct Entry {
    // Keeps the slot's memory from being reused, so its address identifies the component.
    std::weak_ptr<Trackable*> slot;
    const void* slotAddress = nullptr;
    UiRoles roles;
};

std::unordered_map<const Component*, Entry>& Cache() {
    static std::unordered_map<const Component*, Entry> cache;
    return cache;
}
size_t g_pruneAt = 4096;

void Prune() {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        auto s = it->second.slot.lock();
        it = (!s || *s != it->first) ? cache.erase(it) : std::next(it);
    }
    g_pruneAt = std::max<size_t>(4096, cache.size() * 2);
}

}  // namespace

const UiRoles& RolesOf(const Component* c) {
    static const UiRoles none;
    if (!c || !c->Alive()) return none;
    auto& cache = Cache();
    auto it = cache.find(c);
    // The same address may hold a newer component: its liveness slot tells them apart.
    if (it != cache.end() && it->second.slotAddress == c->LivenessSlot().get()) return it->second.roles;
    auto* mc = const_cast<Component*>(c);
    UiRoles r;
    r.graphic = dynamic_cast<Graphic*>(mc);
    r.element = dynamic_cast<ILayoutElement*>(mc);
    r.controller = dynamic_cast<ILayoutController*>(mc);
    r.selfController = dynamic_cast<ILayoutSelfController*>(mc) != nullptr;
    r.group = dynamic_cast<ILayoutGroup*>(mc) != nullptr;
    if (cache.size() >= g_pruneAt) Prune();
    Entry& e = cache[c];
    e.slot = c->LivenessSlot();
    e.slotAddress = c->LivenessSlot().get();
    e.roles = r;
    return e.roles;
}

}  // namespace vistel
