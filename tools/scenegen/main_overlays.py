"""The overlay screens of the main scene: the promo layer, the comparison and 2D
information screens and the promo panel screen. Each is a canvas the controller enables
to show it; their column, line and panel templates sit in the scene's template holder.

The two column screens share one layout: a page with a title and a back button, and a
vertical scroll view whose content lays the columns out side by side, each column a
stack of lines (a header line, text lines with a hairline, picture lines)."""

from scenelib import (ACCENT, CLEAR, CREAM, EXPAND, INK, MIDDLE_CENTER, MIDDLE_LEFT, MUTED, NAVY, NAVY_LIGHT,
                      PAPER, Obj, box, call, canvas, label, ref, stretch, top_band)

HAIRLINE = [0.835, 0.855, 0.882, 1]
PREFERRED = 2         # ContentSizeFitter.FitMode.PreferredSize
UPPER_CENTER_ANCHOR = 1
MIDDLE_CENTER_ANCHOR = 4
CLAMPED = 2           # ScrollRect.MovementType.Clamped
# The promotions' page from its top to the foot of a picture card and a badge card
# stacked below the page's head, with the page's margins.
PROMO_TOP, PROMO_BOTTOM, PROMO_SPACING = 230, 60, 40
PROMO_PICTURE, PROMO_BADGE = 800, 560
PROMO_PAGE = PROMO_TOP + PROMO_PICTURE + PROMO_SPACING + PROMO_BADGE + PROMO_BOTTOM


def _column(name):
    """A column: its lines stacked from the top, as wide as the screen allows."""
    o = Obj(name, box(0, 0, 300, 0))
    o.comp("VerticalLayoutGroup", spacing=0, childAlignment=UPPER_CENTER_ANCHOR, childControlWidth=True,
           childControlHeight=True, childForceExpandWidth=True, childForceExpandHeight=False)
    o.comp("LayoutElement", flexibleWidth=1, minWidth=200)
    return o


def _text_line(name, size, color, height, bold=False, background=None, align=MIDDLE_CENTER):
    """A text cell: the label fills it and follows its string key."""
    o = Obj(name, box(0, 0, 300, height))
    o.comp("LayoutElement", preferredHeight=height, minHeight=height)
    if background is not None:
        o.comp("Image", color=background, raycastTarget=False)
    text = label("Text", stretch(left=16, right=16, top=8, bottom=8), "", size, color, align=align, bold=bold)
    text.find("Text")["fields"]["verticalOverflow"] = 1
    text.comp("VistelText", text=ref(text.find("Text")))
    o.add(text)
    # A hairline under each line on the page; a header on its own background needs none.
    if background is None:
        line = Obj("Hairline", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                "anchoredPosition": [0, 0], "sizeDelta": [-24, 2]})
        line.comp("Image", color=HAIRLINE, raycastTarget=False)
        o.add(line)
    return o


def _image_line(name, size, height):
    """A picture cell: the picture centred at its size, loaded from the content cache."""
    o = Obj(name, box(0, 0, 300, height))
    o.comp("LayoutElement", preferredHeight=height, minHeight=height)
    pic = Obj("Picture", box(0, 0, size, size))
    pic.comp("Image", raycastTarget=False, preserveAspect=True)
    pic.comp("VistelUIImage", resizeAfterLoad=False)
    line = Obj("Hairline", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                            "anchoredPosition": [0, 0], "sizeDelta": [-24, 2]})
    line.comp("Image", color=HAIRLINE, raycastTarget=False)
    o.add(pic, line)
    return o


def _text_set(prefix, body_size):
    """Line templates by number: 0 a text line, 1 the column's header."""
    body = _text_line(prefix + "Text", body_size, INK, 124)
    head = _text_line(prefix + "Header", 40, PAPER, 124, bold=True, background=NAVY_LIGHT)
    return [body, head]


