"""The real program in German: the captions of the window, those of the forms and those the code
adds, as a German user sees them through the accessibility tree, and a rip started with the
German button that ends with the German message. The English captions are what every other test
here finds."""

import os

GERMAN_PAGES = ["Titel auslesen", "Wav zu Mp3", "Kodierung", "CDDB & ID3-Tag", "Über"]


def test_a_german_user_sees_german_captions_and_can_rip(profile, start_korvala):
    image = profile.add_disc("demo", [300, 375], "--style", "tones")
    # The harness fixes LC_ALL for every run; KORVALA_LOCALE picks the language over it.
    app = start_korvala(KORVALA_LOCALE="de_DE")
    app.use_drive(image)
    assert app.wait_for_tracks(2) == ["Track1", "Track2"]

    tabs = app.find("page tab list")
    children = [tabs.getChildAtIndex(i).name for i in range(tabs.childCount)]
    assert children[:5] == GERMAN_PAGES
    # The tab bar's own scroll buttons come from Qt's translation, where the system has it.
    if os.path.exists("/usr/share/qt6/translations/qtbase_de.qm"):
        assert "Scroll Left" not in children
    assert [name.strip() for name in app.labels_of(app.device_box())] == ["Verfügbare Laufwerke:"]
    for caption in ["Lade auf/zu", "Aktualisieren", "Alle wählen", "Auslesen", "In den Quellen abfragen",
                    "Protokoll"]:
        assert app.button(caption) is not None
    app.show_page("Kodierung")
    assert app.find("check box", "Mit AccurateRip prüfen") is not None
    assert app.find("check box", "Testen und kopieren") is not None
    assert app.button("Versatz suchen") is not None

    app.show_page("Titel auslesen")
    app.tick_rows([0, 1])
    message = app.run_job("Auslesen")
    assert message.startswith("Erfolgreich abgeschlossen!"), message
    # The rip log beside the files stays English, whatever the window's language.
    assert "Rip-Protokoll: " in message
    music = profile.home / "Music"
    assert sorted(name for name in os.listdir(music) if name.endswith(".mp3")) == [
        "Track1.mp3", "Track2.mp3"]
    logs = [name for name in os.listdir(music) if name.endswith(".log")]
    assert len(logs) == 1
    log = (music / logs[0]).read_text(encoding="utf-8")
    assert "rip log" in log.splitlines()[0], log
    for german in ["Titel", "Laufwerk", "Erfolgreich", "Leseversatz"]:
        assert german not in log, german
