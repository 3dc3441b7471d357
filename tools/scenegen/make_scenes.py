#!/usr/bin/env python3
"""Writes the built-in scene documents of scenes/: Startup.scene (the loader,
credentials, language, welcome, data and terms screens), Main.scene, Offline.scene
and "Offline Error.scene", laid out for a portrait phone (1080 x 1920 reference
pixels; the product screen turns with the phone, see scenelib.canvas, and so do the
list and the promotions, see main_grid.py and main_overlays.py), with the files
the documents use (sprites, meshes). The scenes are content;
this script is only the tool that keeps their many rectangles consistent. Run it
after changing a layout:

    tools/scenegen/make_scenes.py scenes

The start-up scene is built here; the main scene by main_scene.py, which takes its
grid, AR rig and overlay screens from main_grid.py, main_ar.py and main_overlays.py.
"""

import json
import os
import sys

import main_scene
import scenelib
from scenelib import (ACCENT, CREAM, DIM, INK, MIDDLE_LEFT, MUTED, NAVY, NAVY_LIGHT, PAPER, UPPER_CENTER, Obj, box,
                      button, call, canvas, input_field, label, pill, ref, rounded, screen, stretch, top_band)


# The start-up scene's own texts in every language, by their German text. These screens run
# before the configuration's strings exist (and show these texts where it has none), so they
# speak the language the user chose last time (SceneTexts). The texts the loader's code sets
# itself are not among them.
STARTUP_TEXTS = {
    "Produkte erleben": ("Experience products", "Descubre los productos", "Poznaj produkty"),
    "Weiter": ("Continue", "Continuar", "Dalej"),
    "Aktualisieren": ("Update", "Actualizar", "Aktualizuj"),
    "Benutzername": ("User name", "Nombre de usuario", "Nazwa użytkownika"),
    "Passwort": ("Password", "Contraseña", "Hasło"),
    "Wähle deine Sprache": ("Choose your language", "Elige tu idioma", "Wybierz język"),
    "Sprache": ("Language", "Idioma", "Język"),
    "Willkommen": ("Welcome", "Bienvenido", "Witamy"),
    "Datenschutz": ("Privacy", "Privacidad", "Prywatność"),
    "Nutzungsbedingungen": ("Terms of use", "Condiciones de uso", "Warunki korzystania"),
    "Schließen": ("Close", "Cerrar", "Zamknij"),
    "Zurück": ("Back", "Atrás", "Wstecz"),
    "Einverstanden": ("Agree", "Aceptar", "Zgadzam się"),
    "Ohne Statistik weiter": ("Continue without statistics", "Continuar sin estadísticas", "Dalej bez statystyk"),
}


def add_scene_texts(node):
    """Gives every label whose authored text is one of STARTUP_TEXTS its texts per language."""
    for c in list(node.get("components", [])):
        if c["type"] == "Text" and c["fields"].get("text") in STARTUP_TEXTS:
            de = c["fields"]["text"]
            en, es, pl = STARTUP_TEXTS[de]
            node.comp("SceneTexts", deText=de, enText=en, esText=es, plText=pl)
    for child in node.get("children", []):
        add_scene_texts(child)


# Links on navy: lighter than MUTED, quieter than CREAM.
LINK = [0.706, 0.749, 0.800, 1]


