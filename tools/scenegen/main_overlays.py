"""The overlay screens of the main scene: the promo layer, the comparison and 2D
information screens and the promo panel screen. Each is a canvas the controller enables
to show it; their column, line and panel templates go under each screen's templates."""

from scenelib import Obj, canvas, stretch


def _overlay(main, name, order):
    c = canvas(name, order)
    content = Obj("Content", stretch())
    c.add(content)
    main.add_root(c)
    return c, content


def build(main):
    """Adds the overlay canvases to the main scene and hands them to the controller."""
    promo = canvas("PromoLayer", 30)
    promo_group_obj = Obj("Promo", stretch())
    promo_group = promo_group_obj.comp("CanvasGroup", alpha=0)
    promo_fade = promo.comp("CanvasGroupFade", m_group={"$ref": promo_group["id"]}, duration=0.35,
                            m_hiddenOnStart=True, m_autoPlay=False)
    promo.add(promo_group_obj)
    main.add_root(promo)

    compare, compare_content = _overlay(main, "CompareCanvas", 40)
    two_dee, two_dee_content = _overlay(main, "TwoDeeCanvas", 41)
    panels, panels_content = _overlay(main, "PromoPanelCanvas", 42)
    panels_group = panels.comp("CanvasGroup")
    main.control(promoFade=promo_fade, compareCanvas=compare.find("Canvas"), compareColumnParent=compare_content,
                 twoDeeCanvas=two_dee.find("Canvas"), twoDeeColumnParent=two_dee_content,
                 promoPanelCanvas=panels.find("Canvas"), promoPanelParent=panels_content, promoPanelGroup=panels_group)
