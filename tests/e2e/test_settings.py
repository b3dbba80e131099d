"""The two settings pages of the real program: choices applied with Apply come back after a
restart, and Default brings back the first-start values, also after a restart."""

ENCODE = "Encode Setting"
CDDB = "CDDB & ID3 Tag"

# label of a drop-down list on "Encode Setting": (first-start item, item chosen by the test)
LISTS = {"Sample Rate:  ": ("44100Hz", "48000Hz"), "Channel:  ": ("Stereo", "Mono"),
         "Bit Rate:  ": ("128kbps", "224kbps"), "VBR Mode:  ": ("CBR", "VBR_New"),
         "VBR Quality: ": ("0(high)", "3"), "Preset Encode Quality: ": ("None", "Radio")}
# name of a check box or radio button: (first-start state, state set by the test)
SWITCHES = {("check box", "Copyright"): (False, True), ("check box", "Strict ISO"): (False, True),
            ("check box", "Private"): (False, False), ("radio button", "wave"): (False, True),
            ("check box", "use CDPlayer.ini"): (True, False),
            ("check box", "use ID3v1"): (True, False), ("check box", "use ID3v2"): (True, True)}
CDDB_TEXTS = {"CDDB Server: ": "cddb.example.org", "CDDB CGI: ": "/cgi-bin/cddb.cgi",
              "HTTP Port: ": "8880", "Your E-Mail: ": "me@example.org"}


def restart(app, start_korvala):
    app.click("Exit")
    assert app.process.wait(timeout=10) == 0
    return start_korvala()


def shown(app, profile):
    """What the two pages show: lists, switches, folders and the CDDB texts."""
    app.show_page(ENCODE)
    state = {label: app.combo_by_label(label).name for label in LISTS}
    state.update({name: app.is_checked(app.find(role, name)) for role, name in SWITCHES})
    state.update({label: app.text_of(label)
                  for label in ("Mp3 File Output Path:  ", "Wav File Output Path:  ")})
    state.update({label: app.text_of(label) for label in CDDB_TEXTS})
    return state


def test_applied_settings_of_both_pages_survive_a_restart_and_default_restores_them(
        profile, start_korvala, tmp_path):
    profile.add_disc("demo", [75])
    app = start_korvala()
    first = shown(app, profile)
    music = str(profile.home / "Music")
    assert first["Mp3 File Output Path:  "] == first["Wav File Output Path:  "] == music + "/"
    assert first["HTTP Port: "] == "80"
    assert {label: first[label] for label in LISTS} == {k: v[0] for k, v in LISTS.items()}

    app.show_page(ENCODE)
    for label, (_, item) in LISTS.items():
        app.choose(app.combo_by_label(label), item)
    for (role, name), (_, state) in SWITCHES.items():
        app.set_checked(name, state, role=role)
    app.set_text("Mp3 File Output Path:  ", str(tmp_path / "mp3"))
    app.set_text("Wav File Output Path:  ", str(tmp_path / "wav"))
    app.press(app.button_on(ENCODE, "Apply"))
    assert app.accept_message() == "Encode Parameter Setup OK!"
    app.show_page(CDDB)
    for label, text in CDDB_TEXTS.items():
        app.set_text(label, text)
    app.press(app.button_on(CDDB, "Apply"))
    assert app.accept_message() == "Set CDDB & ID3 Parameter OK!"
    chosen = shown(app, profile)

    app = restart(app, start_korvala)
    again = shown(app, profile)
    assert again == chosen
    assert {label: again[label] for label in LISTS} == {k: v[1] for k, v in LISTS.items()}
    assert {name: again[name] for _, name in SWITCHES} == {
        name: v[1] for (_, name), v in SWITCHES.items()}
    assert again["Mp3 File Output Path:  "] == str(tmp_path / "mp3")
    assert {label: again[label] for label in CDDB_TEXTS} == CDDB_TEXTS

    app.show_page(ENCODE)
    app.press(app.button_on(ENCODE, "Default"))
    assert app.accept_message() == "Set Default Encoding Parameters OK!"
    app.show_page(CDDB)
    app.press(app.button_on(CDDB, "Default"))
    assert app.accept_message() == "Set CDDB & ID3 Default Parameter OK!"

    app = restart(app, start_korvala)
    restored = shown(app, profile)
    # Default writes the folders without their closing slash. The lists that only a VBR
    # method loads (maximum bitrate, VBR quality) keep their first items under CBR, and the
    # e-mail box shows the stored default address, which the first start wrote but did not
    # show.
    assert restored.pop("Your E-Mail: ") not in ("", CDDB_TEXTS["Your E-Mail: "])
    first.pop("Your E-Mail: ")
    assert restored == dict(first, **{"Mp3 File Output Path:  ": music,
                                      "Wav File Output Path:  ": music})
