#!/usr/bin/env python3
"""The demo catalogue's product scenes: their controllers, features and overlays.

Each product's body (meshes, materials, lights) is authored in its document under
demo/catalogue/scenes/<scene>/scenes/<scene>.scene; this script keeps that body and
writes everything around it from the table below: the controller with its node chain
and starting scale, one feature per mode with its icon, headline, offset and turning
rule, a card that fades in with the feature and a badge that pops up after it, all
under one fade that the clean view hides. It also puts the features' headlines into
the products' string files (four languages each).

    tools/scenegen/product_scenes.py [demo/catalogue]

Running it twice writes the same files."""

import json
import os
import sys

NAVY = [0.059, 0.106, 0.176, 0.92]
ACCENT = [0.910, 0.455, 0.165, 1]
PAPER = [1, 1, 1, 1]
MIDDLE_CENTER, BOLD = 4, 1
EXPAND = 1  # CanvasScaler.ScreenMatchMode.Expand: the overlays turn with the product screen

# Feature rules: how the product may turn while the feature is current.
FRONT = {"showFront": True}
FRONT_SIDE = {"showFront": True, "targetAngle": 140}
NO_DRAG = {"noUserRotation": True}
STILL = {"noRotation": True}
FREE = {}

# scene: (controller, initialScale, [(name, icon or None, (DE, EN, ES, PL) or None,
#         rootOffset, rule, card text, badge text)]); mode = position in the list.
# A feature's gallery and its extra angles stay as its document has them.
# The first feature is the overview (no button); its headline is in the strings already.
PRODUCTS = {
    "vistel.speaker": ("VistelProductControl", 1.0, [
        ("Overview", None, None, [0, 0, 0], FREE, "360°  ·  92 dB", None),
        ("Sound", "icon_speaker_sound.png", None, [0, 0, 0], FRONT, "40 Hz – 20 kHz", "2.1"),
        ("Design", "icon_speaker_design.png", None, [0, 0, 0.12], NO_DRAG, "● ● ●", "RGB"),
        ("Battery", "icon_battery.png", None, [0, 0, 0], STILL, "24 h", "USB-C"),
    ]),
    "vistel.lamp": ("VistelProductControl", 1.3, [
        ("Overview", None, None, [0, 0, 0], FREE, "2700 K  ·  800 lm", None),
        ("Light", "icon_lamp_light.png", None, [0, 0, 0], dict(FRONT, targetAngle=160), "1 – 100 %", "2700 K"),
        ("Shade", "icon_lamp_shade.png", None, [0, 0, 0.1], dict(NO_DRAG, showFront=True, targetAngleTolerance=15),
         "Ø 32 cm", "E27"),
    ]),
    "vistel.home": ("VistelMultiDeviceExperienceControl", 0.65, [
        ("Overview", None, None, [0, 0, 0], FREE, "2 × Vistel", None),
        ("Evening", "icon_home_rooms.png", None, [0, 0, 0.3], NO_DRAG, "19:30", "2700 K"),
        ("Together", "icon_home_pair.png", None, [0.25, 0, 0], STILL, "Aurora + Halo", "2 ×"),
    ]),
    "vistel.soundbar": ("VistelProductControl", 0.95, [
        ("Overview", None, None, [0, 0, 0], FREE, "5.1  ·  300 W", None),
        ("Surround", "icon_soundbar_surround.png",
         ("Raumklang", "Surround sound", "Sonido envolvente", "Dźwięk przestrzenny"), [0, 0, 0], FRONT,
         "5 × 60 W", "5.1"),
        ("Voice", "icon_soundbar_voice.png",
         ("Klare Stimmen", "Clear voices", "Voces claras", "Wyraźne głosy"), [0, 0, 0.05], NO_DRAG, "+6 dB",
         "HDMI"),
    ]),
    "vistel.subwoofer": ("VistelProductControl", 0.9, [
        ("Overview", None, None, [0, 0, 0], FREE, "25 Hz  ·  250 W", None),
        ("Bass", "icon_subwoofer_bass.png", ("Tiefer Bass", "Deep bass", "Graves profundos", "Głęboki bas"),
         [0, 0, 0.05], FRONT, "25 – 150 Hz", "25 Hz"),
        ("Wireless", "icon_subwoofer_wireless.png",
         ("Kabellos", "Wireless", "Inalámbrico", "Bezprzewodowy"), [0, 0, 0], STILL, "10 m", "5 GHz"),
    ]),
    "vistel.headphones": ("VistelProductControl", 1.7, [
        ("Overview", None, None, [0, 0, 0], FREE, "ANC  ·  30 h", None),
        ("Quiet", "icon_headphones_quiet.png",
         ("Geräuschunterdrückung", "Noise cancelling", "Cancelación de ruido", "Redukcja szumów"), [0, 0, 0],
         FRONT_SIDE, "−35 dB", "ANC"),
        ("Battery", "icon_headphones_battery.png", ("Ausdauer", "Stamina", "Autonomía", "Wytrzymałość"),
         [0, 0, 0], STILL, "30 h", "USB-C"),
    ]),
    "vistel.floorlamp": ("VistelProductControl", 0.55, [
        ("Overview", None, None, [0, 0, 0], FREE, "150 cm  ·  1200 lm", None),
        ("Dimming", "icon_floorlamp_dim.png", ("Stufenlos dimmbar", "Smooth dimming", "Regulación suave",
                                               "Płynne ściemnianie"), [0, 0, 0], FRONT, "1 – 100 %", "150 cm"),
        ("Colour", "icon_floorlamp_colour.png", ("Lichtfarbe", "Light colour", "Color de luz", "Barwa światła"),
         [0, 0, 0.05], NO_DRAG, "2200 – 6500 K", "CCT"),
    ]),
    "vistel.pendant": ("VistelProductControl", 0.58, [
        ("Overview", None, None, [0, 0, 0], FREE, "Ø 40 cm", None),
        ("Glow", "icon_pendant_glow.png", ("Warmes Licht", "Warm glow", "Luz cálida", "Ciepłe światło"),
         [0, 0, 0], FRONT, "2700 K", "800 lm"),
        ("Height", "icon_pendant_height.png", ("Höhe nach Maß", "Height to measure", "Altura a medida",
                                               "Wysokość na miarę"), [0, 0, 0], STILL, "60 – 200 cm", "Ø 40"),
    ]),
    "vistel.thermostat": ("VistelProductControl", 2.8, [
        ("Overview", None, None, [0, 0, 0], FREE, "21.5 °C", None),
        ("Schedule", "icon_thermostat_schedule.png", ("Zeitpläne", "Schedules", "Horarios", "Harmonogramy"),
         [0, 0, 0], FRONT, "7 × 24 h", "21 °C"),
        ("Savings", "icon_thermostat_savings.png", ("Energie sparen", "Save energy", "Ahorra energía",
                                                    "Oszczędzaj energię"), [0, 0, 0], STILL, "−18 %", "A+++"),
    ]),
    "vistel.purifier": ("VistelProductControl", 0.8, [
        ("Overview", None, None, [0, 0, 0], FREE, "HEPA 13  ·  40 m²", None),
        ("Filter", "icon_purifier_filter.png", ("Dreifacher Filter", "Triple filter", "Filtro triple",
                                                "Potrójny filtr"), [0, 0, 0.05], FRONT, "99.97 %", "H13"),
        ("Silent", "icon_purifier_silent.png", ("Flüsterleise", "Whisper quiet", "Silencioso", "Bardzo cichy"),
         [0, 0, 0], NO_DRAG, "24 dB", "40 m²"),
    ]),
    "vistel.camera": ("VistelProductControl", 3.2, [
        ("Overview", None, None, [0, 0, 0], FREE, "2K  ·  130°", None),
        ("Night", "icon_camera_night.png", ("Nachtsicht", "Night vision", "Visión nocturna", "Widzenie nocą"),
         [0, 0, 0], FRONT, "10 m", "IR"),
        ("Privacy", "icon_camera_privacy.png", ("Privatsphäre", "Privacy", "Privacidad", "Prywatność"),
         [0, 0, 0.03], STILL, "AES-128", "SD"),
    ]),
    "vistel.doorbell": ("VistelProductControl", 2.6, [
        ("Overview", None, None, [0, 0, 0], FREE, "1080p  ·  160°", None),
        ("Visitors", "icon_doorbell_visitors.png", ("Besuch erkennen", "See visitors", "Ver visitas",
                                                    "Zobacz gości"), [0, 0, 0], FRONT, "160°", "HD"),
        ("Weather", "icon_doorbell_weather.png", ("Wetterfest", "Weatherproof", "Resistente", "Odporny"),
         [0, 0, 0], STILL, "−20 – 50 °C", "IP65"),
    ]),
    "vistel.hub": ("VistelProductControl", 1.6, [
        ("Overview", None, None, [0, 0, 0], FREE, "Zigbee  ·  Thread", None),
        ("Connect", "icon_hub_connect.png", ("Alles verbinden", "Connect everything", "Conecta todo",
                                             "Połącz wszystko"), [0, 0, 0], FRONT, "128 ×", "Matter"),
        ("Routines", "icon_hub_routines.png", ("Routinen", "Routines", "Rutinas", "Rutyny"), [0, 0, 0],
         NO_DRAG, "24 / 7", "Zigbee"),
    ]),
    "vistel.kitchen": ("VistelProductControl", 0.42, [
        ("Overview", None, None, [0, 0, 0], FREE, "240 cm", None),
        ("Cooking", "icon_kitchen_cooking.png", ("Kochfeld", "Hob", "Placa", "Płyta"), [0, 0, 0.1], FRONT_SIDE,
         "4 × 1.8 kW", "7.4 kW"),
        ("Storage", "icon_kitchen_storage.png", ("Stauraum", "Storage", "Almacenaje", "Schowki"), [0, 0, 0],
         STILL, "12 ×", "240 cm"),
    ]),
}

