// The question dialog of the main scene: one question at a time from the class-wide
// queue, the answers' callbacks, and the queue emptied by a rig switch.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_scene_fixture.h"
#include "app/vistel_modal.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

// Plays the user of the dialog: a test queues questions through the static ShowModal, steps a
// frame so that the dialog takes up the oldest, then calls OnYes or OnNo as a button press would.
// Callbacks made by Answer append their label to answers, so its contents show which ones ran and
// in what order. Shown() is read after a Step because a question reaches the screen in a frame.
class VistelModalTest : public MainSceneTest {
protected:
    void SetUp() override {
        LoadMain();
        ASSERT_NE(VistelModal::Instance(), nullptr);
    }
    VistelModal& Modal() { return *VistelModal::Instance(); }
    std::string Shown() { return Modal().text->text; }
    std::vector<std::string> answers;
    // The label is copied into the callback, which runs after Answer has returned; the fixture is
    // held by pointer and must still exist then.
    OnModalDelegate Answer(std::string what) {
        return [this, what] { answers.push_back(what); };
    }
};

TEST_F(VistelModalTest, QuestionsAreShownOneAfterAnotherAndAnswered) {
    VistelModal::ShowModal("first?", Answer("yes 1"), Answer("no 1"));
    VistelModal::ShowModal("second?", Answer("yes 2"));
    VistelModal::ShowModal("third?", nullptr, Answer("no 3"));
    Step();
    ASSERT_TRUE(VistelModal::Busy());
    EXPECT_EQ(Shown(), "first?");
    EXPECT_FALSE(Modal().fade->Hidden());
    Steps(3);
    EXPECT_EQ(Shown(), "first?") << "one question at a time";

    Modal().OnNo();
    // Two more questions wait at this point, so Busy tells of the question on screen and not of
    // the queue.
    EXPECT_FALSE(VistelModal::Busy());
    EXPECT_TRUE(Modal().fade->Hidden());
    Modal().OnYes();  // a second press of the same dialog does nothing
    EXPECT_EQ(answers, (std::vector<std::string>{"no 1"}));
    Step();
    EXPECT_EQ(Shown(), "second?") << "the next one in the following frame";

    Modal().OnNo();  // no "no" callback: nothing runs, the dialog closes
    Step();
    EXPECT_EQ(Shown(), "third?");
    Modal().OnYes();  // no "yes" callback
    Step();
    EXPECT_FALSE(VistelModal::Busy());
    EXPECT_TRUE(VistelModal::ModalBuffers.empty());
    EXPECT_EQ(answers, (std::vector<std::string>{"no 1"}));
}

TEST_F(VistelModalTest, ClearingTheQueueKeepsTheQuestionOnScreen) {
    VistelModal::ShowModal("shown?", Answer("yes shown"));
    VistelModal::ShowModal("waiting?", Answer("yes waiting"));
    Step();
    // The frame before has already taken "shown?" out of the queue, so only "waiting?" is dropped.
    VistelModal::ClearModals();
    Step();
    EXPECT_EQ(Shown(), "shown?");
    Modal().OnYes();
    Steps(2);
    EXPECT_FALSE(VistelModal::Busy());
    EXPECT_EQ(answers, (std::vector<std::string>{"yes shown"}));
}

TEST_F(VistelModalTest, AFailingCallbackIsLoggedAndTheQueueGoesOn) {
    VistelModal::ShowModal("fails?", [] { throw std::runtime_error("callback failed"); });
    VistelModal::ShowModal("next?", Answer("yes next"));
    Step();
    Modal().OnYes();
    // Reached only if OnYes keeps the exception from its caller.
    EXPECT_TRUE(logs->HasSubstring("callback failed"));
    Step();
    EXPECT_EQ(Shown(), "next?");
    Modal().OnYes();
    EXPECT_EQ(answers, (std::vector<std::string>{"yes next"}));
}

TEST_F(VistelModalTest, ACallbackMayAskTheNextQuestion) {
    VistelModal::ShowModal("outer?", [this] {
        answers.push_back("outer");
        // Asked while "outer?" is still being answered, so closing that one must not lose it.
        VistelModal::ShowModal("inner?", Answer("inner"));
    });
    Step();
    Modal().OnYes();
    Step();
    EXPECT_EQ(Shown(), "inner?");
    Modal().OnYes();
    EXPECT_EQ(answers, (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace vistel::test
