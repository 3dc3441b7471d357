/*
 * Builds a complete menu grid in code and runs it for one frame, so that tests start from a live
 * grid. MakeGrid creates the canvas, has the column and tile templates made under an inactive
 * holder, wires them into the grid control and hands that to the controller. The tiles come later:
 * Build turns a list of column sizes into a record, feeds it to the control and opens the list.
 * The helpers reach the grid through the pointers in GridParts, so those must be filled before a
 * helper is called.
 */
#pragma once
// Test helper: a menu grid built from code on a 1080 × 1920 portrait screen — a grid
// control over a root and a drag-area image, column and tile templates with every part
// the tiles drive, and an application controller that owns the grid — plus grid records
// made from a list of column sizes, and a test fixture with that grid on a fresh UI.

#include <memory>
#include <string>
#include <vector>

#include "app/vistel_control.h"
#include "content/vistel_ui_grid.h"
#include "content/vistel_ui_image.h"
#include "menu/register_menu_components.h"
#include "menu/ui_grid_column.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_loaders.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {

struct GridParts {
    Canvas* canvas = nullptr;
    CanvasGroup* gridGroup = nullptr;
    UIGridControl* grid = nullptr;
    VistelControl* control = nullptr;
    Object* toggleButton = nullptr;
};

// Both anchor corners get the same point, so the size holds whatever the parent's size, and pos
// moves the centre pivot away from that point. It adds a RectTransform, so use either this or
// Stretch, once for each new object.
inline RectTransform* Rect(Object* o, Vec2 size, Vec2 anchor = {0.5f, 0.5f}, Vec2 pos = {0, 0}) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->Set(anchor, anchor, {0.5f, 0.5f}, pos, size);
    return rt;
}

// Anchors on the parent's opposite corners with a zero size make the rect equal to the parent's,
// also after the parent is resized.
inline RectTransform* Stretch(Object* o) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    return rt;
}

// The column template: a group, the tiles' parent, and a button that selects the column.
inline Object* MakeColumnTemplate(Object* holder) {
    Object* col = Object::Create("Column", holder);
    Rect(col, {460, 460});
    auto* group = col->AddComponent<CanvasGroup>();
    auto* column = col->AddComponent<UIGridColumn>();
    Object* panels = Object::Create("Panels", col);
    Stretch(panels);
    Object* select = Object::Create("Select", col);
    // Centred 470 below the column's centre and 1400 high, the button reaches from 230 above that
    // centre to 1170 below, so its top edge meets that of the 460-high column.
    Rect(select, {460, 1400}, {0.5f, 0.5f}, {0, -470});
    select->AddComponent<Image>()->color = Color::Clear();
    auto* button = select->AddComponent<Button>();
    button->onClickCalls.push_back(StoredCall::To(column, "OnSelectColumn"));
    column->group = group;
    column->columnButton = button;
    column->panelRoot = &panels->transform();
    return col;
}

// The tile template: every group, the thumbnail, both loaders, the title lines and the
// download badge.
inline Object* MakeTileTemplate(Object* holder) {
    Object* tile = Object::Create("Tile", holder);
    Rect(tile, {460, 460});
    // This group sits on the tile's root and fades the background, content, drag layer and markers
    // together, while the one on Content leaves the background, drag layer and markers alone.
    auto* full = tile->AddComponent<CanvasGroup>();
    tile->AddComponent<Image>()->color = {0.12f, 0.18f, 0.28f, 1};
    auto* button = tile->AddComponent<Button>();
    auto* panel = tile->AddComponent<UIGridPanel>();
    auto* content = tile->AddComponent<UIGridPanelContent>();
    button->onClickCalls.push_back(StoredCall::To(content, "OnClick"));

    Object* body = Object::Create("Content", tile);
    Stretch(body);
    auto* group = body->AddComponent<CanvasGroup>();
    Object* thumb = Object::Create("Thumb", body);
    Stretch(thumb);
    auto* thumbImage = thumb->AddComponent<Image>();
    thumbImage->raycastTarget = false;
    auto* cached = thumb->AddComponent<VistelUIImage>();
    cached->resizeAfterLoad = false;
    Object* spinner = Object::Create("Spinner", body);
    Rect(spinner, {80, 80});
    auto* spinnerImage = spinner->AddComponent<Image>();
    spinnerImage->type = Image::Type::Filled;
    auto* gridLoader = spinner->AddComponent<UIGridLoader>();
    gridLoader->image = spinnerImage;
    Object* ring = Object::Create("Ring", body);
    Rect(ring, {120, 120});
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->type = Image::Type::Filled;
    auto* simple = ring->AddComponent<UISimpleLoader>();
    simple->image = ringImage;
    Object* upper = Object::Create("Upper", body);
    Rect(upper, {420, 50}, {0.5f, 0}, {0, 110});
    auto* upperText = upper->AddComponent<Text>();
    Object* lower = Object::Create("Lower", body);
    Rect(lower, {420, 60}, {0.5f, 0}, {0, 60});
    auto* lowerText = lower->AddComponent<Text>();
    Object* badge = Object::Create("Badge", body);
    // Measured from the tile's upper right corner: a centre 60 in and a half size of 45 leave a
    // margin of 15 on both sides.
    Rect(badge, {90, 90}, {1, 1}, {-60, -60});
    auto* badgeFade = badge->AddComponent<CanvasGroupFade>();
    Object* badgeArt = Object::Create("Art", badge);
    Stretch(badgeArt);
    badgeFade->m_group = badgeArt->AddComponent<CanvasGroup>();
    badgeFade->duration = 0;
    badgeFade->m_autoPlay = false;
    badgeFade->m_hiddenOnStart = true;
    badgeArt->AddComponent<Image>();

    Object* drag = Object::Create("Drag", tile);
    Stretch(drag);
    auto* dragGroup = drag->AddComponent<CanvasGroup>();
    Object* markers = Object::Create("Markers", tile);
    Stretch(markers);

    // The pointers set here stay inside the tile's own tree. Panel and content point at each
    // other, so replacing either means setting both links.
    panel->button = button;
    panel->fullGroup = full;
    panel->group = group;
    panel->dragGroup = dragGroup;
    panel->content = content;
    panel->markerRoot = &markers->transform();
    content->panelImage = cached;
    content->assetLoader = simple;
    content->loader = gridLoader;
    content->upperText = upperText;
    content->lowerText = lowerText;
    content->panel = panel;
    content->downloadInfo = badgeFade;
    cached->image = thumbImage;
    return tile;
}

