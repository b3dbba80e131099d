"""Ripping with the real program: ticked tracks of a generated disc extracted to MP3 and to WAV,
the files checked with readers of their own (mpg123, mutagen, the wave module, the image's
bytes)."""

import os
import wave

import mutagen.id3
import mutagen.mp3
import pytest

import audio

TONES = [300, 375, 225]  # 4, 5 and 3 seconds


@pytest.fixture
def music(profile):
    return profile.home / "Music"


def extract(app, folder, expected):
    """Runs Extract; the files land in `folder` beside one rip log that the message names, and
    the CUE sheet and playlist of the same name that list them."""
    app.show_page("Extract Tracks")
    message = app.run_job("Extract").split("\n")
    assert message[0] == "Complete Success!"
    logs = [name for name in os.listdir(folder) if name.endswith(".log")]
    assert len(logs) == 1 and message[-1] == "Rip log: " + os.path.join(folder, logs[0])
    log = open(os.path.join(folder, logs[0]), encoding="utf-8").read()
    base = logs[0][:-len(".log")]
    sheet = open(os.path.join(folder, base + ".cue"), encoding="utf-8").read()
    playlist = open(os.path.join(folder, base + ".m3u"), encoding="utf-8").read()
    for name in expected:
        assert name in log and '"%s"' % name in sheet and name + "\n" in playlist
    beside = {base + ".log", base + ".cue", base + ".m3u"}
    assert sorted(n for n in os.listdir(folder) if n not in beside) == sorted(expected)


def test_two_ticked_tracks_become_tagged_mp3_files_of_their_own_audio(
        profile, start_korvala, music, tmp_path):
    cue = profile.add_disc("tones", TONES, "--style", "tones")
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(3)

    app.show_page("Encode Setting")
    app.choose(app.combo_by_label("Bit Rate:  "), "192kbps")
    app.press(app.button_on("Encode Setting", "Apply"))
    assert app.accept_message() == "Encode Parameter Setup OK!"

    app.show_page("CDDB & ID3 Tag")
    app.set_text("Artist:  ", "Motörhead Ø")
    app.set_text("Album:  ", "Arpeggios")
    app.set_text("Year:  ", "2024")
    app.set_text("Comment:  ", "日本 tones")  # not Latin-1: UTF-16 in ID3v2, "?" in ID3v1
    app.choose(app.combo_by_label("Genre: "), "Ambient")

    app.show_page("Extract Tracks")
    app.tick_rows([0, 2])
    extract(app, music, ["Track1.mp3", "Track3.mp3"])

    for row in (0, 2):
        path = music / f"Track{row + 1}.mp3"
        tag = mutagen.id3.ID3(path, translate=False, v2_version=3, load_v1=False)
        assert tag.version == (2, 3, 0)
        assert {key: str(tag[key]) for key in ("TIT2", "TPE1", "TALB", "TYER", "TRCK")} == {
            "TIT2": f"Track{row + 1}", "TPE1": "Motörhead Ø", "TALB": "Arpeggios",
            "TYER": "2024", "TRCK": f"{row + 1:02d}"}
        assert tag["TCON"].genres == ["Ambient"]
        assert tag.getall("COMM")[0].text == ["日本 tones"]

        v1 = mutagen.id3.ParseID3v1(path.read_bytes()[-128:])
        assert str(v1["TIT2"]) == f"Track{row + 1}"
        assert str(v1["TPE1"]) == "Motörhead Ø"
        assert str(v1["COMM"]) == "?? tones"
        assert str(v1["TRCK"]) == str(row + 1)
        assert v1["TCON"].genres == ["Ambient"]

        info = mutagen.mp3.MP3(path).info
        assert (info.bitrate_mode, info.sample_rate, info.channels) == (
            mutagen.mp3.BitrateMode.CBR, 44100, 2)
        assert round(info.bitrate, -3) == 192000  # from the Info frame's byte count

        channels, rate, decoded = audio.decode_mp3(path, tmp_path)
        source = audio.samples(audio.track_bytes(cue, TONES, row))
        assert (channels, rate) == (2, 44100)
        # The Info frame tells the decoder the encoder's delay and padding: not a sample more.
        assert len(decoded) == len(source) == TONES[row] * 588 * 2
        assert audio.snr_db(source, decoded) > 20
        # Another track's tone does not match: the file holds its own track.
        other = audio.samples(audio.track_bytes(cue, TONES, 1))
        assert audio.snr_db(other, decoded) < 3


def test_wave_output_holds_exactly_the_bytes_of_the_image(profile, start_korvala, tmp_path):
    frames = [150, 225, 76]  # the last track ends in a read shorter than five frames
    cue = profile.add_disc("pattern", frames)
    rips = tmp_path / "rips"
    rips.mkdir()
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(3)

    app.show_page("Encode Setting")
    app.set_checked("wave", True, role="radio button")
    app.set_text("Wav File Output Path:  ", str(rips))
    app.show_page("Extract Tracks")
    app.tick_rows([1, 2])
    extract(app, rips, ["Track2.wav", "Track3.wav"])

    for row in (1, 2):
        path = rips / f"Track{row + 1}.wav"
        with wave.open(str(path), "rb") as ripped:
            assert (ripped.getnchannels(), ripped.getframerate(), ripped.getsampwidth()) == (
                2, 44100, 2)
            assert ripped.getnframes() == frames[row] * 588
            audio_bytes = ripped.readframes(ripped.getnframes())
        assert audio_bytes == audio.track_bytes(cue, frames, row)
        assert path.stat().st_size == frames[row] * 2352 + 44


def test_extract_with_nothing_ticked_says_so_and_writes_nothing(profile, start_korvala, music):
    cue = profile.add_disc("pattern", [75, 75])
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(2)
    app.click("Extract")
    assert app.accept_message() == "No tracks selected,please seleced some then try"
    assert app.progress_dialog() is None
    assert os.listdir(music) == []


def test_each_row_tells_its_outcome_to_a_screen_reader(profile, start_korvala, tmp_path):
    # Frame 52 never reads: the second track keeps one unconfirmed frame, the others are clean.
    cue = profile.make_disc("faulty", [40, 31, 25])
    (profile.config / "korvala" / "virtual-drives").write_text(f"{cue} fail=52 flip=10\n")
    rips = tmp_path / "rips"
    rips.mkdir()
    app = start_korvala()
    app.use_drive(cue)
    app.wait_for_tracks(3)
    app.show_page("Encode Setting")
    app.set_checked("wave", True, role="radio button")
    app.set_text("Wav File Output Path:  ", str(rips))
    app.show_page("Extract Tracks")
    app.tick_rows([0, 1, 2])
    message = app.run_job("Extract")
    assert "1 unconfirmed frame" in message

    table = app.track_list().queryTable()
    descriptions = [table.getAccessibleAt(row, 0).description for row in range(3)]
    assert descriptions[1].startswith("1 unconfirmed frame (the drive's best guess)")
    for row in (0, 2):
        assert descriptions[row] and "unconfirmed" not in descriptions[row], descriptions
    # The names stay what they were.
    assert app.track_names() == ["Track1", "Track2", "Track3"]
    assert app.find("push button", "Show log").getState().contains(app.pyatspi.STATE_ENABLED)
