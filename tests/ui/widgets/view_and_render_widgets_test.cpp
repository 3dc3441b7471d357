// Widgets around cameras and drawing at 60 frames a second: the canvas's event camera,
// the depth picture, objects for the AR or the 3D view, the device camera in an image,
// a line between two objects, a flare dimmed by distance, panning and flip-book
// textures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/vistel_control.h"
#include "ar/ar_camera_reference.h"
#include "platform/core/random.h"
#include "platform/media/texture.h"
#include "platform/media/webcam.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "ui/camera_depth_enable.h"
#include "ui/canvas_interaction_camera.h"
#include "ui/flare_brightness_distance.h"
#include "ui/hide_in_ar.h"
#include "ui/line_render_between.h"
#include "ui/material_uv_pan.h"
#include "ui/raw_image_webcam.h"
#include "ui/uv_particle.h"
#include "widget_fixture.h"

namespace vistel::test {
namespace {

// Cameras, renderers and images are put together with the widget under test, frames are run, and
// the test reads what the widget wrote to its camera, material, texture or line. Where a widget
// reports its choice, the count of log lines shows whether it acted again or just held its state.
// The camera source, the AR camera and the AR flag are static, so they are set before the frame
// that reads them. Timed widgets are checked by frame counts, and the flare is driven by invoking
// its draw event directly.
TEST_F(WidgetTest, InteractionCameraPrefersTheArCameraThenTheMainOne) {
    Object* o = Object::Create("Sign Canvas");
    Canvas* canvas = o->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    o->AddComponent<CanvasInteractionCamera>();
    Frames(2);
    EXPECT_EQ(logs->Count("CanvasInteractionCamera 'Sign Canvas' no main or ar camera found..."), 2)
        << "every frame while there is none";
    auto* main = Object::Create("Main Camera")->AddComponent<Camera>();
    Frames(2);
    EXPECT_EQ(canvas->worldCamera.get(), main);
    // Two frames ran but one line was logged: the choice is reported when it changes, unlike the
    // message for a missing camera.
    EXPECT_EQ(logs->Count("CanvasInteractionCamera 'Sign Canvas' using main cam : Main Camera"), 1);
    Object* rig = Object::Create("AR Camera");
    auto* ar = rig->AddComponent<Camera>();
    // Keeps the new camera from being taken for the main one, so it can be chosen through the AR
    // reference alone.
    ar->mainCamera = false;
    ARCameraReference::ARCamera = ar;
    Frames(2);
    EXPECT_EQ(canvas->worldCamera.get(), ar);
    EXPECT_EQ(logs->Count("CanvasInteractionCamera 'Sign Canvas' using AR cam : AR Camera"), 1);
    // The rig goes: back to the main camera.
    DestroyImmediate(rig);
    Frame();
    // The test does not clear ARCamera; once its object is destroyed the widget no longer counts
    // it and falls back.
    EXPECT_EQ(canvas->worldCamera.get(), main);
    // Going back to a camera used earlier is a new change, so it is logged a second time.
    EXPECT_EQ(logs->Count("CanvasInteractionCamera 'Sign Canvas' using main cam : Main Camera"), 2);
}

TEST_F(WidgetTest, DepthEnableAsksItsCameraForTheDepthPicture) {
    auto* cam = Object::Create("Camera")->AddComponent<Camera>();
    Object::Create("Effects")->AddComponent<CameraDepthEnable>()->m_camera = cam;
    // Checked before the first frame, so that the later true can be credited to the widget.
    EXPECT_FALSE(cam->depthNormals);
    Frame();
    EXPECT_TRUE(cam->depthNormals);
}

TEST_F(WidgetTest, HideInArSwitchesObjectsWithTheCameraRig) {
    Object* shadow = Object::Create("Contact Shadow");
    Object* floor = Object::Create("Studio Floor");
    // Both objects start in the state that is wrong for the 3D view, so the first frame has to
    // switch the two of them.
    floor->SetActive(false);
    auto* hide = Object::Create("Switch")->AddComponent<HideInAR>();
    hide->visibleInAR = {shadow};
    hide->hiddenInAR = {floor};
    VistelControl::isCameraInstanceAR = false;
    Frame();
    EXPECT_FALSE(shadow->activeSelf());
    EXPECT_TRUE(floor->activeSelf());
    VistelControl::isCameraInstanceAR = true;
    Frame();
    EXPECT_TRUE(shadow->activeSelf());
    EXPECT_FALSE(floor->activeSelf());
    // Only objects in the other state are switched: one switched on by hand in AR stays.
    floor->SetActive(true);
    shadow->SetActive(true);
    Frame();
    // The floor is in the hidden list, so switching it on by hand lasts until the next frame; the
    // shadow is already as it should be.
    EXPECT_FALSE(floor->activeSelf());
    EXPECT_TRUE(shadow->activeSelf());
}

// Cameras of a phone: one facing away, two facing the user; each picture a plain
// colour that changes with every picture taken.
class PhoneCameras : public WebCamSource {
public:
    std::vector<WebCamDevice> Devices() override {
        // The wide front camera has a size that fits the default limit, so picking by size alone
        // would be noticed: the later front camera has to win.
        return {{"Back", false, {{1920, 1080, 30}}},
                {"Front Wide", true, {{320, 240, 30}}},
                {"Front", true, {{160, 120, 30}, {640, 480, 30}, {1280, 720, 30}}}};
    }
    bool Capture(const std::string& device, double seconds, Texture2D& frame) override {
        // Recorded before the shade is computed, so the first picture has shade 10 and not 0.
        captures.push_back(device);
        // Fits a byte up to the 25th picture; the 26th would wrap round to 4.
        const uint8_t shade = uint8_t(captures.size() * 10);
        auto px = frame.mutablePixels();
        // Four bytes a pixel: the same shade in red, green and blue, and full alpha.
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = shade, px[i + 3] = 255;
        return true;
    }
    std::vector<std::string> captures;
};

struct WebcamCase {
    const char* name;
    int maxWidth;
    int width, height;
};
void PrintTo(const WebcamCase& c, std::ostream* os) { *os << c.name; }

class Webcam : public WidgetTest, public ::testing::WithParamInterface<WebcamCase> {};

TEST_P(Webcam, ShowsTheLastFrontCameraAtTheLargestSizeBelowTheLimit) {
    const WebcamCase& c = GetParam();
    // Shared with the webcam code, so the test can still read the captures after the widget is
    // destroyed.
    auto cams = std::make_shared<PhoneCameras>();
    // Has to come before the object is switched on, because the widget picks its device when it
    // starts.
    WebCamTexture::SetSource(cams);
    Object* o = Inactive("Mirror");
    RawImage* image = o->AddComponent<RawImage>();
    auto material = Material::Create();
    image->material = material;
    auto* webcam = o->AddComponent<RawImageWebcam>();
    webcam->img = image;
    webcam->maxWidth = c.maxWidth;
    o->SetActive(true);
    Frame();
    ASSERT_NE(webcam->webcam(), nullptr);
    EXPECT_TRUE(logs->Has(LogType::Log, "RawImageWebcam using Front : " + std::to_string(c.width) + "x" +
                                            std::to_string(c.height)));
    // The picture's shape is put into the x scale and y stays 1: 160 x 120 gives 1.333.
    EXPECT_NEAR(o->transform().localScale().x, float(c.width) / float(c.height), 1e-6f);
    EXPECT_EQ(o->transform().localScale().y, 1);
    // The texture goes both to the image and to its material, so both places are checked.
    EXPECT_EQ(image->texture, webcam->webcam()->texture());
    EXPECT_EQ(material->mainTexture(), webcam->webcam()->texture());
    EXPECT_EQ(webcam->webcam()->texture()->width(), c.width);
    EXPECT_EQ(webcam->webcam()->requestedFPS(), 12);
    EXPECT_EQ(cams->captures, std::vector<std::string>{"Front"}) << "the first picture at once";

    // A second of frames: twelve pictures a second, each written into the texture.
    Frames(60);
    // One picture at the start plus 12 in the 60 frames that follow. The last one has shade 130,
    // which the next check reads back from the texture.
    EXPECT_EQ(webcam->webcam()->frameCount(), 13);
    EXPECT_EQ(webcam->webcam()->texture()->GetPixel(0, 0).r, float(13 * 10) / 255.0f);
    DestroyImmediate(o);
    // A sixth of a second is two pictures' time at 12 a second, so a camera still running would
    // add to the list.
    Frames(10);
    EXPECT_EQ(cams->captures.size(), 13u) << "a destroyed mirror stops its camera";
}

// The front camera offers widths 160, 640 and 1280. Below 512 just 160 fits, below 1000 the choice
// is 640, and below 100 nothing fits, so the first size listed is used.
INSTANTIATE_TEST_SUITE_P(Widgets, Webcam,
                         ::testing::Values(WebcamCase{"DefaultLimit", 512, 160, 120},
                                           WebcamCase{"WiderLimit", 1000, 640, 480},
                                           WebcamCase{"NoneNarrowEnoughTakesTheFirst", 100, 160, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, WebcamWithoutCamerasShowsNothing) {
    class NoCameras : public WebCamSource {
    public:
        std::vector<WebCamDevice> Devices() override { return {}; }
        bool Capture(const std::string&, double, Texture2D&) override { return false; }
    };
    WebCamTexture::SetSource(std::make_shared<NoCameras>());
    Object* o = Object::Create("Mirror");
    auto* webcam = o->AddComponent<RawImageWebcam>();
    webcam->img = o->AddComponent<RawImage>();
    Frame();
    EXPECT_EQ(webcam->webcam(), nullptr);
    EXPECT_EQ(webcam->img->texture, nullptr);
    EXPECT_TRUE(logs->Has(LogType::Warning, "RawImageWebcam: the device has no camera"));
}

TEST_F(WidgetTest, SimulatedCamerasShowAMovingPattern) {
    // No source is set in this test, so the two simulated devices answer.
    std::vector<WebCamDevice> devices = WebCamTexture::devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[1].isFrontFacing);
    WebCamTexture cam(devices[1].name, 64, 48, 12);
    cam.Play();
    // A quarter of the way across: the light band passes there half a second after the start.
    Color first = cam.texture()->GetPixel(16, 24);
    Frames(30);
    EXPECT_GT(cam.frameCount(), 1);
    // The pixel is sampled at x = 16 of 64, and 30 frames are half a second, when the band is
    // brightest near there.
    EXPECT_GT(cam.texture()->GetPixel(16, 24).r, first.r) << "the band has moved on";
    cam.Stop();
    const int frames = cam.frameCount();
    Frames(30);
    // Half a second without a new picture; at 12 a second a running camera would have taken about
    // six.
    EXPECT_EQ(cam.frameCount(), frames);
}

TEST_F(WidgetTest, LineBetweenTwoObjectsIsLaidOnceOrFollowsThem) {
    Object* from = Object::Create("From");
    Object* to = Object::Create("To");
    to->transform().SetPosition({9, 0, 0});
    Object* o = Inactive("Wire");
    LineRenderer* line = o->AddComponent<LineRenderer>();
    auto* between = o->AddComponent<LineRenderBetween>();
    between->line = line;
    between->fromTransform = &from->transform();
    between->toTransform = &to->transform();
    o->SetActive(true);
    Frame();
    ASSERT_EQ(line->positionCount(), 10);
    // Ten points divide the way into nine equal steps, so with the ends 9 apart point i lies at x
    // = i.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Near(line->GetPosition(i), {float(i), 0, 0})) << i;
    to->transform().SetPosition({0, 0, 9});
    Frames(3);
    EXPECT_TRUE(Near(line->GetPosition(9), {9, 0, 0})) << "laid once without updateLine";
    between->updateLine = true;
    between->curve = Curve::EaseInOut();
    Frame();
    EXPECT_TRUE(Near(line->GetPosition(9), {0, 0, 9}));
    // The curve bends the spacing and not the path: point 3 is 3/9 of the way, and the curve's
    // value there says how far along the straight line it is put.
    EXPECT_TRUE(Near(line->GetPosition(3), Vec3(0, 0, 9) * Curve::EaseInOut().Evaluate(3.0f / 9)));
}

TEST_F(WidgetTest, FlareBrightnessFollowsTheDistanceToEachDrawingCamera) {
    Object* o = Inactive("Lamp Flare");
    LensFlare* flare = o->AddComponent<LensFlare>();
    auto* dim = o->AddComponent<FlareBrightnessDistance>();
    dim->minDistance = 1;
    dim->maxDistance = 5;
    // Brightness for the near end; the one for the far end is lower, so the flare dims as the
    // camera moves away.
    dim->minBrightness = 1;
    dim->maxBrightness = 0.2f;
    o->SetActive(true);
    EXPECT_EQ(dim->flare.get(), flare) << "its own flare";
    struct {
        float distance, brightness;
    } rows[] = {{0.5f, 0.5f}, {1, 0.5f}, {3, 0.3f}, {5, 0.1f}, {40, 0.1f}};
    for (auto row : rows) {
        auto* cam = Object::Create("Camera")->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -row.distance});
        // The draw event is raised by hand for this camera, so no frame is needed. Repeated calls
        // do not add up: 0.5 and 1 give the same result.
        flare->willRender.Invoke(*cam);
        EXPECT_NEAR(flare->brightness, row.brightness, 1e-6f) << row.distance;
    }
    o->SetActive(false);
    // Switching off removes the listener, so later draws no longer change the brightness.
    EXPECT_TRUE(flare->willRender.Empty()) << "a switched-off flare is left alone";
}

TEST_F(WidgetTest, UvPanSlidesItsOwnMaterialsTexture) {
    auto shared = Material::Create();
    Object* o = Inactive("Water");
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(shared);
    auto* pan = o->AddComponent<MaterialUVPan>();
    pan->m_offsetSpeed = {0.5f, -0.25f};
    o->SetActive(true);
    Frames(60);
    // Panning needs a private copy of the material; writing to the shared one would move the
    // texture on other objects that use it.
    ASSERT_TRUE(r->HasOwnMaterial());
    EXPECT_EQ(pan->m_mat.get(), r->material());
    // One second at the set speed. The offset may go below zero and is not wrapped into 0 to 1
    // here.
    EXPECT_TRUE(Near(Vec3(r->material()->mainTextureOffset(), 0), {0.5f, -0.25f, 0}));
    EXPECT_EQ(shared->mainTextureOffset(), Vec2(0, 0)) << "the shared material is left as it was";
}

TEST_F(WidgetTest, UvPanDrawsItsSpeedWhenItFirstRuns) {
    Random::InitState(3);
    int reversed = 0;
    for (int i = 0; i < 20; ++i) {
        Object* o = Inactive("Beam");
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create());
        auto* pan = o->AddComponent<MaterialUVPan>();
        pan->randomSpeed = true;
        // The limits bound the size of the speed and the sign is drawn as well, so y lands in 1 to
        // 3 or -3 to -1.
        pan->speedMin = {0, 1};
        pan->speedMax = {0, 3};
        o->SetActive(true);
        Frame();
        // Equal limits leave nothing to draw, and a reversed zero still compares equal to 0.
        EXPECT_EQ(pan->m_offsetSpeed.x, 0);
        EXPECT_GE(std::abs(pan->m_offsetSpeed.y), 1);
        EXPECT_LE(std::abs(pan->m_offsetSpeed.y), 3);
        reversed += pan->m_offsetSpeed.y < 0;
    }
    EXPECT_GT(reversed, 2);
    EXPECT_LT(reversed, 18);
}

