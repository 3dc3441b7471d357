// MaterialColorFade on the fake clock: the first-run rules, interrupted fades, the
// fixed-step pace and the renderer's own material.
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"
#include "ui/material_color_fade.h"

namespace vistel {
namespace {

constexpr double kFixed = 0.02;  // one fixed step per frame
const Color kMin{0, 0, 0, 0};
const Color kMax{1, 0.5f, 0.25f, 1};

void ExpectColor(Color actual, Color expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}

class MaterialColorFadeTest : public test::EngineTest {
protected:
    MaterialColorFadeTest() {
        shared = Material::Create({0.3f, 0.3f, 0.3f, 1}, "Shared");
        Object* holder = Object::Create("Holder");
        Object* body = Object::Create("Body", holder);
        body->AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube();
        renderer = body->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(shared);
        // Made inactive so that its fields are set before Awake, as a scene document does.
        Object* fadeObject = Object::Create("Fade", holder);
        fadeObject->SetActive(false);
        fade = fadeObject->AddComponent<MaterialColorFade>();
        fade->m_renderer = renderer;
        fade->m_minCol = kMin;
        fade->m_maxCol = kMax;
    }
    // Switches the fade's object on (Awake) and runs its first frame (Start).
    void Begin(bool hiddenOnStart, bool autoPlay) {
        fade->m_hiddenOnStart = hiddenOnStart;
        fade->m_autoPlay = autoPlay;
        fade->gameObject()->SetActive(true);
        Step(kFixed);
    }
    Color Current() const { return fade->material()->color(); }
    bool RendererOn() const { return renderer->gameObject()->activeSelf(); }

