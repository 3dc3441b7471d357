"""The menu grid of the main scene: its canvas with the list's own page (shown only
while the product list is), the grid control over its root and drag area, and the
column and tile templates, for a portrait phone (1080 x 1920 reference pixels) that may
be turned: the list keeps its tile size and shows more columns side by side.

A tile is a square card 460 units wide on the grid's 505-unit pitch: the thumbnail fills
it, the family and the name sit on a shade along its lower edge, a spinner turns while
the thumbnail loads, a ring fills while the product downloads, and a badge in its upper
right corner says that the product must be downloaded first.
"""

import scenefiles
from scenelib import (ACCENT, CLEAR, CREAM, FILES, MIDDLE_LEFT, NAVY, NAVY_LIGHT, PAPER, Obj, box, call,
                      canvas, label, ref, stretch)

TILE = 460          # the tile's edge; the grid's pitch is 505
PITCH = 505
ROOT_Y = 0.693      # the root's anchor: the current tile's top edge 330 below the screen's top
# The widest the grid's canvas gets: five columns are laid out around the current one, and
# while a drag holds the grid half a column aside they still cover this much from side to
# side, so that no switched-off column shows at an edge.
REACH = int(2 * (2 * PITCH + TILE / 2 - PITCH / 2))
SHRINK = 2          # CanvasScaler.ScreenMatchMode.Shrink
RING = "sprites/grid_ring.png"
DISC = "sprites/grid_disc.png"
SHADE = "sprites/grid_shade.png"
LOWER_LEFT = 6
FILLED, RADIAL_360, FROM_TOP = 3, 4, 2


def _shade_sprite():
    """Black, transparent at the top and 78 % at the bottom, for text over pictures."""
    return scenefiles.png(4, 64, lambda x, y: (0, 0, 0, int(round(255 * 0.78 * ((y + 0.5) / 64) ** 2))))


def _sprite(path):
    return {"$asset": path}


def _column_template():
    """A column: a group, the tiles' parent, and a button over the whole column that
    selects it while it is not the current one."""
    column = Obj("Column", box(0, 0, TILE, TILE))
    group = column.comp("CanvasGroup")
    panels = Obj("Panels", stretch())
    select = Obj("Select", {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                            "anchoredPosition": [0, 0], "sizeDelta": [TILE, 1600]})
    select.comp("Image", color=CLEAR)
    component = column.comp("UIGridColumn", group=ref(group), panelRoot=ref(panels))
    button = select.comp("Button", transition=0, onClick=[call(component, "OnSelectColumn")])
    component["fields"]["columnButton"] = ref(button)
    return column.add(panels, select)


def _tile_template():
    tile = Obj("Tile", box(0, 0, TILE, TILE))
    full_group = tile.comp("CanvasGroup")
    # The button catches taps over the whole tile; the card it tints fades with the content.
    tile.comp("Image", color=CLEAR)
    body = Obj("Content", stretch())
    body_group = body.comp("CanvasGroup")
    card = body.comp("Image", color=NAVY_LIGHT, raycastTarget=False)
    button = tile.comp("Button", targetGraphic=ref(card),
                       colors={"normalColor": [1, 1, 1, 1], "highlightedColor": [1, 1, 1, 1],
                               "pressedColor": [0.85, 0.85, 0.85, 1], "selectedColor": [1, 1, 1, 1],
                               "disabledColor": [1, 1, 1, 1], "colorMultiplier": 1, "fadeDuration": 0.1})
    thumb = Obj("Thumb", stretch())
    thumb.comp("Image", raycastTarget=False)
    thumb_cached = thumb.comp("VistelUIImage", resizeAfterLoad=False)
    shade = Obj("Shade", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                          "anchoredPosition": [0, 0], "sizeDelta": [0, 190]})
    shade.comp("Image", sprite=_sprite(SHADE), raycastTarget=False)
    # The title lines stack from the lower edge: a tile with one line (a comparison, an
    # experience) has it where the name would be.
    caption = Obj("Caption", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                              "anchoredPosition": [0, 0], "sizeDelta": [0, 180]})
    caption.comp("VerticalLayoutGroup", padding={"left": 28, "right": 28, "bottom": 26}, childAlignment=LOWER_LEFT,
                 childControlWidth=True, childForceExpandWidth=True, childForceExpandHeight=False)
    upper = label("Family", {"sizeDelta": [0, 50]}, "", 34, ACCENT, align=MIDDLE_LEFT, bold=True)
    lower = label("Name", {"sizeDelta": [0, 62]}, "", 46, CREAM, align=MIDDLE_LEFT, bold=True)
    caption.add(upper, lower)
    spinner = Obj("Spinner", box(0, 40, 96, 96))
    spinner_image = spinner.comp("Image", sprite=_sprite(RING), color=CREAM, type=FILLED, fillMethod=RADIAL_360,
                                 fillOrigin=FROM_TOP, raycastTarget=False)
    spinner_loader = spinner.comp("UIGridLoader", image=ref(spinner_image))
    ring = Obj("Download", box(0, 40, 150, 150))
    ring.comp("Image", sprite=_sprite(DISC), color=[0, 0, 0, 0.55], raycastTarget=False)
    ring_fill = Obj("Fill", stretch(left=8, right=8, top=8, bottom=8))
    ring_image = ring_fill.comp("Image", sprite=_sprite(RING), color=ACCENT, type=FILLED, fillMethod=RADIAL_360,
                                fillOrigin=FROM_TOP, fillAmount=0, raycastTarget=False)
    ring.add(ring_fill)
    ring_loader = ring.comp("UISimpleLoader", image=ref(ring_image))
    badge = Obj("DownloadBadge", {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                  "anchoredPosition": [-18, -18], "sizeDelta": [76, 76]})
    badge_art = Obj("Art", stretch())
    badge_group = badge_art.comp("CanvasGroup", alpha=0)
    badge_art.comp("Image", sprite=_sprite(DISC), color=ACCENT, raycastTarget=False)
    badge_art.add(label("Arrow", stretch(bottom=4), "↓", 46, PAPER, bold=True))
    badge.add(badge_art)
    badge_fade = badge.comp("CanvasGroupFade", m_group=ref(badge_group), duration=0.4, m_hiddenOnStart=True,
                            m_autoPlay=False)
    body.add(thumb, shade, caption, spinner, ring, badge)
    drag = Obj("Drag", stretch())
    drag_group = drag.comp("CanvasGroup")
    markers = Obj("Markers", stretch())
    tile.add(body, drag, markers)

    content = tile.comp("UIGridPanelContent", panelImage=ref(thumb_cached), assetLoader=ref(ring_loader),
                        loader=ref(spinner_loader), upperText=ref(upper.find("Text")),
                        lowerText=ref(lower.find("Text")), downloadInfo=ref(badge_fade),
                        hideTitlesWithThumbnail=False)
    # Tilt and shrink ease in and out; the content fades out soon after it starts to tilt.
    panel = tile.comp("UIGridPanel", button=ref(button), fullGroup=ref(full_group), group=ref(body_group),
                      dragGroup=ref(drag_group), content=ref(content), markerRoot=ref(markers),
                      groupFadeCurve=[[0, 1], [0.35, 0.85, -1.2, -1.2], [1, 0]],
                      groupDragCurve=[[0, 0], [1, 1]],
                      groupHideCurve=[[0, 1], [1, 0]],
                      turnCurve=[[0, 0], [1, 1]],
                      scaleCurve=[[0, 0, 0, 0.6], [1, 1, 1.6, 0]])
    content["fields"]["panel"] = ref(panel)
    button["fields"]["onClick"] = [call(content, "OnClick")]
    swipe = tile.comp("UISwipeButton", swipeAfterRelease=True)
    for event in ("OnSwipeUp", "OnSwipeDown", "OnSwipeRight", "OnSwipeLeft"):
        swipe["fields"][event] = [call(content, "OnSwipe")]
    return tile