_next = [0]


def new_id():
    _next[0] += 1
    return _next[0]


def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                "pivot": list(pivot), "anchoredPosition": list(pos),
                                                "sizeDelta": list(size)}}


def text(name, value, size, color, transform):
    return {"name": name, "transform": transform,
            "components": [{"type": "Text", "fields": {"text": value, "fontSize": size, "color": color,
                                                      "alignment": MIDDLE_CENTER, "fontStyle": BOLD,
                                                      "raycastTarget": False}}]}


def card(feature, value):
    """A dark card under the headline that fades in with its feature."""
    fade_id, group_id = new_id(), new_id()
    width = max(360, 34 * len(value) + 120)
    return fade_id, {
        "name": "Card " + feature,
        "transform": rect((0.5, 1), (0.5, 1), (0, -430), (width, 120)),
        "components": [{"type": "CanvasGroupFade", "id": fade_id,
                        "fields": {"m_group": {"$ref": group_id}, "duration": 0.4, "m_hiddenOnStart": True,
                                   "m_autoPlay": False}}],
        "children": [{"name": "Group", "transform": rect((0, 0), (1, 1), (0, 0), (0, 0)),
                      "components": [{"type": "CanvasGroup", "id": group_id, "fields": {"alpha": 0}},
                                     {"type": "Image", "fields": {"color": NAVY, "raycastTarget": False}}],
                      "children": [text("Value", value, 54, PAPER, rect((0, 0), (1, 1), (0, 0), (-40, 0)))]}],
    }


