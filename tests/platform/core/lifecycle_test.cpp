// The order of component callbacks across creation, activation, frames and destruction.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "support/engine_fixture.h"
#include "support/recorder.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

// Creates its object on the first Update only. Without the done flag each frame would add another
// N, and the recorded calls would no longer come from a single component.
struct Spawner : Component {
    VISTEL_COMPONENT(Spawner)
public:
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        Object::Create("N")->AddComponent<Recorder>()->recordUpdates = true;
    }
};

// Destroys its victim from inside Update and reads the reference again in the same call. Once the
// victim is gone the guard returns early, so seenAfterDestroy keeps the answer from the frame of
// the destruction.
struct Killer : Component {
    VISTEL_COMPONENT(Killer)
public:
    Ref<Object> victim;
    bool seenAfterDestroy = false;
    void Update() override {
        if (!victim) return;
        Destroy(victim.get());
        // True here means Destroy only marked the object: the reference still reads as present
        // within the same callback.
        seenAfterDestroy = bool(victim);
    }
};

// Switches an object on in its Start.
struct Enabler : Component {
    VISTEL_COMPONENT(Enabler)
public:
    Ref<Object> target;
    void Start() override {
        if (target) target->SetActive(true);
    }
};

// Updates only through a class between it and Component that has no callbacks of its own.
struct Quiet : Component {
    VISTEL_COMPONENT(Quiet)
};
// Counts its updates in a field instead of the shared call log, so the test can compare a plain
// number of frames.
struct LoudOverQuiet : Quiet {
    VISTEL_COMPONENT(LoudOverQuiet)
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Builds on the engine fixture and the call log that the recorders of all tests share. The log is
// emptied in the constructor, so calls left by an earlier test cannot show up in the first Take.
class Lifecycle : public EngineTest {
protected:
    Lifecycle() { Calls().clear(); }
    // Hands over the calls logged since the last Take and empties the log, so each expectation
    // covers just the steps between two Takes. A bare Take() throws away the calls of the setup.
    Strings Take() {
        Strings s = Calls();
        Calls().clear();
        return s;
    }
};

TEST_F(Lifecycle, CreationFramesAndDestructionInOrder) {
    Object* parent = Object::Create("P");
    Object* child = Object::Create("C", parent);
    parent->AddComponent<Recorder>()->recordUpdates = true;
    child->AddComponent<Recorder>()->recordUpdates = true;
    // Awake and OnEnable have already run inside AddComponent, before any frame. Start has not: it
    // waits for the first Step.
    EXPECT_EQ(Take(), (Strings{"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable"}));

    Step(0.02);  // exactly one fixed step
    // Each phase runs through all components before the next phase begins, so C:Start comes before
    // P:FixedUpdate.
    EXPECT_EQ(Take(), (Strings{"P:Start", "C:Start", "P:FixedUpdate", "C:FixedUpdate", "P:Update", "C:Update",
                               "P:LateUpdate", "C:LateUpdate"}));

    Destroy(parent);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the phase";
    Step(0.01);  // no fixed step: 0.03 < 0.04
    // Destroying the parent takes the child along, and the child's callbacks come first. Both
    // recorders log updates, yet no Update appears: the objects are gone before this frame reaches
    // that phase.
    EXPECT_EQ(Take(), (Strings{"C:OnDisable", "C:OnDestroy", "P:OnDisable", "P:OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationOnly) {
    Object* o = Object::Create("O");
    o->SetActive(false);
    // The object is already inactive here, so AddComponent leaves Awake to the first activation.
    o->AddComponent<Recorder>();
    Step();
    EXPECT_TRUE(Take().empty()) << "no Awake, no Start while inactive";
    o->SetActive(true);
    EXPECT_EQ(Take(), (Strings{"O:Awake", "O:OnEnable"}));
    o->SetActive(false);
    o->SetActive(true);
    // Awake does not come again. Start is still owed after two activations, because no frame has
    // passed since the first one.
    EXPECT_EQ(Take(), (Strings{"O:OnDisable", "O:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Strings{"O:Start"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButNeitherEnablesNorStarts) {
    Object* o = Object::Create("O");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    // Disabled before the object was ever active, so the component meets its first activation
    // switched off.
    r->SetEnabled(false);
    o->SetActive(true);
    Step();
    // Awake depends on the object alone. OnEnable and Start also need the component to be enabled,
    // and so they follow only after SetEnabled(true) and, for Start, the next frame.
    EXPECT_EQ(Take(), (Strings{"O:Awake"}));
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (Strings{"O:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Strings{"O:Start"}));
    r->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(), (Strings{"O:OnDisable"}));
}

// The component is enabled and waiting for its Start when its object is destroyed. The pending
// Start is dropped, while OnDisable and OnDestroy still run, matching the earlier OnEnable and
// Awake.
TEST_F(Lifecycle, DestroyedBeforeFirstFrameNeverStarts) {
    Object* o = Object::Create("O");
    o->AddComponent<Recorder>();
    Take();
    Destroy(o);
    Step();
    EXPECT_EQ(Take(), (Strings{"O:OnDisable", "O:OnDestroy"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrameAndSkipsLateUpdate) {
    Object::Create("S")->AddComponent<Spawner>();
    Step(0.01);
    // N is created in the Update phase, so the LateUpdate phase of the same frame is still to
    // come. It passes N by, since a component gets no frame callbacks before its Start.
    EXPECT_EQ(Take(), (Strings{"N:Awake", "N:OnEnable"})) << "no LateUpdate before Start";
    Step(0.01);  // the game clock reaches the first fixed step
    // The clock stands at 0.01 + 0.01 = 0.02, so this frame has a fixed step, and Start still
    // comes ahead of it.
    EXPECT_EQ(Take(), (Strings{"N:Start", "N:FixedUpdate", "N:Update", "N:LateUpdate"}));
}

TEST_F(Lifecycle, StartsComeInCreationOrderHoweverLateTheComponentsWereSwitchedOn) {
    // A and C are created switched off; B on. A Start switches C on: C starts in the same phase.
    Object* a = Object::Create("A");
    a->SetActive(false);
    a->AddComponent<Recorder>();
    Object* b = Object::Create("B");
    b->AddComponent<Recorder>();
    Object* c = Object::Create("C");
    c->SetActive(false);
    c->AddComponent<Recorder>();
    Object* d = Object::Create("D");
    // D is created after C, so C's turn by creation order has passed when D's Start switches it
    // on. C must still start before the phase ends.
    d->AddComponent<Enabler>()->target = c;
    Object* e = Object::Create("E");
    e->SetActive(false);
    e->AddComponent<Recorder>();
    a->SetActive(true);
    // E is switched on and off again before the frame: it waits for its next switch-on.
    e->SetActive(true);
    e->SetActive(false);
    // Drops the Awake and OnEnable of A, B and E, and E's OnDisable. E has therefore been awake
    // since its short activation, which is why its later activation shows OnEnable without Awake.
    Take();
    Step();
    // A was switched on after B was created and enabled, yet starts first: creation decides, not
    // activation. D has no recorder and E is inactive, so neither appears.
    EXPECT_EQ(Take(), (Strings{"A:Start", "B:Start", "C:Awake", "C:OnEnable", "C:Start"}));
    e->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Strings{"E:OnEnable", "E:Start"}));
    Step();
    EXPECT_TRUE(Take().empty()) << "Start runs once";
}

TEST_F(Lifecycle, AnOverrideBelowAClassWithoutCallbacksKeepsItsUpdates) {
    auto* loud = Object::Create("L")->AddComponent<LoudOverQuiet>();
    Object::Create("Q")->AddComponent<Quiet>();
    for (int i = 0; i < 3; ++i) Step();
    // One update for each of the three frames. The empty class in between neither hides the
    // override nor makes it run twice.
    EXPECT_EQ(loud->updates, 3);
}

TEST_F(Lifecycle, ParentDeactivationDisablesTheSubtreeAndReparentingUnderInactiveDisables) {
    Object* a = Object::Create("A");
    Object* b = Object::Create("B", a);
    Object* c = Object::Create("C");
    for (Object* o : {a, b, c}) o->AddComponent<Recorder>();
    Step();
    Take();
    a->SetActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    // Deactivating the parent leaves the child's own flag set. That is why B comes back by itself
    // when A is activated again.
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(Take(), (Strings{"A:OnDisable", "B:OnDisable"}));
    // C is active itself but now hangs below the inactive A, through B. Its OnDisable runs inside
    // SetParent, without waiting for a frame.
    c->transform().SetParent(&b->transform());
    EXPECT_EQ(Take(), (Strings{"C:OnDisable"}));
    a->SetActive(true);
    // C belongs to the subtree now and is enabled with it, parents before children.
    EXPECT_EQ(Take(), (Strings{"A:OnEnable", "B:OnEnable", "C:OnEnable"}));
}

TEST_F(Lifecycle, RefReadsPresentUntilTheEndOfThePhaseThenEmpty) {
    Object* v = Object::Create("V");
    auto* rec = v->AddComponent<Recorder>();
    // Refers to the component, not the object, to show that destroying an object also empties
    // references to its components.
    Ref<Recorder> recRef(rec);
    auto* k = Object::Create("K")->AddComponent<Killer>();
    k->victim = v;
    Step();
    EXPECT_TRUE(k->seenAfterDestroy);
    EXPECT_FALSE(k->victim);
    EXPECT_FALSE(recRef);
    Destroy(k->victim.get());  // destroying an empty reference does nothing
    // Runs Killer once more with an empty victim, so its Update has to stop at the guard.
    Step();
}

TEST_F(Lifecycle, DestroyOfAComponentKeepsTheObject) {
    Object* o = Object::Create("O");
    auto* r = o->AddComponent<Recorder>();
    Step();
    Take();
    Destroy(r);
    Step();
    // The same two callbacks as for a whole object, but only the component goes.
    EXPECT_EQ(Take(), (Strings{"O:OnDisable", "O:OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(o->Alive());
}

// B is inactive and its recorder disabled, so a message that reaches it depends on neither state.
// SendMessage stays on A's own components, while BroadcastMessage also goes down to B.
TEST_F(Lifecycle, MessagesReachEveryComponentActiveOrNotAndDownwards) {
    Object* a = Object::Create("A");
    Object* b = Object::Create("B", a);
    a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    b->SetActive(false);
    rb->SetEnabled(false);
    Take();
    EXPECT_TRUE(a->SendMessage("SetText", std::string("x")));
    EXPECT_EQ(Take(), (Strings{"A:SetText(x)"}));
    EXPECT_TRUE(a->BroadcastMessage("SetText", std::string("y")));
    EXPECT_EQ(Take(), (Strings{"A:SetText(y)", "B:SetText(y)"}));
    // The result tells whether a component took the message, so an unknown name gives false.
    EXPECT_FALSE(a->SendMessage("NoSuchOperation"));
}

TEST_F(Lifecycle, InstantiateCopiesFieldsRemapsInnerReferencesAndWakesTheCopy) {
    Object* outside = Object::Create("Outside");
    Object* tpl = Object::Create("Tpl");
    Object* inner = Object::Create("Inner", tpl);
    auto* rt = tpl->AddComponent<Recorder>();
    auto* ri = inner->AddComponent<Recorder>();
    rt->tag = "T";
    rt->number = 7;
    // One reference of each kind: target and peer point inside the template, and the inner
    // recorder's target points outside it. Only the first two may change in the copy.
    rt->target = inner;
    rt->peer = ri;
    ri->tag = "I";
    ri->target = outside;
    inner->SetActive(false);
    tpl->transform().SetLocalPosition({1, 2, 3});
    Take();

    Object* parent = Object::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    Object* copy = Instantiate(tpl, &parent->transform());
    ASSERT_NE(copy, nullptr);
    // The prefix is the tag T and not the object's name, so the fields were copied before the
    // copy's Awake ran.
    EXPECT_EQ(Take(), (Strings{"T:Awake", "T:OnEnable"})) << "the inactive child stays asleep";
    auto* ct = copy->GetComponent<Recorder>();
    Object* copyInner = copy->transform().Find("Inner")->gameObject();
    EXPECT_EQ(ct->number, 7);
    EXPECT_EQ(ct->target.get(), copyInner) << "references into the copied tree point into the copy";
    EXPECT_EQ(ct->peer.get(), copyInner->GetComponent<Recorder>());
    EXPECT_EQ(copyInner->GetComponent<Recorder>()->target.get(), outside) << "outside references are kept";
    EXPECT_FALSE(copyInner->activeSelf());
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    // The copy keeps its local position under the new parent: (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
    EXPECT_EQ(copy->transform().position(), Vec3(11, 2, 3));
    EXPECT_NE(copy, tpl);
}

TEST_F(Lifecycle, ReplacingLoadDestroysOldObjectsBeforeCreatingNewOnesAtTheNextFrame) {
    SceneManager::AddToBuild("scenes/Next.scene", [](Scene&) {
        Object::Create("New")->AddComponent<Recorder>();
        return Ok();
    });
    Object* old = Object::Create("Old");
    old->AddComponent<Recorder>();
    Object* kept = Object::Create("Kept");
    kept->AddComponent<Recorder>();
    DontDestroyOnLoad(kept);
    Step();
    Take();
    // Only asks for the load, which the next Step carries out. The scene goes by the bare file
    // name of the path given to AddToBuild.
    SceneManager::LoadScene("Next");
    Step();
    Strings calls = Take();
    // Must stop the test on a shorter list, because begin() + 4 below would run past its end.
    // Calls after the fourth, such as New's Start, are left open.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(Strings(calls.begin(), calls.begin() + 4),
              (Strings{"Old:OnDisable", "Old:OnDestroy", "New:Awake", "New:OnEnable"}));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Next");
    EXPECT_TRUE(kept->Alive());
    EXPECT_NE(Find("New"), nullptr);
}

TEST_F(Lifecycle, AdditiveLoadAndUnloadLeaveNothingBehind) {
    SceneManager::AddToBuild("scenes/Main.scene", [](Scene&) {
        Object::Create("MainRoot");
        return Ok();
    });
    SceneManager::Register("prod", "archive:prod", [](Scene&) {
        Object* r = Object::Create("ProdRoot");
        Object::Create("ProdChild", r)->AddComponent<Recorder>();
        return Ok();
    });
    // A load without a mode replaces what is there, so Main is the only scene when prod is added
    // to it.
    SceneManager::LoadScene("Main");
    Step();
    auto load = SceneManager::LoadSceneAsync("prod", LoadSceneMode::Additive);
    EXPECT_FALSE(load->isDone());
    Step();
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
    // Objects made by a build function belong to the scene being loaded, even while another scene
    // is the active one.
    EXPECT_EQ(Find("ProdChild")->scene()->name(), "prod");
    auto unload = SceneManager::UnloadSceneAsync("prod");
    Step();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(Find("ProdChild"), nullptr);
    EXPECT_NE(Find("MainRoot"), nullptr);
}

TEST_F(Lifecycle, FailedBuildCreatesNothingAndReportsTheError) {
    // Creates an object before failing, so the load has something to take back: Half must not be
    // found afterwards.
    SceneManager::Register("broken", "archive:broken", [](Scene&) -> Result<void> {
        Object::Create("Half");
        return Fail("dangling reference");
    });
    auto op = SceneManager::LoadSceneAsync("broken", LoadSceneMode::Additive);
    Step();
    // A failed load also counts as done. A caller has to read error() to tell it from a success.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->error(), "dangling reference");
    EXPECT_EQ(Find("Half"), nullptr);
    EXPECT_TRUE(logs->HasSubstring("dangling reference"));
}

}  // namespace
}  // namespace vistel::test