TEST_F(WidgetTest, UvParticleShowsEachCellInTurnAndStopsAfterTheLastWithoutLoop) {
    Object* o = Inactive("Smoke");
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create());
    auto* uv = o->AddComponent<UVparticle>();
    uv->loop = false;
    o->SetActive(true);
    Frame();
    EXPECT_EQ(uv->m_frameCount, 16);
    EXPECT_FLOAT_EQ(uv->m_frameDelay, 1.0f / 16);
    // The first cell is not fixed, so the test accepts any index on the sheet and then sets its
    // own.
    EXPECT_GE(uv->m_frame, 0);
    EXPECT_LT(uv->m_frame, 16);
    uv->m_frame = 0;  // from the first cell, so that the whole sheet is seen

    std::vector<int> changedAt;
    std::vector<Vec2> cells;
    Vec2 last = r->material()->GetTextureOffset("_MainTex");
    // Frame 1 has already run. Sixteen cells of 4 frames take 64, so the rest of the loop would
    // catch a change after the last cell.
    for (int f = 2; f <= 90; ++f) {
        Frame();
        Vec2 now = r->material()->GetTextureOffset("_MainTex");
        // The second condition records cell 0 even if the sheet already stood there and the offset
        // did not change; m_frame is 1 once that cell has been shown.
        if (now != last || (cells.empty() && uv->m_frame == 1)) {
            changedAt.push_back(f);
            cells.push_back(now);
            EXPECT_EQ(r->material()->GetTextureOffset("_BumpMap"), now) << "every channel";
        }
        last = now;
    }
    // Must stop on a wrong count, because the checks below index into the list.
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells.front(), Vec2(0, 1));
    // Four cells to a row, counted down from y = 1: cell 5 is column 1, row 1, so (0.25, 1 -
    // 0.25).
    EXPECT_EQ(cells[5], Vec2(0.25f, 0.75f));
    EXPECT_EQ(cells.back(), Vec2(0.75f, 0.25f));
    // 1/16 s is 3.75 frames, so a change falls on the 4th. What is left over is not carried on;
    // otherwise some gaps would be 3.
    for (size_t i = 1; i < changedAt.size(); ++i) EXPECT_EQ(changedAt[i] - changedAt[i - 1], 4) << "about every 1/16 s";
    EXPECT_FALSE(uv->animate);
    EXPECT_EQ(logs->Count("Smoke ended animation"), 1);
    o->SendMessage("Animate");  // stored calls switch it on again
    Frame();
    EXPECT_TRUE(uv->animate);
    // The restart begins at the first cell, not at the one where it stopped.
    EXPECT_EQ(r->material()->GetTextureOffset("_MainTex"), Vec2(0, 1));
}

}  // namespace
}  // namespace vistel::test
