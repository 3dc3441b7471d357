/*
 * Finds the root canvases whose layout inputs differ from the last pass and lays those out again.
 * RunChangedLayout compares version counters and screen values with the stored LayoutState; a
 * difference there sends every root canvas through LayOut, otherwise just those with a component
 * whose DigestOf value has changed. LayOut fits the canvas, re-applies its rectangles and lets
 * RebuildRoots call Rebuild on the layout roots, which runs Calculate and Control for one axis and
 * then the other. The state is one static object, recorded after the layouts so that their own
 * writes do not count as changes.
 */
#include "platform/ui/layout_rebuilder.h"

#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

namespace {

// The enabled components of an object with a layout role, in component order.
struct LayoutParts {
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> controllers;
    // Parallel to controllers: selfControl[i] belongs to controllers[i], so the two lists must
    // grow together.
    std::vector<bool> selfControl;
    // Lets Calculate go on into the children of a group even when the object has no layout
    // element.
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

// Tells what RebuildRoots needs without building the lists of PartsOf. isGroup is written in every
// case, also when the result is false.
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

// Works bottom up, so that an element which sums up its children reads sizes already worked out
// for this axis. The walk ends at an object with neither a layout element nor a group, and what
// lies below it is not measured from here.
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

// Works top down, the reverse of Calculate: a child can only divide up its own size once its
// parent has set it. An object without an enabled controller ends the walk; RebuildRoots looks
// further down and starts controllers below it as roots of their own.
void Control(Object* o, bool horizontal) {
    if (!o->activeInHierarchy() || !RectOf(o)) return;
    LayoutParts parts = PartsOf(o);
    if (parts.controllers.empty()) return;
    auto run = [&](ILayoutController* c) {
        if (horizontal) c->SetLayoutHorizontal();
        else c->SetLayoutVertical();
    };
    // Self-controllers go first so that a group on the same object places its children within the
    // size just set, not the previous one.
    for (size_t i = 0; i < parts.controllers.size(); ++i)
        if (parts.selfControl[i]) run(parts.controllers[i]);
    for (size_t i = 0; i < parts.controllers.size(); ++i)
        if (!parts.selfControl[i]) run(parts.controllers[i]);
    for (size_t i = 0; i < o->children().size(); ++i) Control(o->children()[i].get(), horizontal);
}

// The horizontal axis must be finished before vertical inputs are taken, because a height can
// depend on a width: wrapped text in a narrower rectangle needs more lines.
void Rebuild(Object* o) {
    Calculate(o, true);
    Control(o, true);
    Calculate(o, false);
    Control(o, false);
}

// parentIsGroup speaks of the direct parent alone. Under a group, an object's controllers are
// already run by the Control walk that began higher up, so it is not started again. With a group
// A, a plain child B and a fitter C below B, A is a root, Control stops at B, and C becomes a root
// because B is no group.
void RebuildRoots(Object* o, bool parentIsGroup) {
    if (!o->activeInHierarchy()) return;
    bool isGroup = false;
    if (HasController(o, &isGroup) && !parentIsGroup && RectOf(o)) Rebuild(o);
    // The descent goes on whether or not this object was rebuilt, parents before children, so a
    // lower root starts from the sizes set above it.
    for (size_t i = 0; i < o->children().size(); ++i) RebuildRoots(o->children()[i].get(), isGroup);
}

// A digest of a component's declared fields as they read now: plain values by their
// bytes, texts by their characters, references and assets by their target.
class FieldDigest final : public FieldVisitor {
public:
    uint64_t value = 1469598103934665603ull;

    void Field(std::string_view, bool& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, int32_t& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, uint32_t& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, int64_t& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, float& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, double& v) override { Bytes(&v, sizeof v); }
    // The length goes in beside the hash, so two texts of different lengths differ in at least one
    // mixed value.
    void Field(std::string_view, std::string& v) override {
        Mix(std::hash<std::string_view>{}(v));
        Mix(v.size());
    }
    void Field(std::string_view, Vec2& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, Vec3& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, Vec4& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, Quat& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, Color& v) override { Bytes(&v, sizeof v); }
    void Field(std::string_view, Curve& v) override { Mix(v.keys().size()); }
    void Field(std::string_view, RefAccess& v) override { Mix(reinterpret_cast<uintptr_t>(v.Get())); }
    void Field(std::string_view, AssetAccess& v) override { Mix(reinterpret_cast<uintptr_t>(v.Get().get())); }
    // The size is mixed before the elements, and each element comes back through the Field
    // overloads into this same digest. Reordering a list therefore changes the result as well.
    void Field(std::string_view n, ListAccess& v) override {
        Mix(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) v.VisitElement(i, *this, n);
    }
    void Field(std::string_view, StructAccess& v) override { v.Visit(*this); }
    void Field(std::string_view n, OptionalAccess& v) override {
        // Mixing the flag tells an absent value from one that is present but zero.
        Mix(v.HasValue());
        if (v.HasValue()) v.VisitValue(*this, n);
    }

