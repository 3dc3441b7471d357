// The GL backend offscreen (EGL surfaceless on Mesa): single effects probed pixel
// by pixel, and one composed 3D scene against its reference picture.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_renderer.h"
#include "reference_image.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

// Channels are widened from bytes to int, so that they print as numbers when a check fails. Alpha
// is left out.
struct Rgb {
    int r, g, b;
};

// Pixels are stored row by row from the top, four bytes each: (32, 32) in a picture 64 wide starts
// at byte (32 * 64 + 32) * 4 = 8320. There is no bounds check, so x and y must lie inside the
// picture.
Rgb PixelAt(const RgbaImage& img, int x, int yFromTop) {
    const uint8_t* p = img.pixels.data() + (size_t(yFromTop) * size_t(img.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// The helpers are public because the row builders in ShadingRules call them through a GlRenderTest
// reference. TEST_F bodies belong to a derived class, and C++ does not let those reach protected
// members through a reference to the base.
class GlRenderTest : public test::EngineTest {
public:
    void SetUp() override {
        // Screen and render settings are static and outlive a test, so they are reset before the
        // renderer is created.
        Screen::ResetStatics();
        RenderSettings::ResetStatics();
        auto r = OffscreenRenderer::Create(0);
        ASSERT_TRUE(r) << r.error();
        offscreen = std::move(*r);
    }

    // The rotation is left alone, so the camera looks along +z and the default position sees the
    // origin from a distance of 1.
    Camera* MakeCamera(Vec3 position = {0, 0, -1}, Color background = Color::Black()) {
        auto cam = Object::Create("Camera")->AddComponent<Camera>();
        cam->transform()->SetPosition(position);
        cam->backgroundColor = background;
        return cam;
    }
    MeshRenderer* MakeMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 position = {0, 0, 0}) {
        Object* o = Object::Create(mesh->name);
        // The mesh is moved from on the next line, so its name has to be read before that.
        o->transform().SetPosition(position);
        o->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        auto r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(mat));
        return r;
    }
    Light* MakeLight(Light::Type type, Vec3 positionOrDirection, float intensity = 1) {
        Object* o = Object::Create("Light");
        auto l = o->AddComponent<Light>();
        l->type = type;
        l->intensity = intensity;
        // The vector has two meanings. For a directional light it is the way the light travels, so
        // {0, 0, 1} shines away from the default camera onto the quad; for other types it is the
        // position.
        if (type == Light::Type::Directional) o->transform().SetRotation(math::LookRotation(positionOrDirection));
        else o->transform().SetPosition(positionOrDirection);
        return l;
    }
    RgbaImage Render(int w = 64, int h = 64) {
        auto img = offscreen->Render(w, h);
        EXPECT_TRUE(img) << img.error();
        // A failed render is recorded as a test failure and gives an empty picture.
        return img ? std::move(*img) : RgbaImage{};
    }

    std::unique_ptr<OffscreenRenderer> offscreen;
};

// Left half one colour, right half the other; wide enough that filtering blends
// only near the middle and the edges.
std::shared_ptr<Texture2D> TwoColours(Color left, Color right) {
    // Each colour gets 8 columns. The probes at x = 16 of 64 see u of about 0.36, which is texel
    // 5.7 of 16, more than two texels away from the seam.
    auto t = Texture2D::Create(16, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) t->SetPixel(x, y, x < 8 ? left : right);
    t->Apply();
    return t;
}

// Each row builds a scene in front of a camera at (0, 0, −1) that looks along +z at
// a 2 × 2 quad filling the view, and checks one pixel. The view shows the middle
// of the quad: u from 0.21 to 0.79 across the picture.
TEST_F(GlRenderTest, ShadingRules) {
    // The pixel is counted from the top left, and the tolerance applies to each channel
    // separately.
    struct Row {
        const char* name;
        std::function<void(GlRenderTest&)> build;
        int x, y;
        Rgb expected;
        int tolerance;
    };
    // Puts the quad at the origin and returns its renderer, so that a row can go on to turn or
    // disable it.
    auto quad = [](GlRenderTest& t, std::shared_ptr<Material> m) { return t.MakeMesh(Mesh::Quad(2), std::move(m)); };
    // Without lighting the colour reaches the picture as given, so most rows can state exact
    // values.
    auto unlit = [](Color c) {
        auto m = Material::Create(c);
        m->lit = false;
        return m;
    };
    // The builders capture quad and unlit by reference, which holds because the rows are used only
    // inside this test.
    const Row rows[] = {
        {"unlit colour", [&](GlRenderTest& t) { quad(t, unlit({1, 0, 0, 1})); }, 32, 32, {255, 0, 0}, 1},
        {"light head-on: (ambient + diffuse) × colour + highlight",
         [&](GlRenderTest& t) {
             // With the ambient level of 0.2 seen in the out-of-range row, (0.2 + 1) × 0.5 gives
             // 153. The remaining 64 of the expected 217 are the highlight.
             quad(t, Material::Create({0.5f, 0.5f, 0.5f, 1}));
             t.MakeLight(Light::Type::Directional, {0, 0, 1});
         },
         32, 32, {217, 217, 217}, 4},
        {"light at 60°: half the diffuse",
         [&](GlRenderTest& t) {
             quad(t, Material::Create(Color::White()));
             // The cosine of 60° is 0.5, so white gives 0.2 + 0.5 = 0.7, or about 178.
             t.MakeLight(Light::Type::Directional, {std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f))});
         },
         32, 32, {178, 178, 178}, 6},
        {"back face of a quad is not drawn",
         [&](GlRenderTest& t) { quad(t, unlit(Color::White()))->transform()->SetEulerAngles({0, 180, 0}); }, 32, 32,
         {0, 0, 0}, 0},
        {"point light out of range leaves ambient",
         [&](GlRenderTest& t) {
             quad(t, Material::Create(Color::White()));
             // The light is 20 units from the quad, twice its range, so only the ambient 0.2 × 255
             // = 51 is left.
             t.MakeLight(Light::Type::Point, {0, 0, -20})->range = 10;
         },
         32, 32, {51, 51, 51}, 2},
        {"point light near: bright",
         [&](GlRenderTest& t) {
             quad(t, Material::Create(Color::White()));
             // At half a unit the light is strong enough to saturate every channel.
             t.MakeLight(Light::Type::Point, {0, 0, -0.5f})->range = 100;
         },
         32, 32, {255, 255, 255}, 2},
        {"emission glows without light",
         [&](GlRenderTest& t) {
             // A black main colour removes the ambient part, so whatever shows must come from
             // emission.
             auto m = Material::Create(Color::Black());
             m->SetColor("_EmissionColor", {0, 1, 0, 1});
             quad(t, m);
         },
         32, 32, {0, 255, 0}, 1},
        {"emission map multiplies emission colour",
         [&](GlRenderTest& t) {
             auto m = Material::Create(Color::Black());
             m->SetColor("_EmissionColor", Color::White());
             m->SetTexture("_EmissionMap", TwoColours({1, 0, 0, 1}, {0, 0, 1, 1}));
             quad(t, m);
         },
         16, 32, {255, 0, 0}, 6},
        {"tint colour multiplies the main colour",
         [&](GlRenderTest& t) {
             auto m = unlit(Color::White());
             m->SetColor("_TintColor", {0, 1, 1, 1});
             quad(t, m);
         },
         32, 32, {0, 255, 255}, 1},
        {"main texture, left half",
         [&](GlRenderTest& t) {
             auto m = unlit(Color::White());
             m->SetMainTexture(TwoColours({1, 0, 0, 1}, {0, 0, 1, 1}));
             quad(t, m);
         },
         16, 32, {255, 0, 0}, 6},
        {"texture offset by half moves the right half to the left",
         [&](GlRenderTest& t) {
             auto m = unlit(Color::White());
             m->SetMainTexture(TwoColours({1, 0, 0, 1}, {0, 0, 1, 1}));
             // The probe at u 0.36 now reads u 0.86, in the blue half. A shift with the wrong
             // scale would leave it red.
             m->SetMainTextureOffset({0.5f, 0});
             quad(t, m);
         },
         16, 32, {0, 0, 255}, 6},
        {"alpha blends over the background",
         [&](GlRenderTest& t) {
             // Half of white over the black background gives 127.5 per channel.
             auto m = unlit({1, 1, 1, 0.5f});
             m->blend = Material::Blend::Alpha;
             quad(t, m);
         },
         32, 32, {128, 128, 128}, 2},
        {"additive adds to what is behind",
         [&](GlRenderTest& t) {
             // The blue quad lies half a unit behind. Plain drawing would hide it and give pure
             // red, while adding keeps its blue.
             t.MakeMesh(Mesh::Quad(2), unlit({0, 0, 1, 1}), {0, 0, 0.5f});
             auto m = unlit({1, 0, 0, 1});
             m->blend = Material::Blend::Additive;
             quad(t, m);
         },
         32, 32, {255, 0, 255}, 1},
        {"blended quads draw from far to near, whatever their order",
         [&](GlRenderTest& t) {
             // The near quad is made first on purpose, so creation order would be wrong. Far first
             // gives red 128, then blue over it halves that to 64 and adds 128 blue. The other
             // order would give 128 red and 64 blue.
             auto nearBlue = unlit({0, 0, 1, 0.5f});
             nearBlue->blend = Material::Blend::Alpha;
             quad(t, nearBlue);
             auto farRed = unlit({1, 0, 0, 0.5f});
             farRed->blend = Material::Blend::Alpha;
             t.MakeMesh(Mesh::Quad(2), farRed, {0, 0, 0.5f});
         },
         32, 32, {64, 0, 128}, 2},
        {"nearer opaque quad hides the farther one",
         [&](GlRenderTest& t) {
             t.MakeMesh(Mesh::Quad(2), unlit({0, 0, 1, 1}), {0, 0, 0.5f});
             quad(t, unlit({1, 0, 0, 1}));
         },
         32, 32, {255, 0, 0}, 1},
        {"disabled renderer draws nothing", [&](GlRenderTest& t) { quad(t, unlit(Color::White()))->SetEnabled(false); },
         32, 32, {0, 0, 0}, 0},
        {"camera picture fills the view behind everything",
         [&](GlRenderTest& t) {
             // This row makes its own camera, because the picture belongs to the camera. There is
             // no mesh, so the probe sees only the background.
             t.MakeCamera({0, 0, -1}, Color::Black())->backgroundTexture = TwoColours({1, 1, 0, 1}, {1, 1, 0, 1});
         },
         32, 32, {255, 255, 0}, 1},
        {"line band in its colours",
         [&](GlRenderTest& t) {
             auto line = Object::Create("Line")->AddComponent<LineRenderer>();
             line->startColor = line->endColor = Color::Red();
             // The view is about 1.15 units high at this distance, so a width of 0.2 covers some
             // 11 of the 64 rows and the centre probe lies well inside the band.
             line->startWidth = line->endWidth = 0.2f;
             std::vector<Vec3> pts{{-1, 0, 0}, {1, 0, 0}};
             line->SetPositions(pts);
         },
         32, 32, {255, 0, 0}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty scene with one camera.
        for (Object* o : SceneManager::GetActiveScene()->GetRootGameObjects()) DestroyImmediate(o);
        // The scene was emptied above, but the render settings are static and need their own reset
        // between rows.
        RenderSettings::ResetStatics();
        // The row is recognised by its name. Renaming it without these words would give it a
        // second camera.
        if (std::string(row.name).find("camera picture") == std::string::npos) MakeCamera();
        row.build(*this);
        RgbaImage img = Render();
        Rgb p = PixelAt(img, row.x, row.y);
        EXPECT_NEAR(p.r, row.expected.r, row.tolerance);
        EXPECT_NEAR(p.g, row.expected.g, row.tolerance);
        EXPECT_NEAR(p.b, row.expected.b, row.tolerance);
    }
}

