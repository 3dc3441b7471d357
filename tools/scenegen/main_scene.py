"""The main scene: the application controller with the product screen (headline at the
top, the mode buttons in a row at the bottom, hints in the middle), the legal screen,
the question dialog, the on-screen log, the 3D view (floor, attach point, default
camera rig with its light) and the places the grid, the AR rig and the overlay screens
are added by their own modules (main_grid.py, main_ar.py, main_overlays.py)."""

import main_ar
import main_grid
import main_help
import main_overlays
import scenefiles
from scenelib import (ACCENT, BOLD, CREAM, DIM, FILES, INK, MUTED, PAPER, UPPER_CENTER, Obj, box, button, call,
                      canvas, label, pill, quat_from_euler, ref, screen, stretch, top_band)

# The 3D view's backdrop and the floor under the product.
BACKDROP = [0.835, 0.855, 0.882, 1]
FLOOR = [0.925, 0.930, 0.940, 1]
# Mode buttons: navy when not selected, the catalogue's orange when selected.
BUTTON = [0.090, 0.153, 0.239, 1]
UPPER_LEFT_ALIGN = 0
MIDDLE_CENTER_ANCHOR = 4

SPRITE_OUTLINE = "sprites/mode_outline.png"
SPRITE_DOT = "sprites/mode_dot.png"
SPRITE_CIRCLE = "sprites/mode_circle.png"
FLOOR_MESH = "meshes/floor.glb"


class MainScene:
    """The document under construction: its root objects, an inactive holder of
    templates, and the controller's fields, which the modules add to."""

    def __init__(self):
        self.roots = []
        self.templates = Obj("Templates", active=False)
        self.fields = {}
        self.assets = {}

    def add_root(self, obj):
        self.roots.append(obj)
        return obj

    def add_template(self, obj):
        self.templates.add(obj)
        return obj

    def control(self, **fields):
        """Sets controller fields; objects and components become references."""
        def as_value(v):
            if isinstance(v, (list, tuple)):
                return [as_value(x) for x in v]
            if isinstance(v, dict) and "id" in v:
                return ref(v)
            return v

        for k, v in fields.items():
            self.fields[k] = as_value(v)


def sprite(path):
    return {"$asset": path}


def pill_button(name, rect, text, key, calls, fill=PAPER, text_color=INK, size=38):
    """A small rounded button."""
    o = button(name, rect, text, key, calls, filled=False, text_color=text_color)
    image = o.find("Image")
    image["fields"].update(color=fill, **pill(size_of(rect)[1]))
    lab = o["children"][0].find("Text")
    lab["fields"].update(fontSize=size, fontStyle=BOLD)
    return o


def size_of(rect):
    return int(rect["sizeDelta"][0]), int(rect["sizeDelta"][1])


def faded(name, rect, hidden=True, duration=0.35):
    """An element with a canvas fade: a root that stays on over a group that fades."""
    root = Obj(name, rect)
    content = Obj("Content", stretch())
    group = content.comp("CanvasGroup", alpha=0 if hidden else 1)
    fade = root.comp("CanvasGroupFade", m_group=ref(group), duration=duration, m_hiddenOnStart=hidden,
                     m_autoPlay=False)
    root.add(content)
    return root, content, fade


def mode_button_template(main):
    """One mode button: a ring (a dot when selected) around a navy circle with the icon."""
    o = Obj("ModeButton", box(0, 0, 150, 150))
    o.comp("LayoutElement", preferredWidth=150, preferredHeight=150)
    bg = o.comp("Image", sprite=sprite(SPRITE_OUTLINE), preserveAspect=True)
    btn = o.comp("Button", targetGraphic=ref(bg),
                 colors={"normalColor": BUTTON, "highlightedColor": [0.96, 0.96, 0.96, 1],
                         "pressedColor": [0.82, 0.82, 0.82, 1], "selectedColor": [1, 1, 1, 1],
                         "disabledColor": [0.78, 0.78, 0.78, 0.5], "colorMultiplier": 1, "fadeDuration": 0.1})
    circle = Obj("circle", box(0, 0, 124, 124))
    circle.comp("Image", sprite=sprite(SPRITE_CIRCLE), raycastTarget=False)
    icon = Obj("icon", box(0, 0, 92, 92))
    icon.comp("Image", raycastTarget=False, preserveAspect=True)
    o.add(circle, icon)
    main.add_template(o)
    return btn


