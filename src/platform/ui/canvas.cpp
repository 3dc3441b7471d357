/*
 * Fits root canvases to the screen, converts between world, canvas and screen coordinates, and
 * lists the canvases that form layers of their own. FitToScreen stores the scale in the root's
 * m_appliedScale, and the conversions of every canvas below read it from there, so they are right
 * only after the root has been fitted. Nesting is worked out by walking the parents at each call;
 * nothing about it is cached.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

Canvas::ScreenRayProvider Canvas::s_rayProvider;

void Canvas::Fields(FieldVisitor& v) {
    v("renderMode", renderMode);
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
    v("referencePixelsPerUnit", referencePixelsPerUnit);
    v("scaleFactor", scaleFactor);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    v("receivesPointerEvents", receivesPointerEvents);
}

void Canvas::Awake() {
    // A canvas is a rectangle; give a plain object one, keeping its local placement.
    if (gameObject() && !RectTransform::Of(transform())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { FitToScreen(); }

bool Canvas::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetSortingOrder") {
        sortingOrder = int(ArgInt(arg));
        return true;
    }
    return false;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(transform()); }

// A canvas without an object counts as a root. A disabled canvas above still makes this one
// nested, since enabled() is not looked at.
bool Canvas::isRootCanvas() const {
    Object* o = gameObject();
    if (!o) return true;
    for (Object* p = o->parent(); p; p = p->parent())
        if (FindOn<Canvas>(p)) return false;
    return true;
}

// The walk goes on past the first canvas it meets, so the topmost one remains.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    Object* o = gameObject();
    for (Object* p = o ? o->parent() : nullptr; p; p = p->parent())
        if (auto c = FindOn<Canvas>(p)) root = c;
    return root;
}

// Finds the canvas whose sorting applies here, asking the nearest canvas above in turn. With C
// inside B inside root A and no overrides, C leads to B and then A; if B overrides sorting, C
// stops at B. The object needs no null check, because isRootCanvas has already returned true
// without one.
Canvas* Canvas::sortingCanvas() const {
    if (overrideSorting || isRootCanvas()) return const_cast<Canvas*>(this);
    Object* o = gameObject();
    for (Object* p = o->parent(); p; p = p->parent())
        if (auto c = FindOn<Canvas>(p)) return c->sortingCanvas();
    return const_cast<Canvas*>(this);
}

float Canvas::effectiveScaleFactor() const {
    Canvas* root = rootCanvas();
    // A nested canvas's own m_appliedScale is not used: FitToScreen returns early for it.
    return root->m_appliedScale;
}

float Canvas::effectiveReferencePixelsPerUnit() const {
    Canvas* root = rootCanvas();
    if (auto s = FindOn<CanvasScaler>(root->gameObject()); s && s->enabled()) return s->referencePixelsPerUnit;
    return root->referencePixelsPerUnit;
}

bool Canvas::IsScreenSpace() const { return rootCanvas()->renderMode != RenderMode::WorldSpace; }

// The result is in canvas units counted from the root rect's minimum corner. For an 800 by 600
// rect with its pivot in the centre that corner is (-400, -300), so the local point (0, 0) gives
// (400, 300).
Vec2 Canvas::WorldToCanvas(Vec3 world) const {
    RectTransform* rt = rootCanvas()->rectTransform();
    if (!rt) return {world.x, world.y};
    Vec3 local = rt->InverseTransformPoint(world);
    return Vec2(local.x, local.y) - rt->rect().min();
}

Vec2 Canvas::WorldToScreen(Vec3 world) const { return WorldToCanvas(world) * effectiveScaleFactor(); }

// Reverses WorldToScreen for a point on the canvas plane: at scale 2, with that 800 by 600 rect,
// pixel (800, 600) becomes (400, 300) and then local (0, 0). The ray starts on the plane and runs
// along the canvas's forward direction.
void Canvas::ScreenRay(Vec2 screen, Vec3& origin, Vec3& direction) const {
    RectTransform* rt = rootCanvas()->rectTransform();
    if (!rt) {
        origin = {screen.x, screen.y, 0};
        direction = kForward;
        return;
    }
    float scale = effectiveScaleFactor();
    Vec2 c = screen / (scale > 0 ? scale : 1.0f) + rt->rect().min();
    origin = rt->TransformPoint({c.x, c.y, 0});
    direction = glm::normalize(rt->TransformDirection(kForward));
}

void Canvas::FitToScreen() {
    if (!isRootCanvas()) return;
    float scale = scaleFactor;
    if (auto s = FindOn<CanvasScaler>(gameObject()); s && s->enabled())
        scale = s->ComputeScaleFactor(Vec2(float(Screen::width()), float(Screen::height())), Screen::dpi());
    // Written as a negation so that NaN is caught as well.
    if (!(scale > 0)) scale = 1;  // a zero or broken scale would make every size infinite
    m_appliedScale = scale;
    // A world-space canvas keeps its own size and placement; its units count as pixels one to one.
    if (renderMode == RenderMode::WorldSpace) {
        m_appliedScale = 1;
        return;
    }
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vec2 screen{float(Screen::width()), float(Screen::height())};
    // The size is divided by the scale that the transform then multiplies back: 1920 by 1080 at
    // scale 1.5 gives a rect of 1280 by 720, centred at (960, 540).
    const Vec2 size = screen / scale;
    const Vec2 half(0.5f, 0.5f);
    // Compared before the fields are overwritten, so that fitting to an unchanged screen does not
    // call Apply again.
    bool changed = rt->m_anchorMin != Vec2(0, 0) || rt->m_anchorMax != Vec2(0, 0) || rt->m_pivot != half ||
                   rt->m_sizeDelta != size || rt->m_anchoredPosition != screen * 0.5f;
    rt->m_anchorMin = rt->m_anchorMax = {0, 0};
    rt->m_pivot = half;
    rt->m_sizeDelta = size;
    rt->m_anchoredPosition = screen * 0.5f;
    rt->m_applying = true;  // scale and rotation do not move the anchored position
    if (rt->localScale() != Vec3(scale, scale, scale)) rt->SetLocalScale({scale, scale, scale});
    if (rt->localRotation() != kIdentity) rt->SetLocalRotation(kIdentity);
    rt->m_applying = false;
    if (changed) rt->Apply();
}

void Canvas::ForceUpdateCanvases() { LayoutRebuilder::RunLayoutPass(); }

std::vector<Canvas*> Canvas::SortedLayers() {
    std::vector<Canvas*> layers;
    ForEachObject([&](Object& o) {
        if (!o.activeInHierarchy()) return;
        Canvas* c = FindOn<Canvas>(&o);
        if (!c || !c->enabled()) return;
        // A nested canvas without its own sorting is part of another canvas's layer and gets no
        // entry.
        if (!c->isRootCanvas() && !c->overrideSorting) return;
        bool hidden = false;
        // One disabled canvas anywhere above hides the layer, even if it overrides sorting.
        for (Object* p = o.parent(); p && !hidden; p = p->parent())
            if (Canvas* pc = FindOn<Canvas>(p)) hidden = !pc->enabled();
        if (!hidden) layers.push_back(c);
    });
    // The root's mode decides, so a nested layer stays in its root's group whatever its own
    // renderMode says.
    auto rank = [](const Canvas* c) {
        switch (c->rootCanvas()->renderMode) {
            case RenderMode::WorldSpace: return 0;
            case RenderMode::ScreenSpaceCamera: return 1;
            case RenderMode::ScreenSpaceOverlay: return 2;
        }
        return 2;
    };
    // Render mode outweighs sortingOrder: an overlay with order -5 still comes after a camera
    // canvas with order 100. The stable sort keeps ties in the order ForEachObject visited them.
    std::stable_sort(layers.begin(), layers.end(), [&](const Canvas* a, const Canvas* b) {
        int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a->sortingOrder < b->sortingOrder;
    });
    return layers;
}

void Canvas::SetScreenRayProvider(ScreenRayProvider provider) { s_rayProvider = std::move(provider); }
// Returns a reference to the static itself, so a provider set later shows through it.
const Canvas::ScreenRayProvider& Canvas::screenRayProvider() { return s_rayProvider; }
void Canvas::ResetStatics() { s_rayProvider = nullptr; }

}  // namespace vistel
