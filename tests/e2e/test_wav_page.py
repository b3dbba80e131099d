"""The "Wav to Mp3" page of the real program: WAV files chosen in the file chooser are listed
and converted to MP3 files in the MP3 output folder."""

import math
import struct
import wave

import korvala_e2e


def write_tone(path, seconds, channels, rate):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            value = int(8000 * math.sin(2 * math.pi * 440 * i / rate))
            frames += struct.pack("<h", value) * channels
        out.writeframes(bytes(frames))


def choose_file(korvala, path):
    """ADD, then the chooser's file name typed and confirmed."""
    korvala.click("ADD")
    korvala_e2e.wait_until(lambda: korvala._find_in(korvala.app, "dialog", None),
                           what="the file chooser")
    korvala.type_text(str(path))
    korvala.key("Return")
    korvala_e2e.wait_until(lambda: korvala._find_in(korvala.app, "dialog", None) is None,
                           what="the file chooser to close")


def test_chosen_files_are_listed_and_converted(profile, start_korvala):
    profile.add_disc("demo", [150])
    write_tone(profile.home / "Stereo Song.wav", 2, 2, 44100)
    write_tone(profile.home / "mono-48k.wav", 3, 1, 48000)
    korvala = start_korvala()
    korvala.press(korvala.page("Wav to Mp3"))
    choose_file(korvala, profile.home / "Stereo Song.wav")
    choose_file(korvala, profile.home / "mono-48k.wav")

    trees = korvala.pyatspi.findAllDescendants(korvala.window,
                                               lambda n: n.getRoleName() == "tree")
    table = next(t for t in (tree.queryTable() for tree in trees) if t.nColumns == 6)
    rows = [[table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
            for row in range(table.nRows)]
    assert [row[:4] for row in rows] == [["Stereo Song", "2", "44100", "0:2"],
                                         ["mono-48k", "1", "48000", "0:3"]]
    assert rows[0][5] == f"{profile.home}/"

    korvala.click("Convert")
    box, text = korvala.message_box(timeout=30)
    assert text == "Complete Success!"
    korvala.press(korvala.find_in(box, "push button", "OK"))
    korvala.wait_for_no_message_box()
    music = profile.home / "Music"
    assert sorted(p.name for p in music.iterdir()) == ["Stereo Song.mp3", "mono-48k.mp3"]
    assert (music / "mono-48k.mp3").read_bytes()[:3] == b"ID3"