def build(main):
    """Adds the grid canvas to the main scene and hands it to the controller."""
    FILES[RING] = scenefiles.disc_sprite(128, ring=12)
    FILES[DISC] = scenefiles.disc_sprite(128)
    FILES[SHADE] = _shade_sprite()

    # The canvas is 1920 units high on a screen narrower than REACH x 1920 (a portrait
    # phone: the reference itself at 1080 x 1920) and REACH units wide on a wider one (the
    # scaler's Shrink), so that turned to landscape the tiles keep about their size and
    # the extra width shows the neighbouring columns.
    grid_canvas = canvas("GridCanvas", 20)
    grid_canvas.find("CanvasScaler")["fields"].update(screenMatchMode=SHRINK, referenceResolution=[REACH, 1920])
    group = grid_canvas.comp("CanvasGroup")

    # The list's page: the background and the headline, shown only while the list is.
    page_root = Obj("ListPage", stretch())
    page = Obj("Content", stretch())
    page_group = page.comp("CanvasGroup")
    page.comp("Image", color=NAVY)
    page_root.comp("CanvasGroupFade", m_group=ref(page_group), duration=0.35, m_autoPlay=False)
    page_root.comp("HideOutsideProductListCanvasGroupFade")
    header = {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [700, 90]}
    page.add(label("Brand", dict(header, anchoredPosition=[60, -70]), "VISTEL", 56, CREAM, bold=True,
                   align=MIDDLE_LEFT),
             label("Headline", dict(header, anchoredPosition=[60, -170], sizeDelta=[900, 100]), "Produkte", 64,
                   ACCENT, key="menu.products", bold=True, align=MIDDLE_LEFT))
    page_root.add(page)

    holder = Obj("Templates", stretch(), active=False)
    column = _column_template()
    tile = _tile_template()
    holder.add(column, tile)

    grid = Obj("Grid", stretch())
    area = Obj("DragArea", stretch())
    area_image = area.comp("Image", color=CLEAR)
    # The grid places its root by the anchor alone; the anchor is taken in a reference-high
    # frame hung from the top, so that on a short (turned) screen the tiles stay under the
    # headline.
    frame = Obj("Frame", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                          "anchoredPosition": [0, -960], "sizeDelta": [0, 1920]})
    root = Obj("Root", {"anchorMin": [0.5, ROOT_Y], "anchorMax": [0.5, ROOT_Y], "pivot": [0.5, 0.5],
                        "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    frame.add(root)
    grid.add(area, frame)
    control = grid.comp("UIGridControl", columnTemplate=ref(column), tileTemplates=[ref(tile)],
                        canvas=ref(grid_canvas.find("Canvas")), canvasRectTransform=ref(grid_canvas),
                        root=ref(root), gridDragAreaImage=ref(area_image))

    grid_canvas.add(page_root, holder, grid)
    main.add_root(grid_canvas)
    main.control(gridCanvas=grid_canvas.find("Canvas"), gridGroup=group, gridControl=control)
