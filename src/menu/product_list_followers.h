#pragma once
// Overlay followers: each sits beside a CanvasGroupFade and fades it in or out so that
// it follows the product list's visibility or the clean-view flag. Every frame, unless
// the fade is busy, the fade's requested state is compared with the follower's rule and
// changed when they differ. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class CanvasGroupFade;

class ProductListFollower : public Component {
public:
    Ref<CanvasGroupFade> fade;

protected:
    void Start() override;
    void Update() override;
    // Whether the fade should be hidden now; none keeps its state.
    virtual int Wanted() const = 0;  // 1 hidden, 0 shown, −1 keep
    // Acts only once a product scene has loaded.
    virtual bool AfterSceneLoad() const { return false; }
    static bool ListVisible();
};

// Hidden while the product list shows, once a product scene has loaded.
class HideInProductListCanvasGroupFade final : public ProductListFollower {
    VISTEL_COMPONENT(HideInProductListCanvasGroupFade)
protected:
    int Wanted() const override { return ListVisible() ? 1 : 0; }
    bool AfterSceneLoad() const override { return true; }
};

// Hidden while the product list shows.
class HideUIProductListCanvasGroupFade final : public ProductListFollower {
    VISTEL_COMPONENT(HideUIProductListCanvasGroupFade)
protected:
    int Wanted() const override { return ListVisible() ? 1 : 0; }
};

// Shown only while the product list shows.
class HideOutsideProductListCanvasGroupFade final : public ProductListFollower {
    VISTEL_COMPONENT(HideOutsideProductListCanvasGroupFade)
protected:
    int Wanted() const override { return ListVisible() ? 0 : 1; }
};

// Hidden in the clean view, shown outside it while the list is not visible, once a
// product scene has loaded.
class HideUICanvasGroupFade final : public ProductListFollower {
    VISTEL_COMPONENT(HideUICanvasGroupFade)
protected:
    int Wanted() const override;
    bool AfterSceneLoad() const override { return true; }
};

// The overlays of a product in orbit view: hidden while Hide is set (a multi-device
// experience is open) or the list shows.
class HideOrbiterOverlayUI final : public ProductListFollower {
    VISTEL_COMPONENT(HideOrbiterOverlayUI)
public:
    static bool Hide;
    static void ResetStatics() { Hide = false; }

protected:
    int Wanted() const override { return Hide || ListVisible() ? 1 : 0; }
};

}  // namespace vistel