def badge(feature, value):
    """An orange badge beside the product that pops up after its feature's card."""
    scale_id, group_id = new_id(), new_id()
    width = max(200, 30 * len(value) + 80)
    return scale_id, {
        "name": "Badge " + feature,
        # Placed from the middle, so that on a wide screen it stays beside the product.
        "transform": rect((0.5, 0.5), (0.5, 0.5), (540 - 70 - width / 2, 120), (width, 110)),
        "components": [{"type": "CanvasGroupScale", "id": scale_id,
                        "fields": {"m_group": {"$ref": group_id}, "duration": 0.25, "m_minScale": 0, "m_maxScale": 1,
                                   "m_hiddenOnStart": True, "m_autoPlay": False}}],
        "children": [{"name": "Group", "transform": dict(rect((0, 0), (1, 1), (0, 0), (0, 0)), id=group_id),
                      "components": [{"type": "Image", "fields": {"color": ACCENT, "raycastTarget": False}}],
                      "children": [text("Value", value, 48, PAPER, rect((0, 0), (1, 1), (0, 0), (-20, 0)))]}],
    }


# Tutorial hints every product carries: (object name, string key, German text, mode,
# delay). A name is shown once per run of the application, whichever product shows it.
TUTORIALS = [
    ("Tutorial turn", "tutorial.turn", "Wische, um das Produkt zu drehen.", 0, 2.0),
    ("Tutorial pinch", "tutorial.pinch", "Mit zwei Fingern zoomen.", 1, 1.5),
]


