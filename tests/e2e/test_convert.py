"""The "Wav to Mp3" page of the real program: WAV files chosen in the file dialog, listed, and
converted to tagged MP3 files, which mpg123 and mutagen read back."""

import math
import os
import struct
import wave

import mutagen.id3

import audio

# name: (sample rate, channels, seconds, tone in Hz)
SOURCES = {"stereo tone": (44100, 2, 2.0, 440.0), "mono tone": (22050, 1, 1.5, 660.0)}


def write_wav(path, rate, channels, seconds, hertz):
    count = int(rate * seconds)
    values = [int(12000 * math.sin(2 * math.pi * hertz * i / rate)) for i in range(count)]
    frames = b"".join(struct.pack("<" + "h" * channels, *([v] * channels)) for v in values)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)
    return frames


def test_wav_files_chosen_in_the_dialog_become_tagged_mp3_files(
        profile, start_korvala, tmp_path):
    folder = profile.home / "recordings"
    folder.mkdir()
    pcm = {name: write_wav(folder / f"{name}.wav", *shape) for name, shape in SOURCES.items()}
    profile.add_disc("demo", [75])
    app = start_korvala()
    app.show_page("CDDB & ID3 Tag")
    app.set_text("Artist:  ", "Sine Choir")

    app.show_page("Wav to Mp3")
    app.click("ADD")
    app.open_files([folder / f"{name}.wav" for name in SOURCES])
    rows = app.find_in(app.page_body("Wav to Mp3"), "tree").queryTable()
    listed = sorted(tuple(rows.getAccessibleAt(r, c).name for c in range(3))
                    for r in range(rows.nRows))
    assert listed == [("mono tone", "1", "22050"), ("stereo tone", "2", "44100")]

    assert app.run_job("Convert") == "Complete Success!"
    music = profile.home / "Music"
    assert sorted(os.listdir(music)) == ["mono tone.mp3", "stereo tone.mp3"]
    for name, (rate, channels, seconds, hertz) in SOURCES.items():
        path = music / f"{name}.mp3"
        tag = mutagen.id3.ID3(path, translate=False, v2_version=3, load_v1=False)
        assert (str(tag["TIT2"]), str(tag["TPE1"]), str(tag["TRCK"])) == (
            name, "Sine Choir", "00")
        decoded_channels, decoded_rate, decoded = audio.decode_mp3(path, tmp_path)
        # The page's sample rate (44100 Hz) is the MP3's; a file of another rate is
        # resampled, keeping its length and its pitch.
        assert (decoded_channels, decoded_rate) == (channels, 44100)
        if rate == 44100:
            source = audio.samples(pcm[name])
            assert len(decoded) == len(source)
            assert audio.snr_db(source, decoded) > 20
        else:
            assert abs(len(decoded) / channels / 44100 - seconds) < 0.01
            first = decoded[::channels]
            crossings = sum(1 for a, b in zip(first, first[1:]) if (a < 0) != (b < 0))
            assert abs(crossings / (2 * seconds) - hertz) < hertz * 0.02


def test_convert_with_an_empty_list_says_so(profile, start_korvala):
    profile.add_disc("demo", [75])
    app = start_korvala()
    app.show_page("Wav to Mp3")
    app.click("Convert")
    assert app.accept_message() == "Please add some wav file then to try again!"
    assert app.progress_dialog() is None
