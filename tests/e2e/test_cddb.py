"""Naming the tracks: a CDDB lookup against a server on loopback, and a disc that the local disc
database knows, as in the demo profile."""

import pytest

import audio
from cddb_server import CddbServer
from korvala_e2e import wait_until

FRAMES = [2250, 3375, 1500, 4000]  # 30, 45, 20 and 53 seconds
TITLES = ["Aamu", "Café de Nuit", "Kesä", "Yö"]


@pytest.fixture
def server():
    running = CddbServer()
    yield running
    running.close()


def point_at(app, server):
    app.show_page("CDDB & ID3 Tag")
    app.set_text("CDDB Server: ", "127.0.0.1")
    app.set_text("HTTP Port: ", str(server.port))
    app.set_text("Your E-Mail: ", "tester@example.org")
    app.show_page("Extract Tracks")


def tag_fields(app):
    return (app.text_of("Artist:  "), app.text_of("Album:  "), app.text_of("Year:  "),
            app.combo_by_label("Genre: ").name)


def test_a_lookup_names_the_tracks_and_the_disc_and_keeps_the_entry(
        profile, start_korvala, server):
    disc_id, offsets, length = audio.disc_id(FRAMES)
    server.add(disc_id, "folk", "Kantele Trio", "Vuodenajat", TITLES, year="1999",
               genre="Folk")
    cue = profile.add_disc("seasons", FRAMES)
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(["Track1", "Track2", "Track3", "Track4"])
    point_at(app, server)

    app.click("CDDB")
    app.wait_for_tracks(TITLES)
    assert tag_fields(app) == ("Kantele Trio", "Vuodenajat", "1999", "Folk")
    button = app.button("CDDB")
    wait_until(lambda: button.getState().contains(app.pyatspi.STATE_ENABLED),
               what="the CDDB button enabled again")

    query, read = server.commands
    assert query["path"] == "/~cddb/cddb.cgi"
    assert query["cmd"].split("+") == (
        ["cddb", "query", f"{disc_id:08x}", str(len(FRAMES))] + [str(o) for o in offsets]
        + [str(length)])
    assert query["hello"].startswith("tester+example.org+")
    assert query["proto"] == read["proto"] == "5"
    assert read["cmd"] == f"cddb+read+folk+{disc_id:08x}"

    # With "use CDPlayer.ini" ticked the entry went into the local disc database: the next
    # start names the disc at once, without asking the server.
    app.click("Exit")
    app.process.wait(timeout=10)
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(TITLES)
    assert tag_fields(app)[:2] == ("Kantele Trio", "Vuodenajat")
    assert len(server.commands) == 2


def test_a_disc_the_server_does_not_know_changes_nothing(profile, start_korvala, server):
    cue = profile.add_disc("unknown", FRAMES[:2])
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(2)
    point_at(app, server)
    app.click("CDDB")
    assert app.accept_message() == "Can't get current CD's infomation from CDDB"
    assert app.track_names() == ["Track1", "Track2"]
    assert tag_fields(app) == ("", "", "", "Genre: ")
    assert [c["cmd"].split("+")[:2] for c in server.commands] == [["cddb", "query"]]


def test_the_demo_disc_is_named_from_the_local_database_at_start(profile, start_korvala):
    # The demo profile of `make run`: an image named in the local disc database.
    cue = profile.add_disc(
        "demo-disc", [2250, 2625, 1875, 2250], "--style", "tones",
        "--cdplayer-ini", str(profile.disc_database), "--artist", "Korvala",
        "--album", "Demo Disc", "--year", "2024", "--genre", "Ambient",
        "--title", "Arpeggio in C", "--title", "Arpeggio in D", "--title", "Arpeggio in E",
        "--title", "Arpeggio in G")
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(["Arpeggio in C", "Arpeggio in D", "Arpeggio in E", "Arpeggio in G"])
    assert tag_fields(app) == ("Korvala", "Demo Disc", "2024", "Ambient")
