// The AR view drawn offscreen: the simulated room as the camera image behind the rig's
// camera, with an object standing where a raycast from the screen centre met the floor.

#include <gtest/gtest.h>

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_fixture.h"
#include "platform/core/transform.h"
#include "platform/media/texture.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/reference_image.h"

namespace vistel::test {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const RgbaImage& img, int x, int yFromTop) {
    const uint8_t* p = img.pixels.data() + (size_t(yFromTop) * size_t(img.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

class ArView : public ArTest {
protected:
    ArView() : ArTest(SimRoom::Default()) {}
    void SetUp() override {
        RenderSettings::ResetStatics();
        auto r = OffscreenRenderer::Create(0);
        ASSERT_TRUE(r) << r.error();
        offscreen = std::move(*r);
        Screen::SetSize(270, 480);
    }
    std::unique_ptr<OffscreenRenderer> offscreen;
};

TEST_F(ArView, TheRoomIsTheCameraImageAndAPlacedObjectStandsOnItsFloor) {
    ArRig rig = BuildArRig();
    rig.planes->requestedDetectionMode = kPlaneDetectionHorizontal;
    rig.camera->clearFlags = Camera::ClearFlags::SolidColor;
    rig.camera->backgroundColor = Color::Black();
    rig.camera->nearClipPlane = 0.05f;
    auto* background = rig.camera->gameObject()->AddComponent<ARCameraBackground>();
    sim->SetPlaneDelay(0);
    Steps(2);

    // An anchor where the screen centre meets the floor, with a red box standing on it.
    std::vector<ArRaycastHit> hits;
    ASSERT_TRUE(rig.raycast->Raycast({135, 240}, hits, kPlaneWithinPolygon));
    ARAnchor* anchor = rig.anchors->AddAnchor(hits[0].pose);
    ASSERT_NE(anchor, nullptr);
    Object* box = Object::Create("Box", anchor->gameObject());
    box->transform().SetLocalPosition({0, 0.15f, 0});
    box->AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube(0.3f);
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create({0.8f, 0.15f, 0.1f, 1}, "Red"));
    Object* sun = Object::Create("Sun");
    sun->AddComponent<Light>()->type = Light::Type::Directional;
    sun->transform().SetRotation(math::LookRotation({0.3f, -1, 0.5f}));
    Step();

    auto img = offscreen->Render(270, 480);
    ASSERT_TRUE(img) << img.error();
    ASSERT_TRUE(background->image());
    EXPECT_EQ(rig.camera->backgroundTexture, background->image());
    EXPECT_EQ(background->image()->width(), 135) << "half the view's resolution";

    Rgb floor = PixelAt(*img, 135, 460);
    EXPECT_GT(floor.r, floor.b + 25) << "oak floor near the bottom";
    Rgb wall = PixelAt(*img, 135, 20);
    EXPECT_GT(wall.b, 150) << "a light wall at the top";
    // The box covers the screen centre and its base sits a little below it.
    Rgb centre = PixelAt(*img, 135, 236);
    EXPECT_GT(centre.r, 2 * centre.g) << "the box";
    EXPECT_EQ(test::MatchReference(*img, "ar_view.png"), "");

    // The image is drawn again only when the camera moves.
    uint64_t version = background->image()->version();
    Step();
    ASSERT_TRUE(offscreen->Render(270, 480));
    EXPECT_EQ(background->image()->version(), version);
    sim->Walk(0, 0, 5, 0);
    Step();
    ASSERT_TRUE(offscreen->Render(270, 480));
    EXPECT_NE(background->image()->version(), version);

    // Without AR the camera shows its own clear colour.
    sim->SetAvailability(ArAvailability::Unsupported);
    Step();
    auto dark = offscreen->Render(270, 480);
    ASSERT_TRUE(dark);
    EXPECT_FALSE(rig.camera->backgroundTexture);
    Rgb black = PixelAt(*dark, 135, 460);
    EXPECT_LT(black.r + black.g + black.b, 10);
}

}  // namespace
}  // namespace vistel::test
