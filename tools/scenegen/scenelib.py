"""The building blocks of the built-in scene documents: colours, objects and components,
rectangles, labels, buttons and screens, shared by every scene's module."""

import math

import scenefiles

# The demo catalogue's colours.
NAVY = [0.059, 0.106, 0.176, 1]       # screens' background
NAVY_LIGHT = [0.118, 0.184, 0.278, 1]
PAPER = [1, 1, 1, 1]
INK = [0.078, 0.125, 0.180, 1]         # text on paper
MUTED = [0.357, 0.420, 0.494, 1]
CREAM = [0.957, 0.945, 0.925, 1]       # text on navy
ACCENT = [0.910, 0.455, 0.165, 1]      # orange of the catalogue
FIELD = [0.933, 0.945, 0.961, 1]
DIM = [0, 0, 0, 0.55]
CLEAR = [0, 0, 0, 0]

# Enumerations as the documents write them.
UPPER_CENTER, MIDDLE_LEFT, MIDDLE_CENTER, LOWER_CENTER = 1, 3, 4, 7
BOLD = 1
ARG_NONE, ARG_BOOL = 0, 1
PASSWORD = 1
SCALE_WITH_SCREEN = 1
EXPAND = 1            # CanvasScaler.ScreenMatchMode.Expand

_next_id = [0]
# Files the documents refer to, by path under scenes/: written beside the documents.
FILES = {}


def reset_ids():
    _next_id[0] = 0


def new_id():
    _next_id[0] += 1
    return _next_id[0]


def ref(thing):
    return {"$ref": thing["id"]}


class Obj(dict):
    """An object of the document; .add(...) appends children, .comp(...) components."""

    def __init__(self, name, rect=None, active=True):
        super().__init__(name=name, id=new_id())
        if not active:
            self["active"] = False
        if rect is not None:
            self["transform"] = {"type": "RectTransform", "fields": rect}
        self["components"] = []
        self["children"] = []

    def comp(self, type_name, **fields):
        c = {"type": type_name, "id": new_id(), "fields": fields}
        self["components"].append(c)
        return c

    def add(self, *children):
        self["children"].extend(children)
        return self

    def find(self, type_name):
        return next(c for c in self["components"] if c["type"] == type_name)


def quat_from_euler(x, y, z):
    """The engine's rotation of Euler angles in degrees (z first, then x, then y) as [x, y, z, w]."""
    def axis(angle, ax):
        h = math.radians(angle) / 2
        s = math.sin(h)
        return (math.cos(h), ax[0] * s, ax[1] * s, ax[2] * s)

    def mul(a, b):
        aw, ax, ay, az = a
        bw, bx, by, bz = b
        return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)

    w, qx, qy, qz = mul(axis(y, (0, 1, 0)), mul(axis(x, (1, 0, 0)), axis(z, (0, 0, 1))))
    return [round(v, 7) for v in (qx, qy, qz, w)]


def stretch(left=0, right=0, top=0, bottom=0):
    """Fills the parent, inset by the given margins."""
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2],
            "sizeDelta": [-(left + right), -(top + bottom)]}


def box(x, y, w, h, anchor=(0.5, 0.5)):
    """A w x h rectangle whose centre sits (x, y) from the anchor point."""
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
            "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def top_band(y, h, margin=80):
    """A full-width band (less margins) whose top edge lies y below the parent's top."""
    return {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
            "anchoredPosition": [0, -y], "sizeDelta": [-2 * margin, h]}


def label(name, rect, text, size, color, key=None, align=MIDDLE_CENTER, bold=False, rich=False, spacing=0,
          hide_if_empty=False):
    o = Obj(name, rect)
    fields = dict(text=text, fontSize=size, color=color, alignment=align, supportRichText=rich,
                  raycastTarget=False)
    if bold:
        fields["fontStyle"] = BOLD
    o.comp("Text", **fields)
    if key:
        loc = dict(key=key, hideIfEmpty=hide_if_empty)
        if spacing:
            loc.update(applySpacing=True, spacing=spacing)
        o.comp("VistelTextPro" if rich else "VistelText", **loc)
    return o


REFERENCE_WIDTH = 1080


def size_in(rect, parent_width=REFERENCE_WIDTH):
    """The size in reference pixels of a rectangle laid in a parent parent_width wide: a
    box has its own, a band takes the parent's width less its margins."""
    w, h = rect["sizeDelta"]
    if rect["anchorMin"][0] != rect["anchorMax"][0]:
        w += parent_width * (rect["anchorMax"][0] - rect["anchorMin"][0])
    return int(w), int(h)


SLICED = 1
# Sprites with a frame, by asset name: a document that refers to one ("#name") gets its
# definition in its "assets" (see with_sprites).
SPRITES = {}


