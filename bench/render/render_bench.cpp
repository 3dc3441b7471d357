// Frame times on Mesa's software rasteriser (llvmpipe) through EGL, no display:
// - a UI screen at 1080 × 1920: a canvas with 40 graphics, a third of them labels;
// - a 3D scene at 1280 × 720: 50 lit meshes of 400 triangles (20,000 in all).
// Each is reported in ms per frame (wall clock: the rasteriser works on its own
// threads) next to its reference, an empty frame of the same size (clear and wait),
// which is what the machine's rasteriser costs before anything is drawn. The goal for
// the UI screen is under 16 ms per frame. Building the UI's triangles and the UI's
// layout pass (which measures labels with the font engine) are timed on their own too.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/ui_batcher.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vistel {
namespace {

OffscreenRenderer& Renderer() {
    static std::unique_ptr<OffscreenRenderer> r = [] {
        auto made = OffscreenRenderer::Create(0);
        if (!made) {
            std::fprintf(stderr, "render_bench: %s\n", made.error().c_str());
            std::exit(1);
        }
        return std::move(*made);
    }();
    return *r;
}

RectTransform* Element(Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                       Vec2 pivot = {0.5f, 0.5f}) {
    Object* o = Object::Create(name, parent);
    auto rt = o->AddComponent<RectTransform>();
    rt->Set(anchorMin, anchorMax, pivot, pos, size);
    return rt;
}

// A start-up-like screen: backdrop, header with a title, eight list rows (panel, icon,
// name, two-line description), a progress bar and a footer with two buttons.
int BuildUiScreen() {
    Screen::SetSize(1080, 1920);
    Object* root = Object::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    int graphics = 0;
    auto image = [&](RectTransform* rt, Color c, std::shared_ptr<Sprite> s = nullptr) {
        auto img = rt->gameObject()->AddComponent<Image>();
        img->color = c;
        img->sprite = std::move(s);
        ++graphics;
        return img;
    };
    auto label = [&](RectTransform* rt, const char* text, int size, Color c) {
        auto t = rt->gameObject()->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = c;
        ++graphics;
        return t;
    };
    auto tex = Texture2D::Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, {x / 63.0f, y / 63.0f, 0.6f, 1});
    auto icon = Sprite::Create(tex, {0.5f, 0.5f}, 100);

    image(Element(root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0}), {0.96f, 0.95f, 0.92f, 1});
    auto header = Element(root, "Header", {0, 1}, {1, 1}, {0, 0}, {0, 200}, {0.5f, 1});
    image(header, {0.1f, 0.24f, 0.42f, 1});
    label(Element(header->gameObject(), "Title", {0, 0}, {1, 1}, {0, 0}, {-80, 0}), "Willkommen · Witamy · Bienvenido",
          56, Color::White())
        ->alignment = TextAnchor::MiddleCenter;
    for (int i = 0; i < 8; ++i) {
        auto row = Element(root, "Row", {0, 1}, {1, 1}, {0, -240.0f - 170.0f * float(i)}, {-80, 150}, {0.5f, 1});
        image(row, Color::White());
        image(Element(row->gameObject(), "Icon", {0, 0.5f}, {0, 0.5f}, {85, 0}, {120, 120}), Color::White(), icon);
        label(Element(row->gameObject(), "Name", {0, 1}, {1, 1}, {100, -40}, {-260, 50}), "Produkt <b>Größe</b> XL", 40,
              Color::Black());
        label(Element(row->gameObject(), "Info", {0, 0}, {1, 0}, {100, 45}, {-260, 80}),
              "Zażółć gęślą jaźń — <color=#D03020FF>nowość</color> w katalogu, año de diseño", 28,
              {0.3f, 0.3f, 0.3f, 1});
    }
    auto bar = image(Element(root, "Progress", {0.5f, 0}, {0.5f, 0}, {0, 300}, {900, 40}), {0.2f, 0.7f, 0.4f, 1});
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.6f;
    auto footer = Element(root, "Footer", {0, 0}, {1, 0}, {0, 0}, {0, 220}, {0.5f, 0});
    footer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.9f;
    image(footer, {0.1f, 0.24f, 0.42f, 1});
    for (int b = 0; b < 2; ++b) {
        auto button = Element(footer->gameObject(), "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {b ? 250.0f : -250.0f, 0},
                              {420, 130});
        image(button, {0.95f, 0.75f, 0.2f, 1});
        label(Element(button->gameObject(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), b ? "Weiter" : "Zurück", 48,
              Color::Black())
            ->alignment = TextAnchor::MiddleCenter;
    }
    Canvas::ForceUpdateCanvases();
    return graphics;
}