def _column_screen(main, name, order, title, title_key, back_text, back_key, back_call, prefix):
    """One column screen and its templates; returns the controller's fields for it."""
    from main_scene import pill_button

    c = canvas(name, order)
    page = Obj("Page", stretch())
    page.comp("Image", color=PAPER)
    back = pill_button("Back", box(205, -110, 330, 96, anchor=(0, 1)), back_text, back_key, [back_call], fill=NAVY,
                       text_color=PAPER, size=36)
    head = label("Title", top_band(200, 110, margin=60), title, 56, INK, key=title_key, bold=True, align=MIDDLE_LEFT)

    scroll = Obj("Scroll", stretch(left=40, right=40, top=340, bottom=60))
    scroll.comp("Image", color=CLEAR)
    viewport = Obj("Viewport", stretch())
    viewport.comp("RectMask2D")
    content = Obj("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                              "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    content.comp("HorizontalLayoutGroup", spacing=12, childAlignment=UPPER_CENTER_ANCHOR, childControlWidth=True,
                 childControlHeight=True, childForceExpandWidth=True, childForceExpandHeight=False)
    content.comp("ContentSizeFitter", verticalFit=PREFERRED)
    viewport.add(content)
    scroll_rect = scroll.comp("ScrollRect", content=ref(content), viewport=ref(viewport), horizontal=False,
                              movementType=CLAMPED)
    scroll.add(viewport)
    page.add(head, back, scroll)
    c.add(page)
    main.add_root(c)

    holder = Obj(prefix + "Templates", stretch(), active=False)
    columns = [_column(prefix + "Column%d" % n) for n in (1, 2, 3)]
    image_column = _column(prefix + "PictureColumn")
    images = [_image_line(prefix + "Icon", 84, 124), _image_line(prefix + "Picture", 300, 340)]
    ones = _text_set(prefix + "One", 40)
    twos = _text_set(prefix + "Two", 36)
    threes = _text_set(prefix + "Three", 34)
    holder.add(*columns, image_column, *images, *ones, *twos, *threes)
    main.add_template(holder)
    return c, scroll_rect, content, dict(ColumnTemplates=columns, ColumnImageTemplate=image_column,
                                         TemplateImageTemplates=images, TemplateTextTemplatesOne=ones,
                                         TemplateTextTemplatesTwo=twos, TemplateTextTemplatesThree=threes)


def _promo_panel(name, with_picture):
    """A promotion card: its picture (large on the first kind, a round badge on the
    second), the headline, the text and the button that opens the product."""
    from main_scene import pill

    height = PROMO_PICTURE if with_picture else PROMO_BADGE
    o = Obj(name, box(0, 0, 960, height))
    o.comp("LayoutElement", preferredHeight=height, minHeight=height)
    full = o.comp("CanvasGroup")
    card = o.comp("Image", color=PAPER, **pill(height))
    body = Obj("Body", stretch())
    group = body.comp("CanvasGroup")
    stack = Obj("Stack", stretch(left=48, right=48, top=40, bottom=40))
    layout = stack.comp("VerticalLayoutGroup", spacing=18, childAlignment=MIDDLE_CENTER_ANCHOR,
                        childControlWidth=True, childControlHeight=True, childForceExpandWidth=True,
                        childForceExpandHeight=False)
    pic_size = 380 if with_picture else 150
    icon = Obj("Icon", box(0, 0, 864, pic_size))
    icon.comp("LayoutElement", preferredHeight=pic_size, minHeight=pic_size)
    icon.comp("Image", raycastTarget=False, preserveAspect=True)
    icon_cached = icon.comp("VistelUIImage", resizeAfterLoad=False)
    head = label("Headline", box(0, 0, 864, 70), "", 50, INK, bold=True)
    head.comp("LayoutElement", preferredHeight=70, minHeight=70)
    text = label("Text", box(0, 0, 864, 100), "", 36, MUTED)
    text.comp("LayoutElement", preferredHeight=100, minHeight=100)
    text_button = Obj("TextButton", box(0, 0, 864, 96))
    text_button.comp("LayoutElement", preferredHeight=96, minHeight=96)
    pill_obj = Obj("Pill", box(0, 0, 520, 96))
    pill_obj.comp("Image", color=ACCENT, **pill(96), raycastTarget=False)
    caption = label("Caption", stretch(), "", 38, PAPER, bold=True)
    pill_obj.add(caption)
    text_button.add(pill_obj)
    stack.add(icon, head, text, text_button)
    body.add(stack)
    o.add(body)
    button = o.comp("Button", targetGraphic=ref(card))
    panel = o.comp("UIPromoPanel", button=ref(button), fullGroup=ref(full), group=ref(group), icon=ref(icon),
                   iconVistelUIImage=ref(icon_cached), verticalLayoutGroup=ref(layout),
                   headText=ref(head.find("Text")), bodyText=ref(text.find("Text")),
                   buttonText=ref(caption.find("Text")), textButton=ref(text_button))
    button["fields"]["onClick"] = [call(panel, "OnPressPromo")]
    return o


def build(main):
    """Adds the overlay canvases to the main scene and hands them to the controller."""
    from main_scene import pill_button

    control = main.control_component
    promo = canvas("PromoLayer", 30)
    promo_group_obj = Obj("Promo", stretch())
    promo_group = promo_group_obj.comp("CanvasGroup", alpha=0)
    promo_fade = promo.comp("CanvasGroupFade", m_group={"$ref": promo_group["id"]}, duration=0.35,
                            m_hiddenOnStart=True, m_autoPlay=False)
    promo.add(promo_group_obj)
    main.add_root(promo)

    compare, compare_scroll, compare_content, compare_templates = _column_screen(
        main, "CompareCanvas", 40, "Vergleich", "compare.title", "Produkte", "menu.products",
        call(control, "ShowProductList"), "Compare")
    two_dee, two_dee_scroll, two_dee_content, two_dee_templates = _column_screen(
        main, "TwoDeeCanvas", 41, "Technische Daten", "info.title", "Zurück", "app.back",
        call(control, "BackToProductIfLoaded"), "TwoDee")

    # The promotions: cards stacked down the middle of a navy page. The page expands from
    # the reference width and the height the two kinds of card need: the portrait reference
    # on a portrait phone, and turned to landscape both cards of the start promotions whole.
    panels = canvas("PromoPanelCanvas", 42)
    panels.find("CanvasScaler")["fields"].update(screenMatchMode=EXPAND, referenceResolution=[1080, PROMO_PAGE])
    panels_group = panels.comp("CanvasGroup")
    page = Obj("Page", stretch())
    page.comp("Image", color=NAVY)
    page.add(label("Brand", top_band(70, 90, margin=60), "VISTEL", 56, CREAM, bold=True, align=MIDDLE_LEFT),
             pill_button("Close", box(-205, -115, 330, 96, anchor=(1, 1)), "Produkte", "menu.products",
                         [call(control, "ShowProductList")], size=36))
    # The cards keep the portrait column in the middle of a wider screen and scroll when a
    # collection holds more than the page shows.
    panels_scroll = Obj("Scroll", {"anchorMin": [0.5, 0], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
                                   "anchoredPosition": [0, (PROMO_BOTTOM - PROMO_TOP) / 2],
                                   "sizeDelta": [960, -(PROMO_TOP + PROMO_BOTTOM)]})
    panels_scroll.comp("Image", color=CLEAR)
    panels_viewport = Obj("Viewport", stretch())
    panels_viewport.comp("RectMask2D")
    panels_content = Obj("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                     "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    panels_content.comp("VerticalLayoutGroup", spacing=PROMO_SPACING, childAlignment=UPPER_CENTER_ANCHOR,
                        childControlWidth=True, childControlHeight=True, childForceExpandWidth=True,
                        childForceExpandHeight=False)
    panels_content.comp("ContentSizeFitter", verticalFit=PREFERRED)
    panels_viewport.add(panels_content)
    panels_scroll.comp("ScrollRect", content=ref(panels_content), viewport=ref(panels_viewport), horizontal=False,
                       movementType=CLAMPED)
    panels_scroll.add(panels_viewport)
    page.add(panels_scroll)
    panels.add(page)
    main.add_root(panels)
    promo_templates = [_promo_panel("PromoPanelPicture", True), _promo_panel("PromoPanelBadge", False)]
    holder = Obj("PromoTemplates", stretch(), active=False)
    holder.add(*promo_templates)
    main.add_template(holder)

    fields = dict(promoFade=promo_fade, compareCanvas=compare.find("Canvas"), compareScroll=compare_scroll,
                  compareColumnParent=compare_content, twoDeeCanvas=two_dee.find("Canvas"),
                  twoDeeScroll=two_dee_scroll, twoDeeColumnParent=two_dee_content,
                  promoPanelCanvas=panels.find("Canvas"), promoPanelParent=panels_content,
                  promoPanelTemplates=promo_templates, promoPanelGroup=panels_group)
    for k, v in compare_templates.items():
        fields["compare" + k] = v
    for k, v in two_dee_templates.items():
        fields["twoDee" + k] = v
    main.control(**fields)
