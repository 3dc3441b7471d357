"""The help menu of the main scene: a round button in the lower left corner, the help page it
opens (how to place and turn a product, and the way to the language, legal and welcome
screens), and the offline notice the grid plays when a tile needs the network."""

import scenefiles
from scenelib import (CREAM, DIM, FILES, INK, MIDDLE_LEFT, MUTED, PAPER, REFERENCE_WIDTH, UPPER_CENTER, Obj, box,
                      call, canvas, label, ref, stretch, top_band)

ICON_INFO = "sprites/help_info.png"
ICON_CLOSE = "sprites/help_close.png"
RING = "sprites/help_ring.png"
DISC = "sprites/help_disc.png"


# The canvas expands from a reference as wide as the portrait one and only as high as the
# page needs when the phone is turned: portrait keeps the reference's size, landscape draws
# at 1080 / LANDSCAPE_HEIGHT of it (the texts at about 33 pixels on a 1080-pixel-high screen).
LANDSCAPE_HEIGHT = 1240
LANDSCAPE_WIDTH = round(LANDSCAPE_HEIGHT * 16 / 9)     # a 16:9 phone turned, in canvas units
NOTICE_WIDE = 1400                                      # the notice on it, one line in every language


def column_band(y, h, margin):
    """A band like top_band on the reference width for the page's texts. It keeps the left
    part of a wider screen, and the links (link_box) the right part, so that turned to
    landscape the page reads in two columns; on the reference both lie in the middle."""
    band = top_band(y, h, margin)
    band.update(anchorMin=[0, 1], anchorMax=[0, 1], anchoredPosition=[REFERENCE_WIDTH / 2, -y],
                sizeDelta=[REFERENCE_WIDTH - 2 * margin, h])
    return band


def link_box(y, w, h):
    """A link button's rectangle, its centre y above the bottom edge, in the right part of
    a wider screen (see column_band)."""
    return box(-REFERENCE_WIDTH / 2, y, w, h, anchor=(1, 0))


def notice_rect():
    """The offline notice's rectangle. Its anchors are shares of the screen: on the portrait
    reference it is 900 x 170 with its lower edge 310 above the bottom, over the lower tile
    of the list, and on a turned phone (LANDSCAPE_WIDTH x LANDSCAPE_HEIGHT) it is a wider,
    one-line strip 24 above the bottom edge, under the tiles' captions and clear of the help
    button; screens in between and beyond get sizes and places along the same lines."""
    def span(low, high, low_size, high_size, low_start, high_start):
        # anchors and offsets that give (start, size) = (low_start, low_size) at a parent size
        # of low and (high_start, high_size) at high
        grow = (high_size - low_size) / (high - low)
        move = (high_start - low_start) / (high - low)
        return move, move + grow, low_start - move * low, low_start + low_size - (move + grow) * low
    x0, x1, left, right = span(REFERENCE_WIDTH, LANDSCAPE_WIDTH, 900, NOTICE_WIDE, 90,
                              (LANDSCAPE_WIDTH - NOTICE_WIDE) / 2)
    y0, y1, bottom, top = span(1920, LANDSCAPE_HEIGHT, 170, 84, 310, 24)
    return {"anchorMin": [round(x0, 5), round(y0, 5)], "anchorMax": [round(x1, 5), round(y1, 5)],
            "pivot": [0.5, 0.5], "anchoredPosition": [round((left + right) / 2, 3), round((bottom + top) / 2, 3)],
            "sizeDelta": [round(right - left, 3), round(top - bottom, 3)]}