TEST_F(GlRenderTest, CamerasDrawInDepthOrderAndClearAsAsked) {
    // A second camera with a higher depth clears only depth and draws its quad over the first.
    MakeCamera({0, 0, -1}, Color{0, 0, 1, 1});
    // The red background should never show. The corner checks below fail if the second camera
    // clears colour as well as depth.
    auto over = MakeCamera({0, 0, -1}, Color::Red());
    over->depth = 1;
    over->clearFlags = Camera::ClearFlags::Depth;
    // At 20° the view is about 0.35 units high at distance 1, so the 0.1 quad covers some 18 of
    // the 64 pixels: the centre is inside it and the corner at (1, 1) is not.
    over->fieldOfView = 20;  // the quad fills only the middle of its view
    auto m = Material::Create(Color{0, 1, 0, 1});
    m->lit = false;
    MakeMesh(Mesh::Quad(0.1f), m, {0, 0, 0});
    RgbaImage img = Render();
    Rgb centre = PixelAt(img, 32, 32), corner = PixelAt(img, 1, 1);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(corner.b, 255) << "the first camera's clear colour must survive the depth-only clear";
    EXPECT_EQ(corner.r, 0);
}

TEST_F(GlRenderTest, LensFlareGlowsWhereItIsAndAsksEachCameraFirst) {
    MakeCamera({0, 0, -1});
    auto side = MakeCamera({0, 0, -1});
    side->depth = 1;
    // Without a clear, the second camera keeps what the first one drew, so the final picture shows
    // both passes.
    side->clearFlags = Camera::ClearFlags::Nothing;
    auto flare = Object::Create("Flare")->AddComponent<LensFlare>();
    flare->transform()->SetPosition({0, 0, 1});
    flare->color = {1, 0.5f, 0, 1};
    flare->size = 0.5f;
    std::vector<const Camera*> asked;
    // The callback runs before the flare is drawn for a camera, so a brightness set here counts
    // for that same camera. This is how one flare can differ between cameras.
    flare->willRender.Add([&](Camera& cam) {
        asked.push_back(&cam);
        // Only the second camera draws it.
        flare->brightness = &cam == side ? 1.0f : 0.0f;
    });
    RgbaImage img = Render();
    EXPECT_EQ(asked.size(), 2u) << "once for each camera that draws it";
    // Depth 1 puts the second camera last, so it must also be asked last.
    EXPECT_EQ(asked.back(), side);
    Rgb centre = PixelAt(img, 32, 32), corner = PixelAt(img, 2, 2);
    EXPECT_GT(centre.r, 200);
    // The flare's green is half its red, and the ratio holds whatever the exact brightness at the
    // centre. Blue is zero in the colour and must stay so.
    EXPECT_NEAR(centre.g, centre.r / 2, 8);
    EXPECT_EQ(centre.b, 0);
    EXPECT_EQ(corner.r, 0) << "a disc, not the whole view";
    // The callback has to go first, since it would set the brightness back to 1 for the second
    // camera and undo the next line.
    flare->willRender.Clear();
    flare->brightness = 0;
    img = Render();
    EXPECT_EQ(PixelAt(img, 32, 32).r, 0) << "brightness 0 draws nothing";
}