def tutorial(name, key, value, mode, delay):
    """A hint above the mode buttons that shows itself once, a little after the product
    is placed in its mode."""
    fade_id, group_id = new_id(), new_id()
    label = text("Text", value, 40, PAPER, rect((0, 0), (1, 1), (0, 0), (-60, 0)))
    label["components"][0]["fields"]["fontStyle"] = 0
    label["components"].append({"type": "VistelText", "fields": {"key": key}})
    return {
        "name": name,
        "transform": rect((0.5, 0), (0.5, 0), (0, 490), (900, 130)),
        "components": [{"type": "CanvasGroupFade", "id": fade_id,
                        "fields": {"m_group": {"$ref": group_id}, "duration": 0.4, "m_hiddenOnStart": True,
                                   "m_autoPlay": False}},
                       {"type": "TutorialCanvasFade", "fields": {"fade": {"$ref": fade_id}, "featureId": mode,
                                                                  "tutorialDelay": delay, "tutorialDuration": 4}}],
        "children": [{"name": "Group", "transform": rect((0, 0), (1, 1), (0, 0), (0, 0)),
                      "components": [{"type": "CanvasGroup", "id": group_id, "fields": {"alpha": 0}},
                                     {"type": "Image", "fields": {"color": NAVY, "raycastTarget": False}}],
                      "children": [label]}],
    }


def interface(overlays):
    """The features' overlays under one fade that the clean view hides."""
    fade_id, group_id = new_id(), new_id()
    return {
        "name": "Interface",
        "transform": rect((0, 0), (1, 1), (0, 0), (0, 0)),
        "components": [{"type": "CanvasGroupFade", "id": fade_id,
                        "fields": {"m_group": {"$ref": group_id}, "duration": 0.35, "m_autoPlay": False}},
                       {"type": "HideUICanvasGroupFade"}],
        "children": [{"name": "Content", "transform": rect((0, 0), (1, 1), (0, 0), (0, 0)),
                      "components": [{"type": "CanvasGroup", "id": group_id}],
                      "children": overlays}],
    }


def body_of(document):
    """The authored body: the children of the rotation centre, the lights and the assets."""
    root = document["objects"][0]
    node = root
    for name in ("AttachRoot", "PositionRoot", "ScaleRoot", "RotationGroup", "RotationCenter"):
        node = next(c for c in node.get("children", []) if c["name"] == name)
    lights = [c for c in root.get("children", []) if any(k["type"] == "Light" for k in c.get("components", []))]
    kept = {}
    for holder in root.get("children", []):
        if holder["name"] != "Features":
            continue
        for f in holder.get("children", []):
            fields = f["components"][0].get("fields", {})
            kept[f["name"]] = {k: v for k, v in fields.items() if k in ("mediaGallery", "rootEuler")}
    return node.get("children", []), lights, document.get("assets", {}), kept


def strip_ids(objects):
    """The body refers to nothing by id: ids are given afresh."""
    for o in objects:
        o.pop("id", None)
        for c in o.get("components", []):
            c.pop("id", None)
        strip_ids(o.get("children", []))


