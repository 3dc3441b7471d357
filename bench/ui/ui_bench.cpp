// Cost of the UI model per frame on a scrolling list screen: N rows in a vertical
// layout group inside a scroll view, each row a horizontal group holding an icon, a
// label with rich text and a button with its own label (six elements a row).
// Measured: the layout pass, the draw list, one pointer hit test and a whole frame with
// a finger dragging the list. The reference is a bare walk over the same objects that
// reads every rectangle once, measured in the same run: the figures to compare are the
// ratios to it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace vistel {
namespace {

struct Screenful {
    std::unique_ptr<Engine> engine;
    ScrollRect* scroll = nullptr;
    size_t elements = 0;

    explicit Screenful(int rows) {
        Log::SetHandler(nullptr);
        Screen::ResetStatics();
        Input::ResetStatics();
        EventSystem::ResetStatics();
        engine = std::make_unique<Engine>();
        UiSystem::Install();
        Object* root = Object::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        auto* view = Rect("View", root, {0, 0}, {1, 1}, {0, 0});
        view->gameObject()->AddComponent<Image>();
        auto* content = Rect("Content", view->gameObject(), {0, 1}, {1, 1}, {0, 0});
        content->SetPivot({0.5f, 1});
        auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
        column->childControlHeight = true;
        column->childControlWidth = true;
        column->childForceExpandHeight = false;
        column->spacing = 8;
        content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        for (int i = 0; i < rows; ++i) {
            auto* row = Rect("Row" + std::to_string(i), content->gameObject(), {0, 0}, {0, 0}, {0, 0});
            auto* line = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
            line->childControlWidth = line->childControlHeight = true;
            line->childForceExpandWidth = false;
            line->padding = {16, 16, 8, 8};
            line->spacing = 12;
            row->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(140);
            auto* icon = Rect("Icon", row->gameObject(), {0, 0}, {0, 0}, {0, 0});
            icon->gameObject()->AddComponent<Image>();
            icon->gameObject()->AddComponent<LayoutElement>()->SetPreferredWidth(120);
            auto* label = Rect("Label", row->gameObject(), {0, 0}, {0, 0}, {0, 0});
            auto* t = label->gameObject()->AddComponent<Text>();
            t->text = "Product <size=40>" + std::to_string(i) + "</size> <color=#ff8800ff>new</color>";
            t->fontSize = 36;
            label->gameObject()->AddComponent<LayoutElement>()->SetFlexibleWidth(1);
            auto* button = Rect("Open", row->gameObject(), {0, 0}, {0, 0}, {0, 0});
            button->gameObject()->AddComponent<Image>();
            button->gameObject()->AddComponent<Button>();
            button->gameObject()->AddComponent<LayoutElement>()->SetPreferredWidth(200);
            auto* caption = Rect("Caption", button->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f});
            caption->gameObject()->AddComponent<Text>()->text = "Open";
            elements += 6;
        }
        engine->RunFrame(1.0 / 60);
    }

    static RectTransform* Rect(const std::string& name, Object* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot) {
        auto* rt = Object::Create(name, parent)->AddComponent<RectTransform>();
        rt->Set(aMin, aMax, pivot, {0, 0}, {0, 0});
        return rt;
    }
};

void BM_UiLayoutPass(benchmark::State& state) {
    Screenful s(int(state.range(0)));
    for (auto _ : state) LayoutRebuilder::RunLayoutPass();
    state.counters["elements"] = double(s.elements);
}
BENCHMARK(BM_UiLayoutPass)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList(benchmark::State& state) {
    Screenful s(int(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        auto list = UiSystem::DrawList();
        n = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["items"] = double(n);
}
BENCHMARK(BM_UiDrawList)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    Screenful s(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastTop({900, 1700}));
}
BENCHMARK(BM_UiRaycast)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

// A whole frame (input snapshot, pointer events, scroll, layout) with a finger dragging.
void BM_UiFrameWhileDragging(benchmark::State& state) {
    Screenful s(int(state.range(0)));
    Input::FingerDown(1, {540, 900});
    s.engine->RunFrame(1.0 / 60);
    float y = 900;
    for (auto _ : state) {
        y = y > 1500 ? 900 : y + 7;
        Input::FingerMove(1, {540, y});
        s.engine->RunFrame(1.0 / 60);
    }
}
BENCHMARK(BM_UiFrameWhileDragging)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

// Reference: visit every object of the same screen and read its rectangle.
void BM_ReferenceWalkReadingRects(benchmark::State& state) {
    Screenful s(int(state.range(0)));
    for (auto _ : state) {
        float sum = 0;
        ForEachObject([&](Object& o) {
            if (auto rt = dynamic_cast<RectTransform*>(&o.transform())) sum += rt->rect().width;
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReferenceWalkReadingRects)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