def build(main, control, pill_button, faded, pill):
    FILES[ICON_INFO] = scenefiles.glyph_sprite(128, [((64, 58), (64, 98))], dots=[(64, 33, 9)], width=14)
    FILES[ICON_CLOSE] = scenefiles.glyph_sprite(128, [((40, 40), (88, 88)), ((88, 40), (40, 88))], width=12)
    FILES[RING] = scenefiles.disc_sprite(128, ring=6)
    FILES[DISC] = scenefiles.disc_sprite(128)

    c = canvas("HelpCanvas", 45, turns=True)
    c.find("CanvasScaler")["fields"]["referenceResolution"] = [REFERENCE_WIDTH, LANDSCAPE_HEIGHT]

    # The page (first and only): how it works, and the way to the other screens.
    page_root, page, page_fade = faded("HelpPage", stretch())
    page.comp("Image", color=PAPER)
    page.add(label("Headline", column_band(220, 110, margin=70), "So funktioniert's", 56, INK, key="help.headline",
                   bold=True, align=MIDDLE_LEFT))
    texts = Obj("Texts", column_band(350, 860, margin=70))
    texts.comp("VerticalLayoutGroup", spacing=36, childControlWidth=True, childControlHeight=True,
               childForceExpandWidth=True, childForceExpandHeight=False)
    for key, de in (("help.ar", "Richte die Kamera auf den Boden und bewege das Gerät langsam, bis eine Fläche "
                                "erkannt ist. Tippe dann, um das Produkt abzustellen."),
                    ("help.gestures", "Mit einem Finger drehen, mit zwei Fingern verschieben und zoomen."),
                    ("help.marker", "Halte die Kamera auf das Markerbild, um das Produkt darauf zu sehen.")):
        t = label(key.split(".")[1].capitalize(), box(0, 0, 940, 200), de, 38, INK, key=key, align=MIDDLE_LEFT)
        t.find("Text")["fields"]["verticalOverflow"] = 1
        t.comp("LayoutElement", preferredHeight=190, minHeight=150)
        texts.add(t)
    page.add(texts)
    help_obj = Obj("HelpMenu", stretch())
    menu = help_obj.comp("UIHelpMenu")
    links = []
    for i, (name, text, key, comp_type, method) in enumerate((
            ("Language", "Sprache", "menu.language", "VistelLanguageButtonOpenPref", "ShowLang"),
            ("Legal", "Rechtliches", "menu.legal", "ShowLegalButton", "ShowLegal"),
            ("Welcome", "Willkommen", "menu.welcome", "BackToWelcome", "Back"))):
        b = pill_button(name, link_box(540 - i * 140, 760, 110), text, key, [], fill=[0.090, 0.153,
                        0.239, 1], text_color=PAPER, size=38)
        opener = b.comp(comp_type)
        b.find("Button")["fields"]["onClick"] = [call(opener, method), call(menu, "CloseMenu")]
        links.append(b)
    page.add(*links)

    # The button: a dim disc with a ring and an icon, white or black as the menu says.
    button = Obj("HelpButton", box(100, 100, 112, 112, anchor=(0, 0)))
    button.comp("Image", color=DIM, sprite={"$asset": DISC})
    ring = Obj("Ring", stretch())
    ring_image = ring.comp("Image", sprite={"$asset": RING}, raycastTarget=False)
    on = Obj("On", stretch(left=18, right=18, top=18, bottom=18))
    on_image = on.comp("Image", sprite={"$asset": ICON_INFO}, raycastTarget=False)
    off = Obj("Off", stretch(left=18, right=18, top=18, bottom=18))
    off_image = off.comp("Image", sprite={"$asset": ICON_CLOSE}, raycastTarget=False)
    button.add(ring, on, off)
    button.comp("Button", targetGraphic=ref(button.find("Image")), onClick=[call(menu, "ToggleMenu")])

    # The offline notice.
    offline_root, offline, offline_fade = faded("OfflineNotice", notice_rect())
    offline.comp("Image", color=DIM, **pill(170))
    note = label("Text", stretch(left=48, right=48), "Keine Verbindung. Die App zeigt, was sie zuletzt geladen hat.",
                 36, CREAM, key="offline.text")
    note.find("Text")["fields"]["verticalOverflow"] = 1
    offline.add(note)

    menu["fields"].update(fades=[ref(page_fade)], circImage=ref(ring_image), onImage=ref(on_image),
                          offImage=ref(off_image), offlineFade=ref(offline_fade))
    c.add(page_root, offline_root, button, help_obj)
    main.add_root(c)