// The grid canvas of the main scene with its controller.
inline GridParts MakeGrid() {
    GridParts parts;
    Object* canvasObj = Object::Create("GridCanvas");
    auto* canvasRect = canvasObj->AddComponent<RectTransform>();
    parts.canvas = canvasObj->AddComponent<Canvas>();
    parts.gridGroup = canvasObj->AddComponent<CanvasGroup>();
    Object* templates = Object::Create("Templates", canvasObj);
    Stretch(templates);
    // Switched off before the templates are made, so their components are added under an inactive
    // parent and the patterns do not show as a stray column and tile.
    templates->SetActive(false);
    Object* column = MakeColumnTemplate(templates);
    Object* tile = MakeTileTemplate(templates);

    Object* gridObj = Object::Create("Grid", canvasObj);
    Stretch(gridObj);
    Object* area = Object::Create("DragArea", gridObj);
    Stretch(area);
    auto* areaImage = area->AddComponent<Image>();
    areaImage->color = Color::Clear();
    Object* root = Object::Create("Root", gridObj);
    // A point without size, at 540, 1344 on the 1080 × 1920 canvas. The built columns hang from
    // it.
    Rect(root, {0, 0}, {0.5f, 0.7f});
    Object* toggle = Object::Create("ToggleGrid", canvasObj);
    Rect(toggle, {100, 100}, {0, 1});
    parts.toggleButton = toggle;

    parts.grid = gridObj->AddComponent<UIGridControl>();
    parts.grid->columnTemplate = column;
    parts.grid->tileTemplates = {tile};
    parts.grid->canvas = parts.canvas;
    parts.grid->canvasRectTransform = canvasRect;
    parts.grid->root = RectTransform::Of(&root->transform());
    parts.grid->gridDragAreaImage = areaImage;
    parts.grid->toggleGridButton = toggle;

    Object* main = Object::Create("Main");
    parts.control = main->AddComponent<VistelControl>();
    parts.control->gridCanvas = parts.canvas;
    parts.control->gridGroup = parts.gridGroup;
    parts.control->gridControl = parts.grid;
    return parts;
}

// A grid record: one column per entry, with that many product tiles ("p<col>-<tile>").
inline std::shared_ptr<VistelUIGrid> GridRecord(const std::vector<int>& columnSizes) {
    // An entry of 0 still adds a column, only without tiles, and an empty list gives a record with
    // no columns.
    auto grid = std::make_shared<VistelUIGrid>();
    for (size_t c = 0; c < columnSizes.size(); ++c) {
        VistelUIGridColumn column;
        for (int p = 0; p < columnSizes[c]; ++p) {
            VistelUIGridPanel panel;
            panel.type = VistelUIGridPanelType::Product;
            panel.product.name = "Product " + std::to_string(c) + "-" + std::to_string(p);
            panel.product.familly = "Family";
            // The scene has to differ from tile to tile because the controller's ProductButtons is
            // keyed by it: sizes {2, 3} end with p1-2.
            panel.product.scene = "p" + std::to_string(c) + "-" + std::to_string(p);
            panel.product.bundleVersionAndroid = 1;
            column.panels.push_back(panel);
        }
        grid->columns.push_back(column);
    }
    return grid;
}

// A fixture with the grid of MakeGrid on a fresh UI (screen, input, event system and
// canvases reset), run for one frame.
class GridFixture : public EngineTest {
protected:
    GridFixture() {
        // Statics outlive a test, so they are cleared before anything is built. The screen size
        // has to follow Screen's reset, and the grid comes after both.
        Screen::ResetStatics();
        Input::ResetStatics();
        EventSystem::ResetStatics();
        Canvas::ResetStatics();
        VistelControl::ResetStatics();
        ResetMenuStatics();
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
        parts = MakeGrid();
        Step();
    }
    ~GridFixture() override {
        // This body runs before the base class's destructor, so the controller and menu statics
        // are reset while the engine fixture still stands.
        VistelControl::ResetStatics();
        ResetMenuStatics();
    }

    // Builds the grid from a record of these column sizes, shows the list and lets the
    // grid settle (two seconds at 60 Hz).
    void Build(const std::vector<int>& sizes) {
        // A second Build replaces the earlier columns, so column and tile pointers taken before it
        // must be fetched again.
        record = GridRecord(sizes);
        grid()->BuildGrid(record);
        parts.control->listReady = true;
        parts.control->OpenProductList();
        Steps(120, 1.0 / 60);
    }

    UIGridControl* grid() const { return parts.grid; }
    // The index is not checked here and must be below the number of columns last built.
    UIGridColumn* Column(int c) const { return grid()->columns[size_t(c)].get(); }

    GridParts parts;
    std::shared_ptr<VistelUIGrid> record;
};

}  // namespace vistel::test