def rounded(radius):
    """Image fields for a white rectangle with round corners of radius pixels on the
    1080-pixel-wide reference screen, at any size: one small sprite per radius, sliced."""
    name = "round_%d" % radius
    path = "sprites/%s.png" % name
    FILES[path] = scenefiles.rounded_rect_sprite(2 * radius + 2, 2 * radius + 2, radius)
    SPRITES[name] = {"type": "Sprite", "fields": {"texture": {"$asset": path}, "border": [radius] * 4}}
    return {"sprite": {"$asset": "#" + name}, "type": SLICED}


def pill(height):
    """Image fields for the round-ended pill of every button, height pixels high
    (corners of at most 48 pixels)."""
    return rounded(min(height // 2, 48))


def with_sprites(doc):
    """The document with the definitions of the framed sprites it refers to in its assets."""
    used = set()

    def scan(node):
        if isinstance(node, dict):
            ref_ = node.get("$asset")
            if isinstance(ref_, str) and ref_.startswith("#") and ref_[1:] in SPRITES:
                used.add(ref_[1:])
            for v in node.values():
                scan(v)
        elif isinstance(node, list):
            for v in node:
                scan(v)

    scan(doc)
    if used:
        doc = dict(doc)
        doc["assets"] = {**doc.get("assets", {}), **{name: SPRITES[name] for name in sorted(used)}}
    return doc


def call(target, method, arg=None):
    c = {"target": ref(target), "method": method}
    if isinstance(arg, bool):
        c.update(argKind=ARG_BOOL, boolArg=arg)
    return c


def button(name, rect, text, key, calls, filled=True, text_color=None, fill=None, parent_width=REFERENCE_WIDTH):
    """A button with its label: filled, an orange pill; with fill, a pill of that colour
    (the label in text_color, not bold); else a bare label, a link."""
    o = Obj(name, rect)
    bg = fill or (ACCENT if filled else CLEAR)
    image = o.comp("Image", color=bg)
    if filled or fill:
        image["fields"].update(pill(size_in(rect, parent_width)[1]))
    o.comp("Button", targetGraphic=ref(image), onClick=calls,
           colors={"normalColor": [1, 1, 1, 1], "highlightedColor": [0.96, 0.96, 0.96, 1],
                   "pressedColor": [0.82, 0.82, 0.82, 1], "selectedColor": [1, 1, 1, 1],
                   "disabledColor": [0.78, 0.78, 0.78, 0.5], "colorMultiplier": 1, "fadeDuration": 0.1})
    color = text_color or (PAPER if filled else CREAM)
    o.add(label("Label", stretch(), text, 44, color, key=key, bold=filled))
    return o


def input_field(name, rect, placeholder_text, placeholder_key, password=False, parent_width=REFERENCE_WIDTH):
    o = Obj(name, rect)
    image = o.comp("Image", color=FIELD, **rounded(18))
    text = label("Text", stretch(left=32, right=32), "", 42, INK, align=MIDDLE_LEFT)
    hint = label("Placeholder", stretch(left=32, right=32), placeholder_text, 42, MUTED, key=placeholder_key,
                 align=MIDDLE_LEFT)
    fields = dict(targetGraphic=ref(image), textComponent=ref(text.find("Text")),
                  placeholder=ref(hint.find("Text")))
    if password:
        fields["contentType"] = PASSWORD
    o.comp("InputField", **fields)
    o.add(hint, text)
    return o


def screen(name, background, active=False):
    """A screen: a root that stays on (it holds the fade) over a group that fades."""
    root = Obj(name, stretch(), active=active)
    content = Obj("Screen", stretch())
    group = content.comp("CanvasGroup", alpha=0)
    content.comp("Image", color=background)
    root.comp("CanvasGroupFade", m_group=ref(group), duration=0.35, m_hiddenOnStart=True, m_autoPlay=False)
    root.add(content)
    return root, content


def canvas(name, order, turns=False):
    """A screen-space canvas on the 1080 x 1920 reference. A canvas that turns with the
    phone expands instead: the whole reference stays on screen, matched by the screen's
    width in portrait and by its height in landscape, so the portrait layout keeps its
    rows at the top and the bottom and the extra width goes to the 3D view."""
    o = Obj(name, {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                   "anchoredPosition": [0, 0], "sizeDelta": [1080, 1920]})
    o.comp("Canvas", sortingOrder=order)
    scaler = o.comp("CanvasScaler", uiScaleMode=SCALE_WITH_SCREEN, referenceResolution=[1080, 1920],
                    matchWidthOrHeight=0.5)
    if turns:
        scaler["fields"]["screenMatchMode"] = EXPAND
    return o