def scene(name, controller, initial_scale, features, body, lights, assets, kept):
    _next[0] = 0
    ids = {k: new_id() for k in ("root", "attach", "position", "scale", "rotation", "center")}
    short = name.split(".", 1)[1]
    overlays, feature_objects, refs = [], [], []
    for mode, (fname, icon, _, offset, rule, card_text, badge_text) in enumerate(features):
        fid = new_id()
        refs.append({"$ref": fid})
        fields = {"mode": mode}
        if icon:
            fields.update(isFeature=True, iconFilename=icon)
        fields.update(headline=fname, headlineKey=f"{short}.feature.{fname.lower()}")
        for key in ("noUserRotation", "noRotation"):
            if rule.get(key):
                fields[key] = True
        fade_id, card_object = card(fname, card_text)
        overlays.append(card_object)
        fields["fades"] = [{"$ref": fade_id}]
        if badge_text:
            scale_id, badge_object = badge(fname, badge_text)
            overlays.append(badge_object)
            fields.update(delayedFadeDelay=0.2, delayedScales=[{"$ref": scale_id}])
        if any(offset):
            fields["rootOffset"] = offset
        for key in ("showFront", "targetAngle", "targetAngleTolerance"):
            if key in rule:
                fields[key] = rule[key]
        fields.update(kept.get(fname, {}))
        feature_objects.append({"name": fname, "id": fid, "components": [{"type": "VistelFeature",
                                                                          "fields": fields}]})
    overlays += [tutorial(*t) for t in TUTORIALS if t[3] < len(features)]
    strip_ids(body)
    chain = {"name": "RotationCenter", "id": ids["center"], "children": body}
    for key, node_name in (("rotation", "RotationGroup"), ("scale", "ScaleRoot"), ("position", "PositionRoot"),
                           ("attach", "AttachRoot")):
        chain = {"name": node_name, "id": ids[key], "children": [chain]}
    control = {"productFeatures": refs, "attachRoot": {"$ref": ids["attach"]},
               "positionRoot": {"$ref": ids["position"]}, "scaleRoot": {"$ref": ids["scale"]},
               "initialScale": initial_scale, "rotationGroup": {"$ref": ids["rotation"]},
               "rotationCenterGroup": {"$ref": ids["center"]}, "legalKey": f"product.{name}.legal"}
    if controller == "VistelMultiDeviceExperienceControl":
        control["orbitInList"] = False
    canvas = {"name": "Overlays",
              "transform": rect((0, 0), (0, 0), (0, 0), (1080, 1920), pivot=(0, 0)),
              "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}},
                             {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1080, 1920],
                                                                 "matchWidthOrHeight": 0.5,
                                                                 "screenMatchMode": EXPAND}}],
              "children": [interface(overlays)]}
    strip_ids(lights)
    root = {"name": name, "id": ids["root"], "components": [{"type": controller, "fields": control}],
            "children": [chain] + lights + [canvas, {"name": "Features", "children": feature_objects}]}
    return {"version": 1, "objects": [root], "assets": assets}


def merge_strings(path, short, features):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    strings = doc.setdefault("strings", [])
    by_key = {s["key"]: s for s in strings}
    for fname, _, texts, *_ in features:
        if not texts:
            continue
        key = f"{short}.feature.{fname.lower()}"
        entry = by_key.get(key)
        if entry is None:
            entry = {"key": key}
            strings.append(entry)
        entry.update(value=texts[0], valueEN=texts[1], valueES=texts[2], valuePL=texts[3])
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    catalogue = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../demo/catalogue")
    for name, (controller, scale, features) in PRODUCTS.items():
        path = os.path.join(catalogue, "scenes", name, "scenes", name + ".scene")
        with open(path, encoding="utf-8") as f:
            body, lights, assets, kept = body_of(json.load(f))
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene(name, controller, scale, features, body, lights, assets, kept), f, ensure_ascii=False,
                      indent=2)
            f.write("\n")
        merge_strings(os.path.join(catalogue, name, f"strings_{name}.json"), name.split(".", 1)[1], features)


if __name__ == "__main__":
    main()
