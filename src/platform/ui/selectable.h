#pragma once
// Base of the interactive controls (Button, Toggle, InputField): the interactable
// flag, the colour set and the state shown on the target graphic. Main thread only.
//
// IsInteractable(): interactable, enabled on an active object, and every CanvasGroup
// of its chain interactable (canvas_group.h). Controls act on pointers only then.
// State, in priority order: Disabled (not interactable), Pressed (a pointer went down
// on it and is still held), Highlighted (the mouse is over it), Selected (the event
// system's selection, set when a pointer goes down on it), Normal.
// With transition ColorTint the target graphic's tint moves to that state's colour ×
// colorMultiplier over fadeDuration seconds of real time (at once when it is 0, and
// when the control is enabled).

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/pointer_events.h"

namespace vistel {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    bool operator==(const ColorBlock&) const = default;
    void Fields(FieldVisitor& v);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    // Read and written back whole (colors = block).
    ColorBlock colors;
    // The graphic that shows the state; the first Graphic of the object when left empty.
    Ref<Graphic> targetGraphic;

    void Fields(FieldVisitor& v) override;

    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    // The tint the current state asks for.
    Color StateColor() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override { m_selected = true; }
    void OnDeselect() override { m_selected = false; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // SetInteractable (bool).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void ApplyTint(bool instant);

    bool m_pressed = false, m_hovered = false, m_selected = false;
    Color m_fadeFrom, m_fadeTo;
    float m_fadeT = 1;
    bool m_hasTint = false;
};

}  // namespace vistel
