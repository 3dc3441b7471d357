// Buttons, toggles, text inputs, scroll views, colour transitions and rich text.

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_pointer.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

// Exercises the text parser on plain strings, and then the interactive controls through simulated
// input. The control tests build elements on a shared canvas, queue finger, key or text input, and
// step frames so that the controls react. Results are read from three places: the callbacks that
// ran, the control's own state, and the tint, text or position of the graphics it drives. Input
// that is queued takes effect at the next Step, so the order of the two matters throughout.
struct RichCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
};
void PrintTo(const RichCase& c, std::ostream* os) { *os << c.name; }

class Rich : public ::testing::TestWithParam<RichCase> {};

const Color W = Color::White();
// The tag's alpha byte 80 is hexadecimal for 128, hence 128 / 255 and not exactly one half.
const Color kRedHalf{1, 0, 0, 128.0f / 255};

// Size 14 and white are the base style, which text outside any tag keeps and which returns once a
// tag closes.
TEST_P(Rich, ParsesIntoStyledRuns) {
    EXPECT_EQ(RichText::Parse(GetParam().text, 14, W), GetParam().runs);
}

// A tag that cannot be used stays in the output as literal text and joins the run around it. Sizes
// differ by value: 500 is held to 256 and 0.01 to 1, but 0 counts as a bad value and leaves the
// tag as text. In the last case the value would read as 1, yet its closing bracket comes too late
// for it to be taken as a tag.
INSTANTIATE_TEST_SUITE_P(
    Text, Rich,
    ::testing::Values(
        RichCase{"Plain", "Grüß Gott", {{"Grüß Gott", 14, W}}},
        RichCase{"LetterSpacingBlanks", "ab<size=3> </size>c", {{"ab", 14, W}, {" ", 3, W}, {"c", 14, W}}},
        RichCase{"ColourWithAlpha", "x<color=#FF000080>y</color>", {{"x", 14, W}, {"y", 14, kRedHalf}}},
        RichCase{"NestedTags", "<color=red><size=20>A</size>B</color>",
                 {{"A", 20, Color::Red()}, {"B", 14, Color::Red()}}},
        RichCase{"BoldAndItalic", "<b>a<i>b</i></b>", {{"a", 14, W, true}, {"b", 14, W, true, true}}},
        RichCase{"UnknownTagIsText", "<u>x</u>", {{"<u>x</u>", 14, W}}},
        RichCase{"BadValuesAreText", "<size=0>a<color=#12>b", {{"<size=0>a<color=#12>b", 14, W}}},
        RichCase{"MismatchedCloseIsText", "<b>a</i>b</b>", {{"a</i>b", 14, W, true}}},
        RichCase{"OpenTagRunsToTheEnd", "a<size=9>b", {{"a", 14, W}, {"b", 9, W}}},
        RichCase{"LoneBracket", "1 < 2 > 0", {{"1 < 2 > 0", 14, W}}},
        RichCase{"SizesAreHeldWithinRange", "<size=500>a</size><size=0.01>b", {{"a", 256, W}, {"b", 1, W}}},
        RichCase{"ATagClosedTooFarOnIsText",
                 "<size=000000000000000000000000000000000000000000000000000000000001>x",
                 {{"<size=000000000000000000000000000000000000000000000000000000000001>x", 14, W}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blank inside the size tag is content, so it survives between Z and a.
TEST(RichText, StripKeepsOnlyTheText) {
    EXPECT_EQ(RichText::Strip("Z<size=40> </size>a<color=#00ff00ff>ż</color>"), "Z aż");
}

// Gives the control tests one canvas and a way to place elements on it. The member initialiser
// runs after the UiTest base is built and before a derived constructor body, which Scrolling
// relies on.
class Controls : public UiTest {
protected:
    Canvas* canvas = MakeCanvas();
    RectTransform* Box(const std::string& name, float x, float y, float w = 100, float h = 50) {
        RectTransform* rt = MakeBox(name, canvas->gameObject(), x, y, w, h);
        // The image is what pointers hit, and a Selectable on the same object takes it as its
        // default target graphic.
        rt->gameObject()->AddComponent<Image>();
        return rt;
    }
};

TEST_F(Controls, ButtonRunsStoredCallsThenCodeHandlers) {
    Button* b = Box("B", 0, 0)->gameObject()->AddComponent<Button>();
    RectTransform* panel = Box("Panel", 200, 0);
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    Object* extra = Object::Create("Extra", canvas->gameObject());
    Strings order;
    // Recording the alpha at call time proves the order: the first three characters of 0.500000
    // can appear only if the stored SetAlpha call has already run.
    b->onClick.Add([&] { order.push_back("code alpha=" + std::to_string(group->alpha).substr(0, 3)); });
    b->onClickCalls.push_back(StoredCall::To(group, "SetAlpha", 0.5));
    // The target may be the object itself, as here, or one of its components, as in the calls
    // before and after.
    b->onClickCalls.push_back(StoredCall::To(extra, "SetActive", false));
    b->onClickCalls.push_back(StoredCall::To(panel->gameObject()->GetComponent<Image>(), "SetEnabled", false));
    // An unknown operation logs a warning and does not stop the click: the code handler, which
    // comes after the stored calls, still runs.
    b->onClickCalls.push_back(StoredCall::To(extra, "NoSuchOperation"));
    TapAt({50, 25});
    EXPECT_EQ(order, Strings{"code alpha=0.5"});
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_FALSE(panel->gameObject()->GetComponent<Image>()->enabled());
    EXPECT_TRUE(logs->Has(LogType::Warning, "StoredCall: no component of 'Extra' has an operation NoSuchOperation"));
}

TEST_F(Controls, ButtonMessagesFromScenes) {
    Button* b = Box("B", 0, 0)->gameObject()->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    // Press by message counts as a click. The later direct Press is refused because the message in
    // between turned interactable off, so the count stays at 1.
    EXPECT_TRUE(b->gameObject()->SendMessage("Press"));
    EXPECT_TRUE(b->gameObject()->SendMessage("SetInteractable", false));
    EXPECT_FALSE(b->Press());
    EXPECT_EQ(clicks, 1);
    // A call with a method but no target reports failure and logs a warning.
    StoredCall dangling;
    dangling.method = "Press";
    EXPECT_FALSE(dangling.Invoke());
    EXPECT_TRUE(logs->Has(LogType::Warning, "StoredCall: the target of Press is missing"));
}

TEST_F(Controls, CopiedButtonsCallIntoTheCopy) {
    RectTransform* root = Box("Dialog", 0, 0, 300, 300);
    RectTransform* close = MakeBox("Close", root->gameObject(), 0, 0, 50, 50);
    close->gameObject()->AddComponent<Image>();
    auto* b = close->gameObject()->AddComponent<Button>();
    // The target lies inside the hierarchy about to be copied, so Instantiate has to redirect it
    // to the matching object in the copy.
    b->onClickCalls.push_back(StoredCall::To(root->gameObject(), "SetActive", false));
    root->gameObject()->SetActive(false);  // an inactive template
    Object* copy = Instantiate(root->gameObject(), canvas->transform());
    copy->SetActive(true);
    // The copy lies at the same place as the template, but the inactive template cannot take the
    // tap.
    TapAt({25, 25});
    EXPECT_FALSE(copy->activeSelf()) << "the copy closed itself";
    EXPECT_FALSE(root->gameObject()->activeSelf());
    EXPECT_EQ(copy->transform().GetChild(0)->gameObject()->GetComponent<Button>()->onClickCalls[0].targetObject.get(), copy);
}

TEST_F(Controls, ToggleNotifiesOnlyOnChangeAndNotWhenSilent) {
    RectTransform* rt = Box("T", 0, 0);
    RectTransform* check = MakeBox("Check", rt->gameObject(), 0, 0, 10, 10);
    auto* mark = check->gameObject()->AddComponent<Image>();
    auto* t = rt->gameObject()->AddComponent<Toggle>();
    t->graphic = mark;
    RectTransform* mirrorRt = Box("Mirror", 200, 0);
    auto* mirror = mirrorRt->gameObject()->AddComponent<Toggle>();
    StoredCall follow = StoredCall::To(mirror, "SetIsOnWithoutNotify");
    // With a dynamic argument the call passes on the event's own value, so the mirror receives
    // true when the toggle goes on.
    follow.argKind = StoredCall::ArgKind::Dynamic;
    t->onValueChangedCalls.push_back(follow);
    std::vector<bool> seen;
    t->onValueChanged.Add([&](bool on) { seen.push_back(on); });

    // The silent setter still updates the graphic; what it leaves out is the callbacks.
    t->SetIsOnWithoutNotify(false);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(mark->tint.a, 0) << "the check mark shows the state";
    t->SetIsOn(false);
    EXPECT_TRUE(seen.empty()) << "no change, no call";
    TapAt({50, 25});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(mirror->isOn());
    EXPECT_EQ(mark->tint.a, 1);
    // Switching interactable off blocks the tap but leaves the toggle on, so neither the state nor
    // the callback count moves.
    t->interactable = false;
    TapAt({50, 25});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Controls, InputFieldTakesTypingWhileFocusedAndEndsOnReturn) {
    RectTransform* rt = Box("Pass", 0, 0, 200, 40);
    RectTransform* label = MakeBox("Label", rt->gameObject(), 0, 0, 200, 40);
    auto* shown = label->gameObject()->AddComponent<Text>();
    RectTransform* hint = MakeBox("Hint", rt->gameObject(), 0, 0, 200, 40);
    auto* placeholder = hint->gameObject()->AddComponent<Text>();
    auto* field = rt->gameObject()->AddComponent<InputField>();
    field->textComponent = shown;
    field->placeholder = placeholder;
    field->contentType = InputField::ContentType::Password;
    // The limit counts characters, not bytes: ą takes two bytes in UTF-8 but uses up one of the
    // six.
    field->characterLimit = 6;
    Strings ended;
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });

    // Text typed without focus is dropped, not kept for later: after the tap the field holds only
    // what is typed from then on.
    Input::TypeText("ignored");
    Step();
    EXPECT_EQ(field->text(), "") << "not focused";
    TapAt({100, 20});
    EXPECT_TRUE(field->isFocused());
    Input::TypeText("pąss");
    Step();
    EXPECT_EQ(field->text(), "pąss");
    EXPECT_EQ(shown->text, "****") << "one star per character";
    EXPECT_FALSE(placeholder->enabled());
    // Both inputs fall into one frame and are applied in order: pąss loses its last letter, then
    // w, o and r fill the six places and d is cut off.
    Input::PressKey(KeyCode::Backspace);
    Input::TypeText("word");
    Step();
    EXPECT_EQ(field->text(), "pąswor") << "the last character went, then the limit of 6";
    Input::PressKey(KeyCode::Return);
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, Strings{"pąswor"});
    // What is typed into a password field must not reach the log, so no line may contain even its
    // first three letters.
    for (auto& line : logs->Texts()) EXPECT_EQ(line.find("pąs"), std::string::npos) << line;
}

TEST_F(Controls, InputFieldEndsItsEditWhenAnotherElementIsPressed) {
    auto* field = Box("Name", 0, 0, 200, 40)->gameObject()->AddComponent<InputField>();
    // This box has an image but no handler. Pressing it is enough to take the focus away and end
    // the edit.
    Box("Elsewhere", 0, 300);
    Strings ended;
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    TapAt({100, 20});
    Input::TypeText("Ola");
    Step();
    TapAt({50, 325});
    EXPECT_EQ(ended, Strings{"Ola"});
    EXPECT_EQ(field->text(), "Ola");
}

TEST_F(Controls, ButtonTintFollowsItsState) {
    RectTransform* rt = Box("B", 0, 0);
    auto* b = rt->gameObject()->AddComponent<Button>();
    ColorBlock colors = b->colors;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.selectedColor = colors.normalColor;
    colors.fadeDuration = 0.25f;  // two frames of 0.125
    b->colors = colors;
    Graphic* g = rt->gameObject()->GetComponent<Image>();
    ASSERT_EQ(b->targetGraphic.get(), g) << "the object's own graphic by default";
    // The finger stays down for two frames so that the fade can be read midway: from 1 towards 0.5
    // it stands at 0.75 after the first.
    Input::FingerDown(1, {50, 25});
    Step();
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_FLOAT_EQ(g->tint.r, 0.75f) << "half way after one frame of the fade";
    Step();
    EXPECT_FLOAT_EQ(g->tint.r, 0.5f);
    Input::FingerUp(1, {50, 25});
    Step();
    // The button's own interactable flag is untouched; the group on its canvas is what disables
    // it. Three frames cover the two-frame fade with one to spare.
    canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Steps(3);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(g->tint, colors.disabledColor);
}

class Scrolling : public Controls {
protected:
    // A 200 × 300 view at (0, 0) with a 400 × 1000 content anchored at its upper left.
    Scrolling() {
        view = MakeBox("View", canvas->gameObject(), 0, 0, 200, 300);
        view->gameObject()->AddComponent<Image>();
        // With anchor and pivot at the upper left, the anchored position is (0, 0) at the start,
        // and a positive y means the content has moved up.
        content = MakeRect("Content", view->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 1000});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        // Clamping and no inertia make the positions exact: the content stops with the finger and
        // stays inside its bounds.
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
    }
    RectTransform* view;
    RectTransform* content;
    ScrollRect* scroll;
};

