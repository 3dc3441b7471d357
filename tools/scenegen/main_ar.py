"""The AR camera rig of the main scene: the template the controller copies when the
camera image is used. Until the AR session exists the controller builds the default
rig in its place, so there is no AR template yet."""


def build(main):
    """Adds the AR rig template to the main scene and hands it to the controller."""