void BM_UiScreenFrame(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    Screen::ResetStatics();
    UiBatcher::InstallTextMeasurer();
    const int graphics = BuildUiScreen();
    UiDrawList list;
    UiBatcher::Build(list);
    // First frame: glyphs rasterised, textures uploaded.
    if (auto drawn = Renderer().Draw(1080, 1920, &list); !drawn) return state.SkipWithError(drawn.error().c_str());
    for (auto _ : state) {
        UiBatcher::Build(list);
        if (!Renderer().Draw(1080, 1920, &list)) return state.SkipWithError("a frame failed");
    }
    state.counters["graphics"] = graphics;
    state.counters["triangles"] = double(list.indices().size() / 3);
}
BENCHMARK(BM_UiScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI's triangles alone (model walk, text layout, batching), without drawing.
void BM_UiScreenBuild(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    Screen::ResetStatics();
    BuildUiScreen();
    UiDrawList list;
    UiBatcher::Build(list);
    for (auto _ : state) UiBatcher::Build(list);
}
BENCHMARK(BM_UiScreenBuild)->Unit(benchmark::kMillisecond);

// The UI's layout pass of every frame, with labels measured by the font engine.
void BM_UiScreenLayout(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    Screen::ResetStatics();
    UiBatcher::InstallTextMeasurer();
    BuildUiScreen();
    for (auto _ : state) Canvas::ForceUpdateCanvases();
}
BENCHMARK(BM_UiScreenLayout)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    Screen::ResetStatics();
    RenderSettings::ResetStatics();
    auto cam = Object::Create("Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 4, -9});
    cam->transform()->LookAt(Vec3(0, 0, 0));
    auto sun = Object::Create("Sun")->AddComponent<Light>();
    sun->transform()->SetRotation(math::LookRotation({0.3f, -1, 0.5f}));
    auto lamp = Object::Create("Lamp")->AddComponent<Light>();
    lamp->type = Light::Type::Point;
    lamp->transform()->SetPosition({0, 2, -2});
    auto mesh = Mesh::Sphere(0.35f, 20, 11);  // 20 × (2 × 11 − 2) = 400 triangles
    auto tex = Texture2D::Create(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tex->SetPixel(x, y, ((x / 16 + y / 16) % 2) ? Color::White() : Color{0.6f, 0.6f, 0.6f, 1});
    long triangles = 0;
    for (int i = 0; i < 50; ++i) {
        Object* o = Object::Create("Ball");
        o->transform().SetPosition({float(i % 10) - 4.5f, float(i / 10) * 0.9f - 1.5f, float(i % 3)});
        o->AddComponent<MeshFilter>()->sharedMesh = mesh;
        auto mat = Material::Create({0.3f + 0.014f * float(i), 0.5f, 0.8f - 0.01f * float(i), i % 5 == 0 ? 0.6f : 1.0f});
        if (i % 5 == 0) mat->blend = Material::Blend::Alpha;
        if (i % 2) mat->SetMainTexture(tex);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        triangles += mesh->triangleCount();
    }
    if (auto drawn = Renderer().Draw(1280, 720); !drawn) return state.SkipWithError(drawn.error().c_str());
    for (auto _ : state)
        if (!Renderer().Draw(1280, 720)) return state.SkipWithError("a frame failed");
    state.counters["meshes"] = 50;
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// References: an empty frame of each size (a camera's clear, or a black clear, and the wait).
void BM_EmptyFrame(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    const int w = int(state.range(0)), h = int(state.range(1));
    if (auto drawn = Renderer().Draw(w, h); !drawn) return state.SkipWithError(drawn.error().c_str());
    for (auto _ : state)
        if (!Renderer().Draw(w, h)) return state.SkipWithError("a frame failed");
}
BENCHMARK(BM_EmptyFrame)->Args({1080, 1920})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
