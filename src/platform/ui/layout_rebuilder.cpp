#include "platform/ui/layout_rebuilder.h"

#include <vector>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

namespace {

// The enabled components of an object with a layout role, in component order.
struct LayoutParts {
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> controllers;
    std::vector<bool> selfControl;
    bool hasGroup = false;
};

LayoutParts PartsOf(Object* o) {
    LayoutParts p;
    const auto& comps = o->components();
    for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the transform
        const Component* c = comps[i].get();
        const UiRoles& r = RolesOf(c);
        if ((!r.element && !r.controller) || !c->enabled()) continue;
        if (r.element) p.elements.push_back(r.element);
        if (r.controller) {
            p.controllers.push_back(r.controller);
            p.selfControl.push_back(r.selfController);
        }
        p.hasGroup |= r.group;
    }
    return p;
}

bool HasController(Object* o, bool* isGroup) {
    bool any = false;
    *isGroup = false;
    const auto& comps = o->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        const UiRoles& r = RolesOf(c);
        if (!r.controller || !c->enabled()) continue;
        any = true;
        *isGroup |= r.group;
    }
    return any;
}

RectTransform* RectOf(Object* o) { return RectTransform::Of(&o->transform()); }

void Calculate(Object* o, bool horizontal) {
    if (!o->activeInHierarchy() || !RectOf(o)) return;
    LayoutParts parts = PartsOf(o);
    const auto& elements = parts.elements;
    if (elements.empty() && !parts.hasGroup) return;
    // Layout code does not add or remove objects; index so that it would stay safe if it did.
    for (size_t i = 0; i < o->children().size(); ++i) Calculate(o->children()[i].get(), horizontal);
    for (ILayoutElement* e : elements) {
        if (horizontal) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

void Control(Object* o, bool horizontal) {
    if (!o->activeInHierarchy() || !RectOf(o)) return;
    LayoutParts parts = PartsOf(o);
    if (parts.controllers.empty()) return;
    auto run = [&](ILayoutController* c) {
        if (horizontal) c->SetLayoutHorizontal();
        else c->SetLayoutVertical();
    };
    for (size_t i = 0; i < parts.controllers.size(); ++i)
        if (parts.selfControl[i]) run(parts.controllers[i]);
    for (size_t i = 0; i < parts.controllers.size(); ++i)
        if (!parts.selfControl[i]) run(parts.controllers[i]);
    for (size_t i = 0; i < o->children().size(); ++i) Control(o->children()[i].get(), horizontal);
}

void Rebuild(Object* o) {
    Calculate(o, true);
    Control(o, true);
    Calculate(o, false);
    Control(o, false);
}

void RebuildRoots(Object* o, bool parentIsGroup) {
    if (!o->activeInHierarchy()) return;
    bool isGroup = false;
    if (HasController(o, &isGroup) && !parentIsGroup && RectOf(o)) Rebuild(o);
    for (size_t i = 0; i < o->children().size(); ++i) RebuildRoots(o->children()[i].get(), isGroup);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect || !rect->gameObject()) return;
    Rebuild(rect->gameObject());
}

void LayoutRebuilder::RunLayoutPass() {
    std::vector<Ref<Canvas>> roots;
    ForEachObject([&](Object& o) {
        if (!o.activeInHierarchy()) return;
        if (auto c = FindOn<Canvas>(&o); c && c->isRootCanvas()) roots.emplace_back(c);
    });
    for (auto& r : roots) {
        Canvas* c = r.get();
        if (!c) continue;
        c->FitToScreen();
        if (RectTransform* rt = c->rectTransform()) rt->ForceUpdateRectTransforms();
        RebuildRoots(c->gameObject(), false);
    }
}

}  // namespace vistel