    // Depends on order, because the running value is shifted into each step: mixing the same
    // numbers in another sequence generally gives another digest. Calls for one kind must
    // therefore keep a fixed order.
    void Mix(uint64_t x) {
        value ^= x + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
    }

private:
    // Takes the bytes in chunks of eight and mixes each. A 12-byte value gives two steps, one of
    // eight bytes and one of four; clearing x first leaves the unused bytes of the short chunk at
    // zero, so equal input gives equal digests.
    void Bytes(const void* p, size_t n) {
        uint64_t x = 0;
        for (size_t done = 0; done < n; done += sizeof x) {
            x = 0;
            std::memcpy(&x, static_cast<const char*>(p) + done, std::min(sizeof x, n - done));
            Mix(x);
        }
    }
};

// Converts each value to an integer, which would cut off fractions: 1.25 and 1.5 would both become
// 1. Floats must go through Bits first.
template <class... T>
void MixAll(FieldDigest& d, const T&... values) {
    (d.Mix(uint64_t(values)), ...);
}
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Puts x in the upper 32 bits and y in the lower, so swapping two different coordinates changes
// the number.
uint64_t Bits(Vec2 v) { return Bits(v.x) << 32 | Bits(v.y); }

// The UI classes whose size inputs are read directly (this runs for every layout component
// on screen in every frame); others go through their declared fields.
enum class InputKind : uint8_t { Declared, Text, Image, LayoutElement, Fitter, Group, Canvas, Scaler };

InputKind KindOf(Component* c) {
    if (ComponentIs<Text>(c)) return InputKind::Text;
    if (ComponentIs<Image>(c)) return InputKind::Image;
    if (ComponentIs<LayoutElement>(c)) return InputKind::LayoutElement;
    if (ComponentIs<ContentSizeFitter>(c)) return InputKind::Fitter;
    // Both groups share one kind because DigestOf reads them through their common base,
    // HorizontalOrVerticalLayoutGroup.
    if (ComponentIs<HorizontalLayoutGroup>(c) || ComponentIs<VerticalLayoutGroup>(c)) return InputKind::Group;
    if (ComponentIs<Canvas>(c)) return InputKind::Canvas;
    if (ComponentIs<CanvasScaler>(c)) return InputKind::Scaler;
    return InputKind::Declared;
}

// kind must be what KindOf gave for this same component, since the casts below are unchecked. A
// field that affects layout in one of the directly read classes has to be added to its case here,
// or assigning it will not trigger a new layout by itself.
uint64_t DigestOf(Component* c, InputKind kind) {
    FieldDigest d;
    // Comes first for every kind, so a component switched on or off reads differently even with
    // the same fields.
    d.Mix(c->enabled());
    switch (kind) {
        case InputKind::Text: {
            auto* t = static_cast<Text*>(c);
            d.Mix(std::hash<std::string_view>{}(t->text));
            d.Mix(std::hash<std::string_view>{}(t->font));
            MixAll(d, t->fontSize, int(t->fontStyle), Bits(t->lineSpacing), t->supportRichText, int(t->alignment),
                   int(t->horizontalOverflow), int(t->verticalOverflow));
            break;
        }
        case InputKind::Image: {
            auto* i = static_cast<Image*>(c);
            MixAll(d, reinterpret_cast<uintptr_t>(i->sprite.get()), int(i->type), i->preserveAspect);
            // The size and density are read besides the pointer, so a change inside the same
            // sprite object is noticed too.
            if (i->sprite) MixAll(d, Bits(Vec2(i->sprite->w, i->sprite->h)), Bits(i->sprite->pixelsPerUnit));
            break;
        }
        case InputKind::LayoutElement: {
            auto* e = static_cast<LayoutElement*>(c);
            MixAll(d, e->ignoreLayout, Bits(e->minWidth()), Bits(e->minHeight()), Bits(e->preferredWidth()),
                   Bits(e->preferredHeight()), Bits(e->flexibleWidth()), Bits(e->flexibleHeight()), e->layoutPriority());
            break;
        }
        case InputKind::Fitter: {
            auto* f = static_cast<ContentSizeFitter*>(c);
            MixAll(d, int(f->horizontalFit), int(f->verticalFit));
            break;
        }
        case InputKind::Group: {
            auto* g = static_cast<HorizontalOrVerticalLayoutGroup*>(c);
            MixAll(d, g->padding.left, g->padding.right, g->padding.top, g->padding.bottom, int(g->childAlignment),
                   Bits(g->spacing), g->childForceExpandWidth, g->childForceExpandHeight, g->childControlWidth,
                   g->childControlHeight, g->childScaleWidth, g->childScaleHeight, g->reverseArrangement);
            break;
        }
        case InputKind::Canvas: {
            auto* cv = static_cast<Canvas*>(c);
            MixAll(d, int(cv->renderMode), Bits(cv->scaleFactor), Bits(cv->referencePixelsPerUnit), cv->overrideSorting);
            break;
        }
        case InputKind::Scaler: {
            auto* sc = static_cast<CanvasScaler*>(c);
            MixAll(d, int(sc->uiScaleMode), Bits(sc->scaleFactor), Bits(sc->referencePixelsPerUnit),
                   Bits(sc->referenceResolution), int(sc->screenMatchMode), Bits(sc->matchWidthOrHeight),
                   Bits(sc->fallbackScreenDPI), Bits(sc->defaultSpriteDPI));
            break;
        }
        // The visitor gets the fields by writable reference, but FieldDigest only reads them.
        case InputKind::Declared: c->Fields(d); break;
    }
    return d.value;
}

// One component whose fields a canvas's layout reads. A plain pointer: any destruction
// changes Object::StructureVersion, after which the lists are made anew before use.
struct LayoutInput {
    Component* component;
    InputKind kind;
    uint64_t digest;
};

// A root canvas as the last pass left it.
struct LaidOutCanvas {
    Canvas* canvas;
    std::vector<LayoutInput> inputs;
};

struct LayoutState {
    // False until the first changed-only pass and again after RunLayoutPass; while false, the
    // other members are not relied on.
    bool valid = false;
    uint64_t structure = 0, placement = 0, measurer = 0;
    int width = 0, height = 0;
    float dpi = 0;
    std::vector<LaidOutCanvas> canvases;
};

LayoutState& State() {
    static LayoutState s;
    return s;
}

// The root canvases active now, in hierarchy order.
std::vector<Ref<Canvas>> RootCanvases() {
    std::vector<Ref<Canvas>> roots;
    // The list is complete before any canvas is laid out, so the walk over all objects does not
    // run while layout code does. Callers skip a Ref that reads null.
    ForEachObject([&](Object& o) {
        if (!o.activeInHierarchy()) return;
        if (auto c = FindOn<Canvas>(&o); c && c->isRootCanvas()) roots.emplace_back(c);
    });
    return roots;
}

// Visits the whole active tree, also below objects without layout parts, where Calculate and
// Control would stop. Disabled components are kept in the list, since their digest includes the
// enabled flag.
void CollectInputs(Object* o, std::vector<LayoutInput>& out) {
    if (!o->activeInHierarchy()) return;
    const auto& comps = o->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        const UiRoles& r = RolesOf(c);
        const InputKind kind = KindOf(c);
        if (r.element || r.controller || kind == InputKind::Canvas || kind == InputKind::Scaler)
            out.push_back({c, kind, DigestOf(c, kind)});
    }
    for (auto& ch : o->children()) CollectInputs(ch.get(), out);
}

// The order matters: the canvas gets its size first, the rectangles below follow from it, and the
// controllers then read those rectangles.
void LayOut(Canvas* c) {
    c->FitToScreen();
    if (RectTransform* rt = c->rectTransform()) rt->ForceUpdateRectTransforms();
    RebuildRoots(c->gameObject(), false);
}

}  // namespace

