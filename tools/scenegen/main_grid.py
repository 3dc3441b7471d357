"""The menu grid of the main scene: its canvas, the canvas group the controller makes
non-interactable while a product loads, and the grid control with its templates."""

from scenelib import canvas


def build(main):
    """Adds the grid canvas to the main scene and hands it to the controller."""
    grid = canvas("GridCanvas", 20)
    group = grid.comp("CanvasGroup")
    main.add_root(grid)
    main.control(gridCanvas=grid.find("Canvas"), gridGroup=group)
