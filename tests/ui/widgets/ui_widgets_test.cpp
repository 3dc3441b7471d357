// The small UI widgets at 60 frames a second: rectangles turned and resized, filling
// indicators, the loader animation, clock labels, the watermark and the web link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/vistel_password_modal.h"
#include "platform/anim/animator.h"
#include "platform/core/fields.h"
#include "platform/device/application.h"
#include "platform/device/wall_clock.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/loader_anim.h"
#include "ui/simple_external_i_url.h"
#include "ui/time_display.h"
#include "ui/ui_fit_width_to_height.h"
#include "ui/ui_ping_pong.h"
#include "ui/ui_rotate.h"
#include "ui/watermark_display.h"
#include "widget_fixture.h"

namespace vistel::test {
namespace {

// Small widgets are set up on bare objects, run for a known number of frames and checked through
// the image, text or rectangle they write to. Frame counts stand for time, 60 to a second, so
// expected fills, angles and offsets follow from frames times speed. Widgets that find their own
// image or rectangle, or read settings once at the start, are completed on an inactive object
// before it is switched on. The clock, the signed-in user and the link handler are static state,
// set by a test before the widget reads them.
RectTransform* Rect(const char* name, Vec2 size, Object* parent = nullptr) {
    auto* r = Object::Create(name, parent)->AddComponent<RectTransform>();
    // Both anchors sit on one point, so the size passed here is the one that rect().size()
    // reports, whatever the parent measures.
    r->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    return r;
}

TEST_F(WidgetTest, FitWidthToHeightSwapsTheSourceSidesEveryFrame) {
    RectTransform* source = Rect("Picture", {300, 100});
    RectTransform* target = Rect("Frame", {10, 10});
    auto* fit = Object::Create("Fit")->AddComponent<UIFitWidthToHeight>();
    fit->source = source;
    fit->target = target;
    Frame();
    // Width and height change places: 300 x 100 gives 100 x 300.
    EXPECT_EQ(target->rect().size(), Vec2(100, 300));
    // A second size after the first frame shows that the fit is repeated and not made once at the
    // start.
    source->SetSizeDelta({640, 480});
    Frame();
    EXPECT_EQ(target->rect().size(), Vec2(480, 640));
}

TEST_F(WidgetTest, RotateTurnsItsOwnRectangleAboutItsForwardAxis) {
    Object* o = Inactive("Spinner");
    RectTransform* rect = o->AddComponent<RectTransform>();
    auto* spin = o->AddComponent<UIRotate>();
    spin->speed = -90;  // clockwise on screen, a quarter turn a second
    o->SetActive(true);
    Frames(60);
    // The test leaves this field empty; the component fills it with the rectangle on its own
    // object.
    EXPECT_EQ(spin->rectangle.get(), rect);
    // 60 steps of -1.5 degrees bring the up axis from +y to +x.
    EXPECT_TRUE(Near(rect->up(), math::AngleAxis(-90, kForward) * kUp, 1e-3f)) << math::ToString(rect->up());
    EXPECT_TRUE(Near(rect->forward(), kForward));
}

// Game time, fill amount, fill direction (radial) or origin (vertical) of the wave.
struct WaveCase {
    const char* name;
    int frames;  // of 1/60 s
    // Time times speed folded at 1: 66 frames are 1.1, which gives 2 - 1.1 = 0.9 on the way down,
    // and 135 frames are 2.25, one whole wave of 2 plus 0.25.
    float fill;
    bool rising;
    // Has a default so that most rows can leave it out.
    float speed = 1;
};
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class PingPong : public WidgetTest, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(PingPong, FillFollowsTheTriangleWaveAndItsDirection) {
    const WaveCase& c = GetParam();
    Object* o = Inactive("Indicator");
    // Added before the object is switched on, so that the ping-pong finds an image to take as its
    // own.
    auto* radialImage = o->AddComponent<Image>();
    auto* radial = o->AddComponent<UIRadialPingPong>();
    Object* v = Inactive("Bar");
    auto* barImage = v->AddComponent<Image>();
    barImage->fillMethod = Image::FillMethod::Vertical;
    auto* vertical = v->AddComponent<UIVerticalPingPong>();
    radial->m_speed = vertical->m_speed = c.speed;
    o->SetActive(true);
    v->SetActive(true);
    // No frame has run before this one in the test, so the wave's time is the case's frames
    // divided by 60.
    Frames(c.frames);
    EXPECT_EQ(radial->m_radialImage.get(), radialImage) << "its own image";
    EXPECT_NEAR(radialImage->fillAmount, c.fill, 1e-4f);
    // Clockwise while the fill grows, the other way while it shrinks, so the direction flips at
    // the top and again at empty.
    EXPECT_EQ(radialImage->fillClockwise, c.rising);
    EXPECT_EQ(radial->m_pong, c.rising);
    EXPECT_NEAR(barImage->fillAmount, c.fill, 1e-4f);
    EXPECT_EQ(barImage->fillOrigin, c.rising ? 0 : 1) << "from the bottom while it rises";
    // The widget keeps the amount it wrote last, so the two are equal to the bit.
    EXPECT_EQ(vertical->m_fade, barImage->fillAmount);
}

INSTANTIATE_TEST_SUITE_P(Widgets, PingPong,
                         ::testing::Values(WaveCase{"QuarterRising", 15, 0.25f, true},
                                           WaveCase{"NearTheTopStillRising", 57, 0.95f, true},
                                           WaveCase{"PastTheTopFalling", 66, 0.9f, false},
                                           WaveCase{"AlmostEmptyFalling", 117, 0.05f, false},
                                           WaveCase{"RisingAgain", 135, 0.25f, true},
                                           // Backwards in time the wave is the same: 0 to 1 and back.
                                           WaveCase{"NegativeSpeedRising", 15, 0.25f, true, -1},
                                           WaveCase{"NegativeSpeedFalling", 90, 0.5f, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, VerticalRepeatIsASawtoothBetweenItsLimits) {
    Object* o = Inactive("Bar");
    auto* image = o->AddComponent<Image>();
    auto* repeat = o->AddComponent<UIVerticalRepeat>();
    repeat->m_speed = 2;
    repeat->m_min = 0.2f;
    // A span above m_min, not an upper limit: the fill runs from 0.2 to 0.7.
    repeat->m_delta = 0.5f;
    o->SetActive(true);
    Frames(15);  // a quarter second: half way
    // 0.25 s at speed 2 is 0.5 of a cycle: 0.2 + 0.5 * 0.5 = 0.45.
    EXPECT_NEAR(image->fillAmount, 0.45f, 1e-4f);
    Frames(21);  // 0.6 s: past the wrap, a fifth of the way
    // 36 frames in all are 0.6 s, or 1.2 cycles; the whole cycle is dropped and 0.2 + 0.5 * 0.2 =
    // 0.3 remains.
    EXPECT_NEAR(image->fillAmount, 0.3f, 1e-4f);
}

// A loader item: an image whose state machine moves it from x = 0 to x = 100 along its
// "offset".
Object* LoaderItem() {
    Object* item = Object::Create("Dot");
    // The template stays switched off and outside the loader, so it neither shows nor counts among
    // the children; the loader's copies are switched on.
    item->SetActive(false);
    item->AddComponent<RectTransform>();
    item->AddComponent<Image>();
    auto* anim = item->AddComponent<Animator>();
    anim->parameters.push_back({"offset", Animator::ParameterType::Float});
    // The track is tied to the parameter by its name. An offset of 0.25 puts the item at x = 25,
    // so the item's place reveals which offset reached the state machine.
    anim->tracks.push_back({"offset", Animator::Property::LocalPosition, {0, 0, 0}, {100, 0, 0}});
    return item;
}

TEST_F(WidgetTest, LoaderAnimLaysItsItemsAndRunsThemRoundBehindTheOthers) {
    Object* o = Inactive("Loader");
    RectTransform* root = o->AddComponent<RectTransform>();
    auto* loader = o->AddComponent<LoaderAnim>();
    loader->itemTemplate = LoaderItem();
    loader->count = 4;
    // Seconds for an offset to run from 0 to 1, so a frame adds half its own length, 1/120.
    loader->duration = 2;
    loader->colorA = Color::Red();
    loader->colorB = {0, 0, 1, 1};
    o->SetActive(true);
    Frame();

    ASSERT_EQ(root->childCount(), 4);
    // Stops the test here on a wrong count, since the loops below index into these lists.
    ASSERT_EQ(loader->animators.size(), 4u);
    std::vector<Object*> items;
    // The objects are remembered in their first order, because the loader changes the sibling
    // order later on.
    for (int i = 0; i < 4; ++i) items.push_back(root->GetChild(i)->gameObject());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(items[size_t(i)]->activeSelf());
        // Colours alternate starting with colorB: even items are blue, odd ones red.
        const Color expected = i % 2 == 0 ? Color{0, 0, 1, 1} : Color::Red();
        EXPECT_EQ(items[size_t(i)]->GetComponent<Image>()->color, expected);
        // Items start a quarter apart and have moved by one frame: item 1 is at 0.25 + 0.0083 =
        // 0.2583.
        EXPECT_NEAR(loader->offsets[size_t(i)], i * 0.25f + float(kFrame / 2), 1e-5f);
        EXPECT_EQ(loader->animators[size_t(i)]->GetFloat("offset"), loader->offsets[size_t(i)]);
        EXPECT_NEAR(items[size_t(i)]->transform().localPosition().x, 100 * loader->offsets[size_t(i)], 1e-3f)
            << "the state machine turns the offset into the item's place in the same frame";
    }
    // Half a second on, the last item has passed the end: it starts again behind the others.
    Frames(30);
    // Item 3 goes from 0.7583 to 1.0083 and 1 is taken off, not reset to 0, so the spacing to the
    // other items is kept.
    EXPECT_NEAR(loader->offsets[3], 1.0f + float(kFrame / 2) - 1, 1e-4f);
    // First among the siblings means drawn first, and so beneath the others.
    EXPECT_EQ(root->GetChild(0)->gameObject(), items[3]);
    EXPECT_EQ(items[3]->transform().GetSiblingIndex(), 0);
    EXPECT_NEAR(items[3]->transform().localPosition().x, 100 * loader->offsets[3], 1e-3f);
    EXPECT_NEAR(loader->offsets[0], 0.25f + float(kFrame / 2), 1e-4f);
}

TEST_F(WidgetTest, LoaderAnimWithoutTemplateSaysSoAndLaysNothing) {
    Object* o = Object::Create("Loader");
    o->AddComponent<RectTransform>();
    o->AddComponent<LoaderAnim>();
    // Two frames cover both the first run and a later update with nothing to lay out.
    Frames(2);
    EXPECT_EQ(o->transform().childCount(), 0);
    EXPECT_TRUE(logs->Has(LogType::Error, "LoaderAnim 'Loader': no item template"));
}

TEST_F(WidgetTest, ClockLabelsShowTheLocalTimeAndDate) {
    // The last field is the weekday counted from Sunday as 0, so 4 reads as Thursday.
    WallClock::SetFixed({2024, 5, 9, 9, 5, 7, 4});
    Text* time = Object::Create("Time")->AddComponent<Text>();
    Text* date = Object::Create("Date")->AddComponent<Text>();
    Object::Create("Clock")->AddComponent<TimeDisplay>()->display = time;
    Object::Create("Calendar")->AddComponent<DateDisplay>()->display = date;
    Frame();
    // Hours, minutes and seconds are padded to two digits, while the day in the date below is not.
    EXPECT_EQ(time->text, "09:05:07");
    EXPECT_EQ(date->text, "Thursday, 9 May 2024");
    WallClock::SetFixed({2024, 12, 31, 23, 59, 59, 2});
    Frame();
    EXPECT_EQ(time->text, "23:59:59") << "every frame";
    EXPECT_EQ(date->text, "Tuesday, 31 December 2024");
}

struct WatermarkCase {
    const char* name;
    // A negative number leaves the component's own setting in place. newLines is not the number of
    // breaks: 2 puts a single one between two names.
    int count, newLines;
    const char* text;
};
void PrintTo(const WatermarkCase& c, std::ostream* os) { *os << c.name; }

class Watermark : public WidgetTest, public ::testing::WithParamInterface<WatermarkCase> {};

TEST_P(Watermark, RepeatsTheSignedInUserName) {
    const WatermarkCase& c = GetParam();
    // Set before the object is switched on, since the label's text is made once from the user
    // known at that time.
    VistelPasswordModal::SetUser("anna");
    Object* o = Inactive("Watermark");
    Text* label = o->AddComponent<Text>();
    auto* mark = o->AddComponent<WatermarkDisplay>();
    mark->output = label;
    // Zero counts as a real setting here, which the case without copies needs to get an empty
    // text.
    if (c.count >= 0) mark->count = c.count;
    if (c.newLines >= 0) mark->newLines = c.newLines;
    o->SetActive(true);
    Frame();
    EXPECT_EQ(label->text, c.text);
    VistelPasswordModal::SetUser("ben");
    Frame();
    EXPECT_EQ(label->text, c.text) << "only when it first runs";
}

// Breaks stand between the names and not after the last: four copies have three gaps, and one copy
// has none.
INSTANTIATE_TEST_SUITE_P(Widgets, Watermark,
                         ::testing::Values(WatermarkCase{"Defaults", -1, -1, "anna\n\nanna\n\nanna\n\nanna"},
                                           WatermarkCase{"OnceWithoutBreak", 1, -1, "anna"},
                                           WatermarkCase{"OneLineApart", 2, 2, "anna\nanna"},
                                           WatermarkCase{"NoCopies", 0, -1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, ExternalUrlButtonLogsAndOpensTheAddress) {
    std::vector<std::string> opened;
    // The handler writes into a local vector by reference, so it must be removed before the test
    // returns.
    Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
    Object* o = Object::Create("Shop");
    o->AddComponent<SimpleExternalIUrl>()->externalUrl = "https://example.com/shop?item=1";
    // The method is called by its name, as a stored button call would do; true means that the
    // object had a receiver for it.
    EXPECT_TRUE(o->SendMessage("OnOpen"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/shop?item=1"});
    EXPECT_TRUE(logs->Has(LogType::Log, "SimpleExternalIUrl.OnOpen externalUrl:https://example.com/shop?item=1"));
    // Takes the handler off while the vector still exists; a later opening of a link would
    // otherwise write to a dead object.
    Application::SetOpenUrlHandler({});
}

}  // namespace
}  // namespace vistel::test