TEST_F(Scrolling, NormalizedPositionsPlaceTheContent) {
    EXPECT_EQ(scroll->normalizedPosition(), Vec2(0, 1)) << "at the upper left";
    // The content can travel 400 - 200 = 200 across and 1000 - 300 = 700 up. Vertically 1 is the
    // top and 0 the bottom, so 0 gives y = 700 and 0.5 gives 350.
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_EQ(content->anchoredPosition(), Vec2(0, 700));
    scroll->SetNormalizedPosition({1, 0.5f});
    EXPECT_EQ(content->anchoredPosition(), Vec2(-200, 350));
    EXPECT_EQ(scroll->normalizedPosition(), Vec2(1, 0.5f));
    // A message with a single number sets the vertical position alone: x stays at -200 while y
    // returns to 0.
    EXPECT_TRUE(view->gameObject()->SendMessage("SetNormalizedPosition", 1.0));
    EXPECT_EQ(content->anchoredPosition(), Vec2(-200, 0));
}

TEST_F(Scrolling, DraggingMovesTheContentWithinItsBounds) {
    std::vector<Vec2> reported;
    scroll->onValueChanged.Add([&](Vec2 v) { reported.push_back(v); });
    Input::FingerDown(1, {100, 100});
    Step();
    Input::FingerMove(1, {100, 200});
    Step();
    EXPECT_EQ(content->anchoredPosition(), Vec2(0, 100)) << "100 pixels up";
    // From the press at y = 100 this asks for 1400 pixels, twice the range of 700.
    Input::FingerMove(1, {100, 1500});
    Step();
    EXPECT_EQ(content->anchoredPosition(), Vec2(0, 700)) << "clamped at the bottom";
    Input::FingerMove(1, {300, 1500});
    Step();
    EXPECT_EQ(content->anchoredPosition(), Vec2(0, 700)) << "no dragging past the left edge";
    Input::FingerUp(1, {300, 1500});
    Step();
    ASSERT_FALSE(reported.empty());
    // The callback reports normalized positions, not pixels: (0, 0) is the left edge at the
    // bottom.
    EXPECT_EQ(reported.back(), Vec2(0, 0));
    // No viewport is assigned here, so the clip is the view's own rectangle.
    auto clip = scroll->ClipRect();
    EXPECT_EQ(clip, (Rect{0, 0, 200, 300}));
}

TEST_F(Scrolling, InertiaGlidesOnAndSlowsDown) {
    scroll->inertia = true;
    Input::FingerDown(1, {100, 0});
    Step();
    // Three moves of 20 pixels, one a frame, give the release a speed to carry on with.
    for (int y = 20; y <= 60; y += 20) {
        Input::FingerMove(1, {100, float(y)});
        Step();
    }
    Input::FingerUp(1, {100, 60});
    Step();
    const float released = content->anchoredPosition().y;
    Step();
    const float after = content->anchoredPosition().y;
    Step();
    EXPECT_GT(after, released) << "still moving";
    // Compares the distances covered in two successive frames, so the test does not depend on the
    // exact rate of slowing down.
    EXPECT_GT(after - released, content->anchoredPosition().y - after) << "and slowing";
}

}  // namespace
}  // namespace vistel::test