def legal_button_template(main, control):
    """The disclaimer button at the end of every row."""
    o = Obj("LegalButton", box(0, 0, 150, 150))
    o.comp("LayoutElement", preferredWidth=150, preferredHeight=150)
    bg = o.comp("Image", sprite=sprite(SPRITE_OUTLINE), color=BUTTON, preserveAspect=True)
    o.comp("Button", targetGraphic=ref(bg), onClick=[call(control, "ShowLegal")])
    circle = Obj("circle", box(0, 0, 124, 124))
    circle.comp("Image", sprite=sprite(SPRITE_CIRCLE), raycastTarget=False)
    o.add(circle, label("Label", stretch(), "§", 56, PAPER, bold=True))
    main.add_template(o)
    return o


def camera_rig_template(main):
    """The default rig: the orbit camera with its home between a near and a far
    viewpoint and a light that moves with it, and the floor the product stands on (a
    part of the 3D view only: the AR rig shows the room instead)."""
    near, far = [0, 0.5, 1.45], [0, 1.25, 3.9]
    near_euler, far_euler = [11, 180, 0], [13, 180, 0]
    rig = Obj("DefaultCameraRig")
    camera = Obj("Camera")
    camera["transform"] = {"fields": {"localPosition": near, "localRotation": quat_from_euler(*near_euler)}}
    camera.comp("Camera", fieldOfView=50, nearClipPlane=0.05, farClipPlane=100, backgroundColor=BACKDROP)
    # The viewpoints are framed on the reference screen; a taller one keeps its width.
    camera.comp("CameraKeepWidth", fieldOfView=50, referenceAspect=1080 / 1920)
    camera.comp("DefaultCameraDefaultPosition", minPosition=near, minEuler=near_euler, maxPosition=far,
                maxEuler=far_euler)
    key = Obj("KeyLight")
    key["transform"] = {"fields": {"localRotation": quat_from_euler(28, -22, 0)}}
    key.comp("Light", type=0, color=[1, 0.98, 0.95, 1], intensity=1.05)
    camera.add(key)
    # Just below the products' own floors, so that the two never fight over a pixel.
    floor = Obj("Floor")
    floor["transform"] = {"fields": {"localPosition": [0, -0.01, 0]}}
    floor.comp("MeshFilter", mesh=sprite(FLOOR_MESH))
    floor.comp("MeshRenderer", materials=[{"$asset": "#floor"}])
    rig.add(camera, floor)
    main.add_template(rig)
    return rig


