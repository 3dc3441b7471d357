#include "platform/ui/layout_rebuilder.h"

#include <vector>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

namespace {

template <class I>
std::vector<I*> Enabled(Object* o) {
    std::vector<I*> out;
    for (auto& c : o->components())
        if (auto i = dynamic_cast<I*>(c.get()); i && c->enabled() && c->IsBehaviour()) out.push_back(i);
    return out;
}

RectTransform* RectOf(Object* o) { return dynamic_cast<RectTransform*>(&o->transform()); }

void Calculate(Object* o, bool horizontal) {
    if (!o->activeInHierarchy() || !RectOf(o)) return;
    auto elements = Enabled<ILayoutElement>(o);
    if (elements.empty() && Enabled<ILayoutGroup>(o).empty()) return;
    std::vector<Ref<Object>> kids;
    for (auto& ch : o->children()) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) Calculate(k.get(), horizontal);
    for (ILayoutElement* e : elements) {
        if (horizontal) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

void Control(Object* o, bool horizontal) {
    if (!o->activeInHierarchy() || !RectOf(o)) return;
    auto controllers = Enabled<ILayoutController>(o);
    if (controllers.empty()) return;
    auto run = [&](ILayoutController* c) {
        if (horizontal) c->SetLayoutHorizontal();
        else c->SetLayoutVertical();
    };
    for (ILayoutController* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) run(c);
    for (ILayoutController* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) run(c);
    std::vector<Ref<Object>> kids;
    for (auto& ch : o->children()) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) Control(k.get(), horizontal);
}

void Rebuild(Object* o) {
    Calculate(o, true);
    Control(o, true);
    Calculate(o, false);
    Control(o, false);
}

void RebuildRoots(Object* o, bool parentIsGroup) {
    if (!o->activeInHierarchy()) return;
    if (!parentIsGroup && RectOf(o) && !Enabled<ILayoutController>(o).empty()) Rebuild(o);
    const bool isGroup = !Enabled<ILayoutGroup>(o).empty();
    std::vector<Ref<Object>> kids;
    for (auto& ch : o->children()) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) RebuildRoots(k.get(), isGroup);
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
        if (auto c = o.GetComponent<Canvas>(); c && c->isRootCanvas()) roots.emplace_back(c);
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
