// The product grid of the real main scene with 200 columns of 3 tiles:
// - building it (goal: at most 20 ms), next to the reference of copying the same 200
//   column and 600 tile templates without anything else;
// - a frame while a finger drags it, sideways and up and down (goal: at most 0.5 ms of
//   grid work per frame): the whole frame of the main scene with the grid dragged, and
//   as the reference the same frame with the grid built empty;
// - a drag frame drawn offscreen at 1080 × 1920 on the software rasteriser (goal: at
//   most 16 ms), next to the reference of an empty frame of that size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/register_app_components.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_ui_grid.h"
#include "menu/ui_grid_column.h"
#include "menu/ui_grid_control.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/ui_batcher.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace vistel {
namespace {

constexpr int kColumns = 200;
constexpr int kTiles = 3;
constexpr double kDt = 1.0 / 60;

std::shared_ptr<const VistelUIGrid> Grid(int columns) {
    auto grid = std::make_shared<VistelUIGrid>();
    const char* families[] = {"Sound", "Light", "Climate"};
    for (int c = 0; c < columns; ++c) {
        VistelUIGridColumn column;
        for (int p = 0; p < kTiles; ++p) {
            VistelUIGridPanel panel;
            panel.product.name = "Product " + std::to_string(c * kTiles + p);
            panel.product.familly = families[p];
            panel.product.scene = "bench.p" + std::to_string(c) + "_" + std::to_string(p);
            panel.product.bundleVersionAndroid = 1;
            column.panels.push_back(panel);
        }
        grid->columns.push_back(column);
    }
    return grid;
}

// The main scene with its controller waiting for nothing, the list open.
struct Main {
    Engine engine;
    Main() {
        Log::SetHandler(nullptr);
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
        UiBatcher::InstallHooks();
        RegisterPlatformComponents();
        RegisterApplicationComponents();
        BuiltinScenes::AddToBuild(BuiltInSceneFiles());
        SceneManager::LoadScene("Main");
        engine.RunFrame(kDt);
        auto config = ReadJson<VistelConfig>(R"({"version": "4.1.2"})");
        VistelAssetLoader::config = std::make_shared<VistelConfig>(std::move(config).value());
        VistelAssetLoader::configReady = true;
        for (int i = 0; i < 3; ++i) engine.RunFrame(kDt);
    }
    UIGridControl& grid() { return *VistelControl::Instance()->gridControl; }
    void Show(int columns) {
        grid().BuildGrid(Grid(columns));
        VistelControl::Instance()->listVisible = true;
        VistelControl::Instance()->ShowProductList();
        for (int i = 0; i < 120; ++i) engine.RunFrame(kDt);
    }
};

void BM_GridBuild(benchmark::State& state) {
    Main main;
    auto grid = Grid(kColumns);
    for (auto _ : state) {
        main.grid().BuildGrid(grid);
        state.PauseTiming();
        main.engine.RunFrame(kDt);  // the old tiles go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(kColumns * kTiles);
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond);

// The reference: the same number of copies of the same templates, and nothing else.
void BM_GridBuildReferenceCopies(benchmark::State& state) {
    Main main;
    UIGridControl& grid = main.grid();
    for (auto _ : state) {
        for (int c = 0; c < kColumns; ++c) {
            Object* column = Instantiate(grid.columnTemplate.get(), grid.root.get());
            Transform* parent = &column->transform();
            for (int p = 0; p < kTiles; ++p) Instantiate(grid.tileTemplates.front().get(), parent);
        }
        state.PauseTiming();
        DestroyChildren(grid.root->gameObject());
        main.engine.RunFrame(kDt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridBuildReferenceCopies)->Unit(benchmark::kMillisecond);

// One frame of a finger dragging: each frame moves it 14 pixels, sideways for a second
// and then up and down a column for a second, with the drag ended and begun again in
// between, as pointer events deliver it.
struct Finger {
    int frame = 0;
    Vec2 at{540, 1000};
    void Move(UIGridControl& grid) {
        const int phase = frame % 120;
        if (phase == 0 || phase == 60) {
            grid.EndDrag(at);
            at = {540, 1000};
            grid.InitializePotentialDrag(at);
            grid.BeginDrag(phase == 0 ? at + Vec2(12, 0) : at + Vec2(0, 12));
        }
        at += phase < 60 ? Vec2(phase < 30 ? 14 : -14, 0) : Vec2(0, phase < 90 ? 14 : -14);
        grid.Drag(at);
        ++frame;
    }
};

void BM_GridDragFrame(benchmark::State& state) {
    Main main;
    main.Show(int(state.range(0)));
    Finger finger;
    for (auto _ : state) {
        finger.Move(main.grid());
        main.engine.RunFrame(kDt);
    }
    state.counters["columns"] = double(main.grid().columns.size());
}
// Arg 200: the grid of 200 × 3 dragged; arg 0: the reference, the same frame of the main
// scene with the grid built empty.
BENCHMARK(BM_GridDragFrame)->Arg(kColumns)->Arg(0)->Unit(benchmark::kMicrosecond);

OffscreenRenderer& Renderer() {
    static std::unique_ptr<OffscreenRenderer> r = [] {
        auto made = OffscreenRenderer::Create(0);
        if (!made) {
            std::fprintf(stderr, "grid_bench: %s\n", made.error().c_str());
            std::exit(1);
        }
        return std::move(*made);
    }();
    return *r;
}

void BM_GridDragFrameDrawn(benchmark::State& state) {
    Main main;
    main.Show(kColumns);
    Finger finger;
    UiDrawList list;
    const bool empty = state.range(0) == 0;
    for (auto _ : state) {
        finger.Move(main.grid());
        main.engine.RunFrame(kDt);
        if (empty) list.Clear();
        else UiBatcher::Build(list);
        auto drawn = Renderer().Draw(1080, 1920, empty ? nullptr : &list);
        if (!drawn) state.SkipWithError(drawn.error().c_str());
    }
    state.counters["quads"] = double(list.indices().size() / 6);
}
// Arg 1: the drag frame with the whole main scene drawn; arg 0: the reference, an empty
// frame of the same size (the grid still moves, nothing is drawn).
BENCHMARK(BM_GridDragFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
