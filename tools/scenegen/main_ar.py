"""The AR camera rig of the main scene, the follower that moves the product onto what the
rig tracks, the carrier of the product with the two-finger gestures and their reset
indicator, and the AR buttons of the product screen (the AR/3D switch and the reset of
the placement).

The rig: the AR session, its origin with the AR camera (the device's camera image behind
everything it draws), a reticle for floor placement, the five tracking managers with
the templates of their trackables (a ground-plane anchor, a marker image) and the
switchboard. The request for the AR services sits on the controller."""

import scenefiles
from scenelib import FILES, INK, PAPER, Obj, box, call, label, quat_from_euler, ref, stretch

RETICLE_MESH = "meshes/reticle.glb"
SHADOW_MESH = "meshes/contact_shadow.glb"
SHADOW_TEXTURE = "textures/contact_shadow.png"
PLANE_DETECTION_HORIZONTAL = 1


def _asset(path):
    return {"$asset": path}


def _anchor_template(prefabs):
    """A floor anchor: the element the follower follows (a ground-plane element)."""
    anchor = Obj("Anchor")
    anchor.comp("ARTrackedElement", groundPlaneElement=True, target=ref(anchor))
    anchor.comp("ARTrackableEventHandler")
    prefabs.add(anchor)
    return anchor


def _marker_template(prefabs):
    """A tracked marker image: the product stands on the picture, at half its size (the
    pictures are small)."""
    marker = Obj("Marker")
    target = Obj("Target")
    target["transform"] = {"fields": {"localScale": [0.5, 0.5, 0.5]}}
    marker.comp("ARTrackedElement", groundPlaneElement=False, target=ref(target))
    marker.comp("ARTrackableEventHandler")
    marker.add(target)
    prefabs.add(marker)
    return marker


def _rig_template(main):
    rig = Obj("ARCameraRig")
    rig.comp("ARTrackingEnabler")
    session = Obj("AR Session")
    session.comp("ARSession")

    origin = Obj("AR Session Origin")
    camera = Obj("AR Camera")
    cam = camera.comp("Camera", fieldOfView=60, nearClipPlane=0.03, farClipPlane=100, backgroundColor=[0, 0, 0, 1])
    camera.comp("ARCameraBackground")
    camera.comp("ARCameraReference")
    reticle = Obj("Reticle")
    reticle.comp("MeshFilter", mesh=_asset(RETICLE_MESH))
    reticle.comp("MeshRenderer", materials=[{"$asset": "#reticle"}])
    prefabs = Obj("Prefabs", active=False)
    anchor = _anchor_template(prefabs)
    marker = _marker_template(prefabs)
    plane = Obj("Plane")
    cloud = Obj("PointCloud")
    prefabs.add(plane, cloud)
    origin.add(camera, reticle, prefabs)
    origin.comp("ARSessionOrigin", camera=ref(cam))
    origin.comp("ARTrackedImageManager", trackablePrefab=ref(marker))
    origin.comp("ARPointCloudManager", trackablePrefab=ref(cloud))
    origin.comp("ARPlaneManager", trackablePrefab=ref(plane), requestedDetectionMode=PLANE_DETECTION_HORIZONTAL)
    origin.comp("ARAnchorManager", trackablePrefab=ref(anchor))
    origin.comp("ARRaycastManager")
    origin.comp("ARRaycastReferencePoint", placeMarker=ref(reticle))

    # The room's light, from above the viewer's shoulder, and a soft fill from the other side.
    key = Obj("KeyLight")
    key["transform"] = {"fields": {"localRotation": quat_from_euler(50, -30, 0)}}
    key.comp("Light", type=0, color=[1, 0.97, 0.92, 1], intensity=1.0)
    fill = Obj("FillLight")
    fill["transform"] = {"fields": {"localRotation": quat_from_euler(20, 150, 0)}}
    fill.comp("Light", type=0, color=[0.85, 0.9, 1, 1], intensity=0.35)
    rig.add(session, origin, key, fill)
    main.add_template(rig)
    return rig


