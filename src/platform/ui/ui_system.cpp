/*
 * Installs the UI's per-frame steps and flattens the canvases into a draw list. DrawList first
 * gathers the objects that scroll views clip to, then walks each canvas layer from its own object
 * downwards. AboveLayer computes what the ancestors contribute to a layer. Walker::Walk passes
 * that state down by value, updates it at each object and appends one item per enabled graphic, so
 * matrices, rectangles, group alpha and clips build up on the way down.
 */
#include "platform/ui/ui_system.h"

#include <memory>
#include <unordered_set>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

namespace {
// Alive while the systems are installed on an engine (they hold it); see Input::Install.
std::weak_ptr<int> g_token;

// Translation · rotation · scale, built directly.
Mat4 LocalMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    const Vec3 s = t.localScale();
    // Scaling the rotation's columns gives rotation times scale, and the last column is the
    // position. With position (5,0,0), scale 2 and no rotation, the point (1,0,0) lands on
    // (7,0,0).
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t.localPosition(), 1);
    return m;
}

// What an object hands down to the objects below it, so that nothing looks upwards.
struct Inherited {
    Mat4 toRoot{1};     // this object's local space → the root canvas's local space
    Rect rect;          // this object's rectangle
    float alpha = 1;    // CanvasGroup alpha
    bool blocks = true;   // CanvasGroup blocksRaycasts
    bool receives = true;  // every canvas receives pointer events
    bool clipped = false;
    Rect clip;
};

// The group values an object passes on, given what it received (canvas_group.h rules).
void ApplyGroups(const Object* o, Inherited& s) {
    bool any = false, ignore = false;
    float alpha = 1;
    bool blocks = true;
    for (auto& c : o->components()) {
        CanvasGroup* g = ComponentIs<CanvasGroup>(c.get());
        if (!g || !g->enabled()) continue;
        any = true;
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
        ignore |= g->ignoreParentGroups;
    }
    if (!any) return;
    // Under an inherited alpha of 0.5, a group of alpha 0.5 gives 0.25, or 0.5 when it ignores its
    // parents. One ignoring group is enough for the whole object.
    s.alpha = ignore ? alpha : s.alpha * alpha;
    s.blocks = ignore ? blocks : s.blocks && blocks;
}

struct Walker {
    std::vector<UiDrawItem>& out;
    Canvas* layer;
    Canvas* root;
    const std::unordered_set<const Object*>& clippers;
    Mat4 rootWorld;
    Vec2 rootMin;
    float scale;
    bool screenSpace;

    Vec2 ToScreen(const Mat4& toRoot, Vec3 p) const {
        Vec4 q = toRoot * Vec4(p, 1);
        // The root rectangle's lower left corner becomes pixel (0,0): with that corner at
        // (-400,-300) and scale 2, the root-local origin maps to (800,600).
        return (Vec2(q.x, q.y) - rootMin) * scale;
    }