def build_startup():
    loader = Obj("VistelLoader")

    # The loader screen.
    loader_canvas = canvas("LoaderCanvas", 100)
    loader_root, loader_screen = screen("LoaderScreen", NAVY, active=True)
    loader_root.find("CanvasGroupFade")["fields"].update(m_hiddenOnStart=False, duration=0.5)
    # The mark and the loader's texts are one box: the loader's cache screen (shown while a
    # scene takes over, and under the first-run screens) switches it off, so that the loader
    # fades out over the main scene as a plain cover, never with a second mark over its own.
    text_box = Obj("TextBox", stretch())
    brand = label("Brand", box(0, 260, 900, 140), "VISTEL", 96, CREAM, bold=True)
    tagline = label("Tagline", box(0, 170, 900, 60), "Produkte erleben", 36, ACCENT, key="app.tagline")
    loader_text = label("LoaderText", box(0, -120, 900, 300), "", 44, CREAM, rich=True)
    small_center = label("SmallCenter", box(0, -330, 900, 160), "", 36, CREAM)
    text_box.add(brand, tagline, loader_text)
    small_left = label("SmallLeft", {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                     "anchoredPosition": [60, 60], "sizeDelta": [460, 60]}, "", 28, MUTED,
                       align=MIDDLE_LEFT)
    small_right = label("SmallRight", {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                       "anchoredPosition": [-60, 60], "sizeDelta": [460, 60]}, "", 28, MUTED,
                        align=MIDDLE_LEFT + 2)
    continue_button = button("ContinueButton", box(0, 300, 720, 120, anchor=(0.5, 0)), "Weiter", "app.continue", [])
    store_button = button("StoreButton", box(0, 300, 720, 120, anchor=(0.5, 0)), "Aktualisieren", "app.update", [])
    loader_screen.add(text_box, small_center, continue_button, store_button, small_left, small_right)
    loader_canvas.add(loader_root)

    # Screens above the loader: credentials, language, welcome, data and terms.
    screens = canvas("ScreensCanvas", 110)

    # Active from the start: the prompt is not among the screens the loader switches on.
    prompt_root, prompt = screen("PasswordPrompt", DIM, active=True)
    panel = Obj("Panel", box(0, 80, 900, 900))
    panel.comp("Image", color=PAPER, **pill(900))
    headline = label("Headline", top_band(70, 150, margin=70), "Gib dein Benutzername und Passwort ein.", 44, INK,
                     bold=True)
    name_label = label("NameLabel", top_band(250, 56, margin=70), "Benutzername", 34, MUTED, key="app.username",
                       align=MIDDLE_LEFT)
    name_input = input_field("NameInput", top_band(310, 110, margin=70), "Benutzername", "app.username",
                             parent_width=900)
    pass_label = label("PassLabel", top_band(460, 56, margin=70), "Passwort", 34, MUTED, key="app.password",
                       align=MIDDLE_LEFT)
    pass_input = input_field("PassInput", top_band(520, 110, margin=70), "Passwort", "app.password", password=True,
                             parent_width=900)
    modal = prompt_root.comp("VistelPasswordModal", fade=ref(prompt_root.find("CanvasGroupFade")),
                             headline=ref(headline.find("Text")), defaultColor=INK, errorColor=[0.784, 0.196, 0.165, 1],
                             nameInput=ref(name_input.find("InputField")), passInput=ref(pass_input.find("InputField")))
    ok = button("ContinueButton", top_band(700, 120, margin=70), "Weiter", "app.continue", [call(modal, "OnContinue")],
                parent_width=900)
    panel.add(headline, name_label, name_input, pass_label, pass_input, ok)
    prompt.add(panel)

    lang_init_root, lang_init = screen("LanguageChoice", NAVY)
    lang_edit_root, lang_edit = screen("LanguageEdit", NAVY)
    welcome_root, welcome = screen("Welcome", NAVY)
    data_root, data = screen("DataInfo", PAPER)
    # The terms of use: the loader knows this screen as its privacy fade.
    privacy_root, privacy = screen("Terms", PAPER)

    languages = [("DE", "Deutsch", "lang.de"), ("EN", "English", "lang.en"), ("ES", "Español", "lang.es"),
                 ("PL", "Polski", "lang.pl")]
    lang_init.add(label("Headline", top_band(360, 140), "Wähle deine Sprache", 60, CREAM, key="lang.headline",
                        bold=True))
    for i, (code, text, key) in enumerate(languages):
        b = button("Language" + code, top_band(620 + i * 170, 130, margin=160), text, key, [], fill=PAPER,
                   text_color=INK)
        chooser = b.comp("VistelLanguageButtonInit", language=code)
        b.find("Button")["fields"]["onClick"] = [call(chooser, "OnSelectLang")]
        lang_init.add(b)

    lang_edit.add(label("Headline", top_band(360, 140), "Sprache", 60, CREAM, key="menu.language", bold=True))
    for i, (code, text, key) in enumerate(languages):
        b = button("Language" + code, top_band(620 + i * 170, 130, margin=160), text, key, [], fill=PAPER,
                   text_color=INK)
        chooser = b.comp("VistelLanguageButtonPref", language=code, button=ref(b.find("Button")), colorOn=ACCENT,
                         colorOff=PAPER)
        b.find("Button")["fields"]["onClick"] = [call(chooser, "OnSelectLang")]
        lang_edit.add(b)

    # Welcome: first runs ask for consent; later visits show the switch and continue.
    welcome.add(label("Headline", top_band(260, 150), "Willkommen", 64, CREAM, key="welcome.headline", bold=True))
    welcome.add(label("Body", top_band(440, 300), "", 38, CREAM, key="welcome.text"))
    welcome.add(label("Consent", top_band(780, 220), "", 34, CREAM, key="welcome.consent"))
    first_time = Obj("FirstTime", stretch())
    continue_roots = Obj("Continue", stretch())
    welcome.add(first_time, continue_roots)

    data_root_fade = data_root.find("CanvasGroupFade")
    privacy_root_fade = privacy_root.find("CanvasGroupFade")
    # Quieter than the answers above them, one link a line: "Nutzungsbedingungen" and its
    # like need the whole width.
    links = Obj("Links", top_band(1470, 216, margin=60))
    links.add(button("Data", top_band(0, 72, margin=0), "Datenschutz", "welcome.data", [], filled=False),
              button("Terms", top_band(72, 72, margin=0), "Nutzungsbedingungen", "welcome.terms", [], filled=False),
              button("Language", top_band(144, 72, margin=0), "Sprache", "menu.language", [], filled=False))
    for link in links["children"]:
        link["children"][0].find("Text")["fields"].update(fontSize=34, color=LINK)
    version = label("Version", top_band(1720, 60), "", 28, MUTED)
    welcome.add(links, version)

    # The data and terms screens close with their own fade.
    for root, content, head_key, text_key, fade in ((data_root, data, "welcome.data", "welcome.datatext", data_root_fade),
                                                    (privacy_root, privacy, "welcome.terms", "welcome.termstext",
                                                     privacy_root_fade)):
        content.add(label("Headline", top_band(200, 140), "", 56, INK, key=head_key, bold=True),
                    label("Body", top_band(380, 1000), "", 36, INK, key=text_key, align=UPPER_CENTER),
                    button("Close", box(0, 220, 600, 120, anchor=(0.5, 0)), "Schließen", "app.close",
                           [call(fade, "FadeOut")]))

    lang_edit.add(button("Back", box(0, 220, 600, 120, anchor=(0.5, 0)), "Zurück", "app.back", []))
    screens.add(prompt_root, lang_init_root, lang_edit_root, welcome_root, data_root, privacy_root)

    # The loader and its helpers.
    countly = loader.comp("CountlyBehaviour")
    accept = button("Accept", top_band(1100, 130, margin=120), "Einverstanden", "welcome.accept", [])
    decline = button("Decline", top_band(1260, 110, margin=120), "Ohne Statistik weiter", "welcome.decline", [],
                     filled=False)
    first_time.add(accept, decline)
    toggle_obj = Obj("ConsentToggle", top_band(1100, 110, margin=120))
    toggle_bg = toggle_obj.comp("Image", color=NAVY_LIGHT, **pill(110))
    check = Obj("Check", box(-360, 0, 70, 70))
    check_image = check.comp("Image", color=ACCENT, **rounded(18))
    caption = label("Caption", stretch(left=140, right=20), "Press to opt out.", 34, CREAM, align=MIDDLE_LEFT)
    toggle_obj.add(check, caption)
    toggle = toggle_obj.comp("Toggle", targetGraphic=ref(toggle_bg), graphic=ref(check_image))
    go_on = button("ContinueButton", top_band(1260, 120, margin=120), "Weiter", "app.continue", [])
    continue_roots.add(toggle_obj, go_on)
    opt_out = loader.comp("CountlyOptOut", countly=ref(countly), firstTimeRoots=[ref(first_time)],
                          continueRoots=[ref(continue_roots)], btnToggles=[ref(toggle)],
                          btnTexts=[ref(caption.find("Text"))])
    # "SetConsent": a stored call named SetEnabled would switch the component itself.
    toggle["fields"]["onValueChanged"] = [{"target": ref(opt_out), "method": "SetConsent", "argKind": 5}]
    loader.comp("VistelAnalytics", countly=ref(countly))
    loader.comp("VistelLanguage")
    version.comp("VersionDisplay", text=ref(version.find("Text")))

    fades = {name: ref(root.find("CanvasGroupFade")) for name, root in (
        ("loaderCanvasFade", loader_root), ("langInitCanvasFade", lang_init_root),
        ("langEditCanvasFade", lang_edit_root), ("welcomeCanvasFade", welcome_root),
        ("dataFade", data_root), ("privacyFade", privacy_root))}
    the_loader = loader.comp("VistelAssetLoader",
                             loaderCanvas=ref(loader_canvas.find("Canvas")), **fades,
                             loaderText=ref(loader_text.find("Text")), letterSpacing=6,
                             loaderSmallTextCenter=ref(small_center.find("Text")),
                             loaderSmallTextLeft=ref(small_left.find("Text")),
                             loaderSmallTextRight=ref(small_right.find("Text")),
                             loaderContinueButton=ref(continue_button.find("Button")),
                             loaderStoreButton=ref(store_button.find("Button")),
                             loaderTextBox=ref(text_box), countlyOptOut=ref(opt_out))
    store_button.find("Button")["fields"]["onClick"] = [call(the_loader, "OpenStore")]
    accept.find("Button")["fields"]["onClick"] = [call(the_loader, "WelcomeOK", True)]
    decline.find("Button")["fields"]["onClick"] = [call(the_loader, "WelcomeOK", False)]
    go_on.find("Button")["fields"]["onClick"] = [call(the_loader, "WelcomeDone")]
    links["children"][0].find("Button")["fields"]["onClick"] = [call(the_loader, "OpenData")]
    # "Terms of use" opens the terms screen (the loader's OpenTerms shows the data screen).
    links["children"][1].find("Button")["fields"]["onClick"] = [call(privacy_root_fade, "FadeIn")]
    links["children"][2].find("Button")["fields"]["onClick"] = [call(the_loader, "ShowLangEdit")]
    # Back closes the screen the way it was opened: over the main scene through the
    # application controller, from the welcome screen the loader's screen alone.
    lang_back = lang_edit["children"][-1]
    closer = lang_back.comp("VistelLanguageButtonOpenPref")
    lang_back.find("Button")["fields"]["onClick"] = [call(closer, "HideLang")]

    loader.add(loader_canvas, screens)
    add_scene_texts(loader)
    # The loader first: its creation decides whether this copy of the scene is the live one.
    order = ["VistelAssetLoader", "VistelLanguage", "CountlyBehaviour", "CountlyOptOut", "VistelAnalytics"]
    loader["components"].sort(key=lambda c: order.index(c["type"]))
    return {"version": 1, "objects": [loader]}


