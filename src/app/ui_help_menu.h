#pragma once
// The help menu: pages opened from a round button, and the short offline notice the
// grid shows when a tile cannot be opened without the network. One instance, reached
// class-wide; the grid tiles and product loading close it. Main thread only.
//
// Light on purpose (platform includes and forward declarations only): the grid and the
// loading code call it.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/routine/routine.h"

namespace vistel {

class CanvasGroupFade;
class Image;
class ScrollRect;

class UIHelpMenu : public Component {
    VISTEL_COMPONENT(UIHelpMenu)
public:
    static Ref<UIHelpMenu> s_instance;
    static UIHelpMenu* Instance() { return s_instance.get(); }

    // Scene values.
    std::vector<Ref<CanvasGroupFade>> fades;
    std::vector<Ref<ScrollRect>> scrolls;
    int32_t currentFade = 0;
    Ref<Image> circImage, onImage, offImage;
    bool isWhite = false;
    bool closedMenu = true;
    Ref<CanvasGroupFade> offlineFade;

    void Fields(FieldVisitor& v) override;

    void ShowMenu(int32_t next);
    void ToggleMenu();
    void CloseMenu();
    void ScrollToTop();
    void Refresh();
    void ShowOffline();
    Routine AnimateOffline();

    static void ResetStatics() { s_instance.reset(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // ShowMenu (number), ToggleMenu, CloseMenu, ShowOffline (the buttons' stored calls).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void Tint(bool white);
};

}  // namespace vistel