    std::shared_ptr<Material> shared;
    MeshRenderer* renderer = nullptr;
    MaterialColorFade* fade = nullptr;
};

TEST_F(MaterialColorFadeTest, FirstRunRules) {
    struct Row {
        const char* name;
        bool hiddenOnStart, autoPlay;
        bool hidden, busy, rendererOn;
        float value;
    } const rows[] = {
        // Hidden at once, switched on again and fading in: one step of an ease-in is still 0.
        {"hidden on start, auto play: fades in", true, true, false, true, true, 0},
        {"hidden on start only: stays hidden", true, false, true, false, false, 0},
        // Toggles by m_hidden (false): a fade-out from the blend value 0.
        {"auto play only: fades out", false, true, true, true, true, 0},
        {"neither: nothing", false, false, false, false, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh fade per row on a fresh renderer copy of the same setup.
        auto* f = Instantiate(fade);
        auto* rend = Instantiate(renderer);
        f->m_renderer = rend;
        f->m_hiddenOnStart = r.hiddenOnStart;
        f->m_autoPlay = r.autoPlay;
        f->gameObject()->SetActive(true);
        Step(kFixed);
        EXPECT_EQ(f->Hidden(), r.hidden);
        EXPECT_EQ(f->Busy(), r.busy);
        EXPECT_EQ(rend->gameObject()->activeSelf(), r.rendererOn);
        EXPECT_FLOAT_EQ(f->Value(), r.value);
        Destroy(f->gameObject());
        Destroy(rend->gameObject());
        Step(kFixed);
    }
}

TEST_F(MaterialColorFadeTest, ColoursTheRenderersOwnCopyOnly) {
    Begin(false, false);
    ASSERT_NE(fade->material(), nullptr);
    EXPECT_NE(fade->material(), shared.get());
    EXPECT_EQ(renderer->sharedMaterial().get(), fade->material()) << "the renderer draws the copy";
    fade->Show();
    ExpectColor(Current(), kMax);
    ExpectColor(shared->color(), {0.3f, 0.3f, 0.3f, 1});
    fade->Hide();
    ExpectColor(Current(), kMin);
    EXPECT_FALSE(RendererOn());
}

TEST_F(MaterialColorFadeTest, FadeInAfterAHalfFadeOutStartsFromTheValueReached) {
    Begin(false, false);
    fade->Show();
    fade->FadeOut();
    EXPECT_TRUE(fade->Busy());
    Steps(25, kFixed);  // 0.5 s of a 1 s ease-in-out: exactly half way
    EXPECT_NEAR(fade->Value(), 0.5f, 1e-4f);

    fade->FadeIn();
    EXPECT_FALSE(fade->Hidden());
    EXPECT_NEAR(fade->Value(), 0.5f, 1e-4f) << "the first step of the new fade starts where the old one was";
    ExpectColor(Current(), kMin + (kMax - kMin) * 0.5f, 1e-4f);
    Steps(25, kFixed);
    EXPECT_GT(fade->Value(), 0.5f);
    EXPECT_LT(fade->Value(), 1.0f) << "a full duration from the partial value, not the rest of the old one";
    Steps(26, kFixed);
    EXPECT_FALSE(fade->Busy());
    EXPECT_EQ(fade->Value(), 1.0f);
    ExpectColor(Current(), kMax, 0);
    EXPECT_TRUE(RendererOn());
}

TEST_F(MaterialColorFadeTest, FadeOutEndsWithTheRendererOff) {
    Begin(false, false);
    fade->Show();
    fade->duration = 0.5f;
    fade->FadeOut(0.25f);
    Steps(12, kFixed);  // 0.24 s: still in the delay
    EXPECT_EQ(fade->Value(), 1.0f);
    EXPECT_TRUE(RendererOn());
    Steps(40, kFixed);
    EXPECT_FALSE(fade->Busy());
    EXPECT_EQ(fade->Value(), 0.0f);
    ExpectColor(Current(), kMin, 0);
    EXPECT_FALSE(RendererOn());

    // A fade-in switches the renderer on at once, before its delay.
    fade->FadeIn(1);
    EXPECT_TRUE(RendererOn());
    EXPECT_EQ(fade->Value(), 0.0f);
}

TEST_F(MaterialColorFadeTest, ZeroDurationEndsWithinTheCall) {
    Begin(false, false);
    fade->Show();
    fade->duration = 0;
    fade->FadeOut();
    EXPECT_FALSE(fade->Busy());
    EXPECT_EQ(fade->Value(), 0.0f);
    EXPECT_FALSE(RendererOn());
}

TEST_F(MaterialColorFadeTest, AdvancesOnlyAtFixedStepsAndClampsTheCurve) {
    Begin(false, false);
    fade->m_curve = Curve({{0, 0, 0, 6}, {1, 1, 6, 0}});  // overshoots above 1 on the way
    fade->FadeIn();
    Step(0.01);  // no fixed step in this frame
    EXPECT_EQ(fade->Value(), 0.0f);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        Step(kFixed);
        highest = std::max(highest, fade->Value());
    }
    EXPECT_LE(highest, 1.0f);
    EXPECT_EQ(fade->Value(), 1.0f);
}

TEST_F(MaterialColorFadeTest, ShowDuringAFadeDoesNotStopIt) {
    Begin(false, false);
    fade->Show();
    fade->FadeOut();
    Steps(10, kFixed);
    fade->Show();
    EXPECT_FALSE(fade->Hidden());
    EXPECT_EQ(fade->Value(), 1.0f);
    Steps(60, kFixed);
    EXPECT_EQ(fade->Value(), 0.0f) << "the running fade-out went on writing to its end";
    EXPECT_FALSE(RendererOn());
}

// Scenes often put the fade on the renderer's own object, which a fade-out switches off:
// the next fade switches it on again and runs.
TEST_F(MaterialColorFadeTest, AFadeOnTheRenderersOwnSwitchedOffObjectSwitchesItOnAndRuns) {
    Object* glow = Object::Create("Glow");
    glow->SetActive(false);
    glow->AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube();
    auto* own = glow->AddComponent<MeshRenderer>();
    own->SetSharedMaterial(shared);
    auto* f = glow->AddComponent<MaterialColorFade>();
    f->m_renderer = own;
    f->m_minCol = kMin;
    f->m_maxCol = kMax;
    f->m_autoPlay = false;
    f->duration = 0.2f;
    f->m_curve = Curve::Linear();
    glow->SetActive(true);
    Step(kFixed);
    f->Show();
    f->FadeOut();
    Steps(20, kFixed);
    ASSERT_FALSE(glow->activeSelf()) << "the fade-out switched its own object off";

    f->FadeIn();
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_TRUE(f->Busy());
    Steps(5, kFixed);
    EXPECT_NEAR(f->Value(), 0.5f, 1e-4f) << "half way after half the duration";
    Steps(20, kFixed);
    EXPECT_FALSE(f->Busy());
    EXPECT_EQ(f->Value(), 1.0f);
    ExpectColor(f->material()->color(), kMax, 0);
    EXPECT_TRUE(logs->Texts(LogType::Error).empty());
}

// Switched off from elsewhere, no routine can run on the fade's object: the request takes
// effect at once, renderer included.
TEST_F(MaterialColorFadeTest, ARequestWhileTheFadeIsSwitchedOffTakesEffectAtOnce) {
    Begin(false, false);
    fade->Show();
    fade->gameObject()->SetActive(false);
    fade->FadeOut();
    EXPECT_TRUE(fade->Hidden());
    EXPECT_FALSE(fade->Busy());
    EXPECT_EQ(fade->Value(), 0.0f);
    ExpectColor(Current(), kMin, 0);
    EXPECT_FALSE(RendererOn());
    fade->FadeIn();
    EXPECT_EQ(fade->Value(), 1.0f);
    EXPECT_TRUE(RendererOn());
    EXPECT_TRUE(logs->Texts(LogType::Error).empty());
}

}  // namespace
}  // namespace vistel