    // The state is taken by value, so what one child changes does not reach its siblings.
    void Walk(Object* o, Inherited s, bool isLayerRoot) {
        if (!o->activeInHierarchy()) return;
        if (Canvas* c = FindOn<Canvas>(o); c && c != layer) {
            if (!c->enabled() || c->overrideSorting) return;  // hidden, or a layer of its own
        }
        // AboveLayer has already put the layer object's own transform and rectangle into s;
        // applying them here would count them twice.
        if (!isLayerRoot) {
            s.toRoot = s.toRoot * LocalMatrix(o->transform());
            const RectTransform* rt = RectTransform::Of(&o->transform());
            s.rect = rt ? rt->RectIn(s.rect) : Rect{};
        }
        ApplyGroups(o, s);
        if (Canvas* c = FindOn<Canvas>(o)) s.receives = s.receives && c->receivesPointerEvents;
        const RectTransform* rt = RectTransform::Of(&o->transform());
        const auto corners = [&](const Rect& r) {
            return std::array<Vec3, 4>{Vec3(r.x, r.y, 0), Vec3(r.x, r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0),
                                       Vec3(r.xMax(), r.y, 0)};
        };
        if (screenSpace && rt) {
            const RectMask2D* mask = FindOn<RectMask2D>(o);
            // The clip is narrowed before this object's graphics are emitted, so a mask also clips
            // the graphics on its own object.
            if ((mask && mask->enabled()) || clippers.count(o)) {
                auto c = corners(s.rect);
                Vec2 lo = ToScreen(s.toRoot, c[0]), hi = lo;
                for (auto& p : c) {
                    // A rotated rectangle clips by its axis-aligned screen bounds.
                    Vec2 q = ToScreen(s.toRoot, p);
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
                Rect r = Rect::MinMax(lo, hi);
                s.clip = s.clipped ? s.clip.Intersect(r) : r;
                s.clipped = true;
            }
        }
        const auto& comps = o->components();
        // An object without a RectTransform draws nothing, but its children are still walked.
        for (size_t i = 1; i < comps.size() && rt; ++i) {
            Graphic* g = RolesOf(comps[i].get()).graphic;
            if (!g || !g->enabled()) continue;
            UiDrawItem item;
            item.graphic = g;
            item.layer = layer;
            item.rootCanvas = root;
            item.screenSpace = screenSpace;
            const auto local = corners(s.rect);
            for (size_t k = 0; k < 4; ++k) {
                Vec4 inRoot = s.toRoot * Vec4(local[k], 1);
                item.worldCorners[k] = Vec3(rootWorld * inRoot);
                if (screenSpace) item.screenCorners[k] = (Vec2(inRoot.x, inRoot.y) - rootMin) * scale;
            }
            if (screenSpace) {
                Vec2 lo = item.screenCorners[0], hi = lo;
                for (auto& p : item.screenCorners) {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                item.screenRect = Rect::MinMax(lo, hi);
            }
            Color c = g->color * g->tint;
            // Colour alpha 0.8, tint alpha 0.5 and group alpha 0.5 give 0.2.
            c.a *= s.alpha;
            item.color = c;
            item.clipped = s.clipped;
            item.clipRect = s.clip;
            // Alpha and clip play no part here: an item faded to zero can still be a hit target.
            item.hitTarget = g->raycastTarget && s.blocks && s.receives;
            out.push_back(item);
        }
        for (auto& ch : o->children()) Walk(ch.get(), s, false);
    }
};

// What the objects above a layer hand down to it (one upward walk per layer).
Inherited AboveLayer(Canvas* layer, Canvas* root, const std::unordered_set<const Object*>& clippers) {
    Inherited s;
    Object* o = layer->gameObject();
    RectTransform* rootRt = root->rectTransform();
    const Mat4 rootInv = rootRt ? rootRt->worldToLocalMatrix() : Mat4(1);
    // For the root canvas's own layer the two matrices cancel out; a nested layer gets its
    // placement relative to the root.
    s.toRoot = rootInv * o->transform().localToWorldMatrix();
    const RectTransform* rt = RectTransform::Of(&o->transform());
    s.rect = rt ? rt->rect() : Rect{};
    Object* parent = o->parent();
    // These start at the parent because Walk adds the layer object's own groups, canvas flag and
    // mask.
    s.alpha = CanvasGroup::GroupAlpha(parent);
    s.blocks = CanvasGroup::BlocksRaycasts(parent);
    for (Object* p = parent; p; p = p->parent())
        if (Canvas* c = FindOn<Canvas>(p)) s.receives = s.receives && c->receivesPointerEvents;
    if (root->IsScreenSpace()) {
        // A layer with its own sorting is still clipped by the masks it is nested under.
        for (Object* p = parent; p; p = p->parent()) {
            const RectMask2D* mask = FindOn<RectMask2D>(p);
            if (!((mask && mask->enabled()) || clippers.count(p))) continue;
            if (const RectTransform* prt = RectTransform::Of(&p->transform())) {
                Rect r = prt->ScreenRect();
                s.clip = s.clipped ? s.clip.Intersect(r) : r;
                s.clipped = true;
            }
        }
    }
    return s;
}

}  // namespace

void UiSystem::Install() {
    Engine* e = Engine::TryGet();
    if (!e) {
        Log::Error("UiSystem.Install: no engine is running");
        return;
    }
    // The installed steps hold the lasting copies of the token, so a second call returns here
    // while an engine keeps them; once they are dropped, Install works again.
    if (!g_token.expired()) return;
    Input::Install();
    auto token = std::make_shared<int>(0);
    g_token = token;
    e->AddSystem(FramePhase::Input, [token] { EventSystem::Process(); });
    e->AddSystem(FramePhase::Render, [token] { LayoutRebuilder::RunChangedLayout(); });
}

std::vector<UiDrawItem> UiSystem::DrawList() {
    std::vector<UiDrawItem> out;
    std::unordered_set<const Object*> clippers;
    // Scroll views are found up front because the object they clip to may be a separate viewport
    // without a RectMask2D; the walk then needs only a set lookup.
    ForEachObject([&](Object& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (ScrollRect* s = ComponentIs<ScrollRect>(c.get()); s && s->enabled())
                clippers.insert(s->viewRect() ? s->viewRect()->gameObject() : &o);
    });
    for (Canvas* layer : Canvas::SortedLayers()) {
        Canvas* root = layer->rootCanvas();
        RectTransform* rootRt = root->rectTransform();
        // The fields are set by position, so this list must follow the order of Walker's members.
        Walker w{out,
                 layer,
                 root,
                 clippers,
                 rootRt ? rootRt->localToWorldMatrix() : Mat4(1),
                 rootRt ? rootRt->rect().min() : Vec2(0, 0),
                 root->effectiveScaleFactor(),
                 root->IsScreenSpace()};
        w.Walk(layer->gameObject(), AboveLayer(layer, root, clippers), true);
    }
    return out;
}

}  // namespace vistel