def build_main():
    FILES[SPRITE_OUTLINE] = scenefiles.disc_sprite(128, ring=7)
    FILES[SPRITE_DOT] = scenefiles.disc_sprite(128)
    FILES[SPRITE_CIRCLE] = scenefiles.disc_sprite(128, color=(23, 39, 61))
    FILES[FLOOR_MESH] = scenefiles.glb_disc(4, 64)

    main = MainScene()
    controller = Obj("VistelControl")
    control = controller.comp("VistelControl")
    main.control_component = control
    main.add_root(controller)

    # The point products attach to (the rigs bring what the view shows around them).
    attach = main.add_root(Obj("AttachRoot"))
    rig = camera_rig_template(main)

    # The product screen.
    screen_canvas = main.add_root(canvas("FeatureCanvas", 10, turns=True))
    back_list = pill_button("BackToList", box(205, -110, 330, 96, anchor=(0, 1)), "Produkte", "menu.products",
                            [call(control, "ShowProductList")], size=36)
    back_list_root, back_list_content, back_list_fade = faded("BackToListFade", stretch(), hidden=False)
    back_list_content.add(back_list)

    clean_view = Obj("CleanView", box(-205, -110, 330, 96, anchor=(1, 1)))
    clean_bg = clean_view.comp("Image", color=PAPER, **pill(96))
    shown = label("ClearView", stretch(), "Freie Sicht", 36, INK, key="menu.cleanview", bold=True)
    hidden = label("ShowUI", stretch(), "Menü", 36, INK, key="menu.showui", bold=True)
    hidden["active"] = False
    switch = clean_view.comp("HideUIButtonSwitch", trueImage=ref(shown), falseImage=ref(hidden))
    clean_view.comp("Button", targetGraphic=ref(clean_bg), onClick=[call(switch, "OnToggle")])
    clean_view.add(shown, hidden)

    headline = label("Headline", top_band(200, 190, margin=60), "", 62, INK, bold=True)

    find_root, find_content, find_fade = faded("FindHint", box(0, 40, 860, 220))
    find_content.comp("Image", color=DIM, **pill(220))
    find_content.add(label("Text", stretch(left=50, right=50), "", 40, CREAM, key="ar.find"))
    scan_root, scan_content, scan_fade = faded("ScanHint", box(0, 40, 860, 220))
    scan_content.comp("Image", color=DIM, **pill(220))
    scan_content.add(label("Text", stretch(left=50, right=50), "", 40, CREAM, key="ar.scan"))

    back_root, back_content, back_fade = faded("FeatureBack", box(0, 350, 400, 96, anchor=(0.5, 0)))
    back_content.add(pill_button("Back", box(0, 0, 400, 96), "Zurück", "app.back", [call(control, "SetModeNone")],
                                 fill=BUTTON, text_color=PAPER))

    row = Obj("ModeButtons", box(0, 170, 1040, 170, anchor=(0.5, 0)))
    row.comp("HorizontalLayoutGroup", spacing=30, childAlignment=MIDDLE_CENTER_ANCHOR, childForceExpandWidth=False,
             childForceExpandHeight=False)

    # What the clean view hides: the feature's headline, its back button and the mode
    # buttons. The top bar (back to the list, the AR switch, the clean-view toggle) and the
    # placement hints stay.
    ui_root, ui_content, _ = faded("Interface", stretch(), hidden=False)
    ui_root.comp("HideUICanvasGroupFade")
    ui_content.add(headline, back_root, row)

    screen_canvas.add(find_root, scan_root, ui_root, back_list_root, clean_view)
    mode_template = mode_button_template(main)
    legal_template = legal_button_template(main, control)

    # Grid, promo layer, comparison, 2D and promo panel screens.
    main_grid.build(main)
    main_overlays.build(main)
    main_help.build(main, control, pill_button, faded, pill)

    # The legal screen: the product's disclaimer (the controller gives it the product's key),
    # the provider's imprint and the application's version.
    legal_canvas = main.add_root(canvas("LegalCanvas", 50))
    legal_page = Obj("Page", stretch())
    legal_page.comp("Image", color=PAPER)
    legal_body = label("Body", top_band(380, 420, margin=90), "", 36, INK, align=UPPER_CENTER)
    legal_text = legal_body.comp("VistelText", text=ref(legal_body.find("Text")))
    rule = Obj("Rule", top_band(860, 2, margin=90))
    rule.comp("Image", color=[0.835, 0.855, 0.882, 1], raycastTarget=False)
    imprint = label("Imprint", top_band(920, 260, margin=90), "", 32, MUTED, key="legal.imprint", align=UPPER_CENTER)
    version_caption = label("VersionCaption", top_band(1220, 50, margin=90), "Version", 28, MUTED,
                            key="legal.version", align=UPPER_CENTER)
    version = label("Version", top_band(1270, 56, margin=90), "", 32, INK, align=UPPER_CENTER, bold=True)
    version.comp("VersionDisplay", text=ref(version.find("Text")))
    legal_page.add(label("Headline", top_band(200, 140), "Rechtliche Hinweise", 56, INK, key="legal.headline",
                         bold=True),
                   legal_body, rule, imprint, version_caption, version,
                   pill_button("Close", box(0, 250, 600, 120, anchor=(0.5, 0)), "Schließen", "app.close",
                               [call(control, "HideLegal")], fill=ACCENT, text_color=PAPER, size=44))
    legal_canvas.add(legal_page)

    # The question dialog.
    modal_canvas = main.add_root(canvas("ModalCanvas", 60, turns=True))
    modal_root, modal_screen = screen("Modal", DIM)
    modal_root["active"] = True
    panel = Obj("Panel", box(0, 0, 900, 560))
    panel.comp("Image", color=PAPER, **pill(560))
    question = label("Question", top_band(60, 260, margin=60), "", 42, INK)
    modal = modal_root.comp("VistelModal", fade=ref(modal_root.find("CanvasGroupFade")), text=ref(question.find("Text")))
    panel.add(question,
              button("No", box(-200, 110, 340, 120, anchor=(0.5, 0)), "Nein", "app.no", [call(modal, "OnNo")],
                     filled=False, text_color=INK),
              button("Yes", box(200, 110, 340, 120, anchor=(0.5, 0)), "Ja", "app.yes", [call(modal, "OnYes")]))
    modal_screen.add(panel)
    modal_canvas.add(modal_root)

    # The on-screen log: kept up to date, its canvas off until someone switches it on.
    debug_canvas = canvas("DebugCanvas", 90)
    debug_canvas["active"] = False
    debug_text = label("Log", stretch(left=30, right=30, top=30, bottom=30), "", 24, INK, align=UPPER_LEFT_ALIGN,
                       rich=False)
    debug_text.find("Text")["fields"]["supportRichText"] = True
    debug_page = Obj("Page", stretch())
    # A mid grey, on which the log's black, red and yellow lines all read.
    debug_page.comp("Image", color=[0.55, 0.55, 0.55, 0.85])
    debug_canvas.add(debug_page.add(debug_text))
    main.add_root(debug_canvas)
    controller.comp("DebugOutput", debugText=ref(debug_text.find("Text")))

    carrier = main_ar.build(main, controller, control, attach, screen_canvas, pill, faded, sprite(SPRITE_OUTLINE))

    # The media carousel's dot: a ring, filled for the slide shown.
    dot = Obj("Dot", box(0, 0, 30, 30))
    dot.comp("LayoutElement", preferredWidth=30, preferredHeight=30)
    dot.comp("Image", sprite=sprite(SPRITE_OUTLINE), color=INK, raycastTarget=False, preserveAspect=True)
    main.add_template(dot)

    main.control(dotTemplate=dot, emptyDot=sprite(SPRITE_OUTLINE), fullDot=sprite(SPRITE_DOT),
                 findFades=[find_fade], scanFades=[scan_fade], legalCanvas=legal_canvas.find("Canvas"),
                 legalText=legal_text, uiButtonRoots=[row], uiButtonTemplate=mode_template,
                 uiLegalButtonTemplate=legal_template, btnSpriteOutline=sprite(SPRITE_OUTLINE),
                 btnSpriteDot=sprite(SPRITE_DOT), buttonColorSelected=ACCENT, backFades=[back_fade],
                 backListFades=[back_list_fade], headlines=[headline.find("Text")], attachRoot=carrier,
                 cameraTemplateDefault=rig)
    control["fields"].update(main.fields)
    main.add_root(main.templates)
    return {"version": 1, "objects": main.roots,
            "assets": {"floor": {"type": "Material", "fields": {"lit": False, "color": FLOOR, "doubleSided": True}},
                       **main.assets}}