// Leaves the recorded state alone. Rectangles it changes through RectTransform raise the placement
// version, so the next changed-only pass lays out everything.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect || !rect->gameObject()) return;
    Rebuild(rect->gameObject());
}

void LayoutRebuilder::RunLayoutPass() {
    for (auto& r : RootCanvases())
        if (Canvas* c = r.get()) LayOut(c);
    // What the next changed-only pass compares with is taken afresh then.
    State().valid = false;
}

void LayoutRebuilder::RunChangedLayout() {
    LayoutState& s = State();
    // These tests cost a few comparisons and come before any digest. The structure test also
    // protects the stored component pointers: they are followed only while the version is the one
    // they were collected under.
    const bool everything = !s.valid || s.structure != Object::StructureVersion() || s.placement != s_placementVersion ||
                            s.measurer != Text::MeasurerVersion() || s.width != Screen::width() ||
                            s.height != Screen::height() || s.dpi != Screen::dpi();
    if (everything) {
        s.canvases.clear();
        for (auto& r : RootCanvases()) {
            Canvas* c = r.get();
            if (!c) continue;
            LayOut(c);
            LaidOutCanvas laid{c, {}};
            // Digests are taken after LayOut, so a field that the layout itself writes is stored
            // with its final value and does not look changed in the next frame.
            CollectInputs(c->gameObject(), laid.inputs);
            s.canvases.push_back(std::move(laid));
        }
    } else {
        for (LaidOutCanvas& laid : s.canvases) {
            bool changed = false;
            for (const LayoutInput& in : laid.inputs)
                if (DigestOf(in.component, in.kind) != in.digest) {
                    changed = true;
                    break;
                }
            if (!changed) continue;
            LayOut(laid.canvas);
            // All digests are renewed, not just the one that differed, because the search stopped
            // at the first difference and later inputs may have changed too.
            for (LayoutInput& in : laid.inputs) in.digest = DigestOf(in.component, in.kind);
        }
    }
    // Layout moves and sizes rectangles itself: what it changed is taken as the new state.
    s.valid = true;
    s.structure = Object::StructureVersion();
    // Must be read after the layouts: LayOut raises this counter itself through
    // ForceUpdateRectTransforms. A value saved beforehand would never match, and every frame would
    // lay out everything.
    s.placement = s_placementVersion;
    s.measurer = Text::MeasurerVersion();
    s.width = Screen::width();
    s.height = Screen::height();
    s.dpi = Screen::dpi();
}

}  // namespace vistel