def empty_scene():
    return {"version": 1, "objects": []}


def build_offline_error():
    """The scene a memory failure leaves the application in: what happened, and the
    button that restarts into the product list."""
    root = Obj("OfflineError")
    c = canvas("ErrorCanvas", 100)
    page = Obj("Page", stretch())
    page.comp("Image", color=NAVY)
    page.add(label("Brand", box(0, 360, 900, 140), "VISTEL", 96, CREAM, bold=True),
             label("Message", box(0, 40, 900, 300), "Zu wenig Speicher. Bitte öffne die Produktliste neu.", 44,
                   CREAM, key="offline.error"))
    restart = button("Restart", box(0, 300, 720, 120, anchor=(0.5, 0)), "Neu starten", "offline.restart", [])
    control = restart.comp("VistelErrorRestartButton")
    restart.find("Button")["fields"]["onClick"] = [call(control, "Restart")]
    page.add(restart)
    c.add(page)
    root.add(c)
    return {"version": 1, "objects": [root]}


def referenced(node, out):
    if isinstance(node, dict):
        if "$ref" in node:
            out.add(node["$ref"])
        for v in node.values():
            referenced(v, out)
    elif isinstance(node, list):
        for v in node:
            referenced(v, out)
    return out


def prune(node, used):
    """Leaves out empty lists and fields, and ids nothing refers to."""
    if isinstance(node, dict):
        return {k: prune(v, used) for k, v in node.items()
                if not (k in ("components", "children", "fields") and not v) and not (k == "id" and v not in used)}
    if isinstance(node, list):
        return [prune(v, used) for v in node]
    return node


def write(folder, name, doc):
    doc = scenelib.with_sprites(doc)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
        json.dump(prune(doc, referenced(doc, set())), out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: make_scenes.py SCENES_FOLDER")
    for name, build in (("Startup.scene", build_startup), ("Main.scene", main_scene.build_main),
                        ("Offline.scene", empty_scene), ("Offline Error.scene", build_offline_error)):
        scenelib.reset_ids()
        write(sys.argv[1], name, build())
    for path, data in sorted(scenelib.FILES.items()):
        os.makedirs(os.path.dirname(os.path.join(sys.argv[1], path)), exist_ok=True)
        with open(os.path.join(sys.argv[1], path), "wb") as out:
            out.write(data)
