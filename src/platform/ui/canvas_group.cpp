/*
 * Folds the CanvasGroups between an object and its root into one alpha and two flags. The three
 * static queries share WalkChain, which lets its callback end the walk early. Nothing is cached,
 * so a field changed by SetAlpha or by hand counts from the next query on.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

void CanvasGroup::Fields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

bool CanvasGroup::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetAlpha") alpha = float(ArgNumber(arg, alpha));
    else if (name == "SetInteractable") interactable = ArgBool(arg, interactable);
    else if (name == "SetBlocksRaycasts") blocksRaycasts = ArgBool(arg, blocksRaycasts);
    else return false;
    return true;
}

namespace {
// Calls fn(group) along the chain; fn returns false to stop early.
template <class F>
void WalkChain(const Object* o, F&& fn) {
    for (; o; o = o->parent()) {
        // The stop waits until the whole object has been visited, so the other enabled groups
        // beside one with ignoreParentGroups still count.
        bool stop = false;
        for (auto& c : o->components()) {
            CanvasGroup* g = ComponentIs<CanvasGroup>(c.get());
            if (!g || !g->enabled()) continue;
            if (!fn(*g)) return;
            stop |= g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::GroupAlpha(const Object* o) {
    float a = 1;
    WalkChain(o, [&](const CanvasGroup& g) {
        // Nested groups multiply: alphas 0.5 and 0.5 give 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::IsInteractable(const Object* o) {
    bool ok = true;
    // The assigned value is also the return value, so the walk ends at the first group that
    // refuses.
    WalkChain(o, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const Object* o) {
    bool ok = true;
    WalkChain(o, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace vistel
