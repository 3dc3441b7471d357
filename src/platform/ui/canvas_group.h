#pragma once
// Shared alpha and input flags for a UI subtree. Main thread only.
//
// What a group gives the elements on its object and below it (its "chain" is every
// enabled CanvasGroup on the element's object and its parents, walked upwards and
// stopping after the first one with ignoreParentGroups):
//   GroupAlpha      the product of the chain's alphas (1 with no groups)
//   IsInteractable  every group of the chain is interactable
//   BlocksRaycasts  every group of the chain blocks raycasts; an element whose chain
//                   has one that does not is transparent to pointers (they reach
//                   whatever lies below it)
// Values read back exactly as written.

#include "platform/core/component.h"

namespace vistel {

class Object;

class CanvasGroup final : public Component {
    VISTEL_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Fields(FieldVisitor& v) override;

    static float GroupAlpha(const Object* o);
    static bool IsInteractable(const Object* o);
    static bool BlocksRaycasts(const Object* o);

protected:
    // SetAlpha (number), SetInteractable, SetBlocksRaycasts (bool).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
