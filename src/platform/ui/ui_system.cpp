#include "platform/ui/ui_system.h"

#include <memory>
#include <unordered_set>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace vistel {

namespace {
// Alive while the systems are installed on an engine (they hold it); see Input::Install.
std::weak_ptr<int> g_token;

struct Walker {
    std::vector<UiDrawItem>& out;
    Canvas* layer;
    Canvas* root;
    std::unordered_set<const Object*> clippers;

    void Walk(Object* o, bool clipped, Rect clip) {
        if (!o->activeInHierarchy()) return;
        for (Canvas* c : o->GetComponents<Canvas>()) {
            if (c == layer) continue;
            if (!c->enabled() || c->overrideSorting) return;  // hidden, or a layer of its own
        }
        if (root->IsScreenSpace()) {
            if (o->GetComponent<RectMask2D>() && o->GetComponent<RectMask2D>()->enabled()) clippers.insert(o);
            if (clippers.count(o)) {
                if (auto rt = dynamic_cast<RectTransform*>(&o->transform())) {
                    Rect r = rt->ScreenRect();
                    clip = clipped ? clip.Intersect(r) : r;
                    clipped = true;
                }
            }
        }
        for (Graphic* g : o->GetComponents<Graphic>()) {
            if (!g->enabled()) continue;
            auto rt = g->rectTransform();
            if (!rt) continue;
            UiDrawItem item;
            item.graphic = g;
            item.layer = layer;
            item.rootCanvas = root;
            item.worldCorners = rt->WorldCorners();
            item.screenSpace = root->IsScreenSpace();
            if (item.screenSpace) {
                for (size_t i = 0; i < 4; ++i) item.screenCorners[i] = root->WorldToScreen(item.worldCorners[i]);
                Vec2 lo = item.screenCorners[0], hi = lo;
                for (auto& p : item.screenCorners) {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                item.screenRect = Rect::MinMax(lo, hi);
            }
            item.color = g->DrawColor();
            item.clipped = clipped;
            item.clipRect = clip;
            out.push_back(item);
        }
        std::vector<Object*> kids;
        for (auto& ch : o->children()) kids.push_back(ch.get());
        for (Object* k : kids) Walk(k, clipped, clip);
    }
};

}  // namespace

void UiSystem::Install() {
    Engine* e = Engine::TryGet();
    if (!e) {
        Log::Error("UiSystem.Install: no engine is running");
        return;
    }
    if (!g_token.expired()) return;
    Input::Install();
    auto token = std::make_shared<int>(0);
    g_token = token;
    e->AddSystem(FramePhase::Input, [token] { EventSystem::Process(); });
    e->AddSystem(FramePhase::Render, [token] { LayoutRebuilder::RunLayoutPass(); });
}

std::vector<UiDrawItem> UiSystem::DrawList() {
    std::vector<UiDrawItem> out;
    std::unordered_set<const Object*> clippers;
    ForEachObject([&](Object& o) {
        if (!o.activeInHierarchy()) return;
        for (ScrollRect* s : o.GetComponents<ScrollRect>())
            if (s->enabled()) clippers.insert(s->viewRect() ? s->viewRect()->gameObject() : &o);
    });
    for (Canvas* layer : Canvas::SortedLayers()) {
        Walker w{out, layer, layer->rootCanvas(), clippers};
        // The clipping of masks above a nested layer still applies to it.
        bool clipped = false;
        Rect clip;
        if (w.root->IsScreenSpace()) {
            for (Object* p = layer->gameObject()->parent(); p; p = p->parent()) {
                bool isClipper = clippers.count(p) || (p->GetComponent<RectMask2D>() && p->GetComponent<RectMask2D>()->enabled());
                if (!isClipper) continue;
                if (auto rt = dynamic_cast<RectTransform*>(&p->transform())) {
                    Rect r = rt->ScreenRect();
                    clip = clipped ? clip.Intersect(r) : r;
                    clipped = true;
                }
            }
        }
        w.Walk(layer->gameObject(), clipped, clip);
    }
    return out;
}

}  // namespace vistel