TEST_F(GlRenderTest, SceneMatchesReference) {
    // Set explicitly, so the picture does not depend on the default ambient light. Any change to
    // the values in this test changes the picture, and the reference has to change with it.
    RenderSettings::ambientLight = {0.25f, 0.25f, 0.3f, 1};
    auto cam = MakeCamera({0, 2.2f, -5}, {0.12f, 0.14f, 0.18f, 1});
    // LookAt works from the camera's position, which MakeCamera has already set.
    cam->transform()->LookAt(Vec3(0, 0.4f, 0));
    cam->fieldOfView = 50;
    MakeLight(Light::Type::Directional, {0.4f, -1, 0.6f}, 0.9f);
    MakeLight(Light::Type::Point, {-1.5f, 1.2f, -1}, 1.2f)->color = {1, 0.7f, 0.4f, 1};

    auto floor = Material::Create({0.55f, 0.6f, 0.65f, 1}, "Floor");
    auto checker = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color{0.7f, 0.7f, 0.7f, 1});
    floor->SetMainTexture(checker);
    floor->SetTextureScale("_MainTex", {2, 2});
    MakeMesh(Mesh::Plane(6, 4), floor);

    auto red = MakeMesh(Mesh::Cube(1), Material::Create({0.85f, 0.15f, 0.12f, 1}, "Red"), {-0.8f, 0.5f, 0.3f});
    red->transform()->SetEulerAngles({0, 30, 0});
    auto glow = Material::Create({0.1f, 0.2f, 0.6f, 1}, "Glow");
    glow->SetColor("_EmissionColor", {0.1f, 0.3f, 0.9f, 1});
    // The white half of the map lets the glow through and the black half blocks it, so the sphere
    // shows both in one picture.
    glow->SetTexture("_EmissionMap", TwoColours(Color::White(), Color::Black()));
    MakeMesh(Mesh::Sphere(0.5f), glow, {0.9f, 0.55f, 0.2f});
    auto glass = Material::Create({1, 1, 1, 0.35f}, "Glass");
    glass->blend = Material::Blend::Alpha;
    glass->doubleSided = true;
    // The glass stands nearer to the camera than the cube and the sphere, so it has to blend over
    // the opaque meshes behind it.
    MakeMesh(Mesh::Quad(1.2f), glass, {0.2f, 0.6f, -0.9f});

    auto line = Object::Create("Line")->AddComponent<LineRenderer>();
    line->startColor = Color::Red();
    line->endColor = {1, 1, 0, 1};
    line->startWidth = 0.03f;
    line->endWidth = 0.08f;
    // The middle point is raised to 1.6, so the band bends there while its width and colour run
    // from one end to the other.
    std::vector<Vec3> pts{{-2, 0.05f, -1.5f}, {0, 1.6f, 0}, {2, 0.05f, -1.5f}};
    line->SetPositions(pts);

    RgbaImage img = Render(320, 240);
    // A single camera was made, so a higher count would mean one left over from elsewhere.
    EXPECT_EQ(offscreen->renderer().stats().cameras, 1);
    // MatchReference gives an empty string for a match, so comparing with "" prints its message
    // when the pictures differ.
    EXPECT_EQ(test::MatchReference(img, "scene_3d.png"), "");
}

}  // namespace
}  // namespace vistel
