#pragma once
// Filling indicators driven by the game clock, on an image of their own object.
//   UIRadialPingPong   the fill rises and falls (0 → 1 → 0 every 2 ÷ m_speed seconds),
//                      sweeping clockwise while it rises and back while it falls.
//   UIVerticalPingPong the same wave, filling from the bottom while it rises and from
//                      the top while it falls.
//   UIVerticalRepeat   a sawtooth: m_min + (game time × m_speed mod 1) × m_delta.
// Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Image;

class UIPingPongBase : public Component {
public:
    bool m_pong = false;
    float m_speed = 1;
    float m_fade = 0;
    Ref<Image> m_radialImage;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    // The triangle wave at the current game time; updates m_pong and m_fade.
    float Wave();
};

class UIRadialPingPong : public UIPingPongBase {
    VISTEL_COMPONENT(UIRadialPingPong)
protected:
    void Update() override;
};

class UIVerticalPingPong : public UIPingPongBase {
    VISTEL_COMPONENT(UIVerticalPingPong)
protected:
    void Update() override;
};

class UIVerticalRepeat : public Component {
    VISTEL_COMPONENT(UIVerticalRepeat)
public:
    bool m_pong = false;
    float m_speed = 1;
    float m_min = 0;
    float m_delta = 1;
    float m_fade = 0;
    Ref<Image> m_radialImage;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