def _ar_buttons(control, screen, pill, faded):
    """The AR/3D switch between the top corners' buttons, and the placement reset above the
    feature's back button (shown in marker placement)."""
    switch = Obj("ARSwitch", box(0, -110, 200, 96, anchor=(0.5, 1)))
    bg = switch.comp("Image", color=PAPER, **pill(96))
    to_ar = label("ToAR", stretch(), "AR", 38, INK, key="mode.ar", bold=True)
    to_3d = label("To3D", stretch(), "3D", 38, INK, key="mode.3d", bold=True)
    to_3d["active"] = False
    sw = switch.comp("ARButtonSwitch", trueImage=ref(to_ar), falseImage=ref(to_3d))
    switch.comp("Button", targetGraphic=ref(bg), onClick=[call(sw, "OnToggle")])
    switch.add(to_ar, to_3d)

    reset_root, reset_content, reset_fade = faded("PlaceAgainFade", box(0, 500, 400, 96, anchor=(0.5, 0)))
    reset = Obj("PlaceAgain", stretch())
    reset_bg = reset.comp("Image", color=[1, 1, 1, 0.85], **pill(96))
    reset.comp("Button", targetGraphic=ref(reset_bg), onClick=[call(control, "ResetGroundPlaneAnchor")])
    reset.add(label("Label", stretch(), "Neu platzieren", 34, INK, key="ar.reset", bold=True))
    reset_content.add(reset)
    screen.add(switch, reset_root)
    return reset_fade


def _carrier(attach, screen, ring):
    """The product's carrier under the point the follower moves, with the touch controller
    and a soft contact shadow that goes where the product is moved; its reset indicator
    (a ring that fills while two fingers rest) in a screen-wide area."""
    carrier = Obj("ProductCarrier")
    shadow = Obj("ContactShadow")
    shadow["transform"] = {"fields": {"localPosition": [0, 0.002, 0]}}
    shadow.comp("MeshFilter", mesh=_asset(SHADOW_MESH))
    shadow.comp("MeshRenderer", materials=[{"$asset": "#contact_shadow"}])
    carrier.add(shadow)
    area = Obj("ResetArea", stretch())
    indicator = Obj("ResetIndicator", box(0, 0, 170, 170, anchor=(0, 0)))
    image = indicator.comp("Image", sprite=ring, color=[0.910, 0.455, 0.165, 0.9], type=3, fillMethod=4,
                           fillOrigin=2, fillAmount=0, raycastTarget=False)
    area.add(indicator)
    screen.add(area)
    carrier.comp("TouchController", resetCanvasTransform=ref(area),
                 resetImage=ref(image), resetCurve=[[0, 0], [1, 1]])
    attach.add(carrier)
    return carrier


def build(main, controller, control, attach, screen, pill, faded, ring):
    """Adds the AR rig template, the follower on the controller, the product's carrier and
    the AR buttons; returns the carrier (where product scenes are attached)."""
    FILES[RETICLE_MESH] = scenefiles.glb_ring(0.085, 0.11, 64, "Reticle")
    FILES[SHADOW_MESH] = scenefiles.glb_disc(0.28, 48, "ContactShadow")
    FILES[SHADOW_TEXTURE] = scenefiles.radial_shadow_png(128)
    rig = _rig_template(main)
    # The AR services are asked once, when the main scene first runs, not with every rig
    # built (the user-requested install flow would prompt on every switch to AR).
    controller.comp("ARCoreApkCheck")
    follow = controller.comp("ARTrackedFollow", target=ref(attach))
    carrier = _carrier(attach, screen, ring)
    reset_fade = _ar_buttons(control, screen, pill, faded)
    main.assets["reticle"] = {"type": "Material", "fields": {
        "lit": False, "blend": 1, "doubleSided": True, "color": [1, 1, 1, 0.92]}}
    main.assets["contact_shadow"] = {"type": "Material", "fields": {
        "lit": False, "blend": 1, "color": [0, 0, 0, 0.42],
        "mainTexture": {"texture": _asset(SHADOW_TEXTURE)}}}
    main.control(cameraTemplateAR=rig, arTrackedFollow=follow, groundPlaneResetFades=[reset_fade])
    return carrier
