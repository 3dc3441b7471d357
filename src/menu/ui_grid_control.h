#pragma once
// The product menu: a carousel of columns that wraps around sideways, each column a
// stack of tiles. Drags move between columns (sideways) and within the current column
// (up and down); on release the grid snaps to the nearest whole column or tile. The
// five columns around the current one are laid out every frame after all per-frame
// work, the others are switched off. While the list is not shown the grid shrinks into
// the upper right corner. Main thread only.
//
// The component sits on an object above the root and the drag-area image, so that it is
// the drag handler of every pointer that goes down on the grid.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/pointer_events.h"

namespace vistel {

class Canvas;
class Image;
class Object;
class RectTransform;
class UIGridColumn;
class UIGridPanel;
class VistelUIGrid;

class UIGridControl : public Component,
                      public IInitializePotentialDragHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler,
                      public IScrollHandler {
    VISTEL_COMPONENT(UIGridControl)
public:
    // Column pitch and tile pitch in grid canvas units; drags convert pointer pixels by it.
    static constexpr int WIDTH = 505;
    static constexpr int HEIGHT = 505;

    // ---- class-wide state
    static Ref<UIGridControl> instance;
    static bool DragAllowed;
    static bool ShowGrid;
    static UIGridControl* Instance() { return instance.get(); }

    // ---- scene values and working state
    Ref<Object> columnTemplate;
    std::vector<Ref<Object>> tileTemplates;
    std::vector<Ref<UIGridColumn>> columns;
    Ref<Canvas> canvas;
    Ref<RectTransform> canvasRectTransform;
    Ref<RectTransform> root;
    Ref<Image> gridDragAreaImage;
    float rootSpeed = 12;
    float rootHideSpeed = 50;
    float rootPosition = 0;
    int32_t currentNum = 0;
    bool drag = false, dragInited = false, dragVertical = false;
    Vec2 startDragPosition{0, 0}, lastDragPosition{0, 0};
    // The record the grid was built from; it shares the configuration's lifetime.
    std::shared_ptr<const VistelUIGrid> grid;
    Ref<Object> toggleGridButton;
    Vec2 lastRoot{0, 0};
    Vec2 hiddenRoot{0, 0};
    Vec3 lastRootScale{1, 1, 1};
    Vec3 hiddenRootScale{0.25f, 0.25f, 0.25f};
    float lastPixelScale = 25;
    float defaultPixelScale = 25;
    float hiddenPixelScale = 50;

    void Fields(FieldVisitor& v) override;

    void BuildGrid(std::shared_ptr<const VistelUIGrid> newGrid);
    void SelectColumn(int32_t colNum);
    void SelectPanel(UIGridPanel* gridPanel);
    void DeselectPanel();
    void Reset();
    bool CanDrag() const;

    // Pointer handlers: positions in screen pixels, the scroll delta as the wheel gives it.
    void InitializePotentialDrag(Vec2 position);
    void BeginDrag(Vec2 position);
    void Drag(Vec2 position);
    void EndDrag(Vec2 position);
    void Scroll(Vec2 delta);

    void OnInitializePotentialDrag(PointerEventData& e) override { InitializePotentialDrag(e.position); }
    void OnBeginDrag(PointerEventData& e) override { BeginDrag(e.position); }
    void OnDrag(PointerEventData& e) override { Drag(e.position); }
    void OnEndDrag(PointerEventData& e) override { EndDrag(e.position); }
    void OnScroll(PointerEventData& e) override { Scroll(e.scrollDelta); }

    // The current column, or none before a build.
    UIGridColumn* CurrentColumn() const;
    // Fully grown back and showing: what the command's "grid" stage waits for.
    bool FullyShown() const;

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Ends the running drag: the offset it moved snaps to a whole column or tile.
    void Release();
    void RoundRootPosition();
    void LimitColumnScroll();
    int32_t Wrap(int32_t n) const;

    // Scratch of the after-frame pass (each column's offset this frame), kept to avoid
    // allocating every frame.
    static constexpr int8_t kNotLaidOut = 127;
    std::vector<int8_t> m_offsets;
};

}  // namespace vistel
