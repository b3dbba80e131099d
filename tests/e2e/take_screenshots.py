"""Pictures of the program's five pages for the README, and the first once more in German,
made the way the end-to-end tests run it: the demo disc named from the local disc database, two
tracks ticked, two WAV files listed.

    /usr/bin/python3 tests/e2e/take_screenshots.py --bin-dir build/bin --out docs/screenshots
"""

import argparse
import os
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import korvala_e2e  # noqa: E402
from test_convert import write_wav  # noqa: E402

PAGES = {"Extract Tracks": "extract-tracks", "Wav to Mp3": "wav-to-mp3",
         "Encode Setting": "encode-setting", "CDDB & ID3 Tag": "cddb-id3-tag",
         "About": "about"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin-dir", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)

    display = korvala_e2e.VirtualDisplay()
    os.environ["DISPLAY"] = display.name
    bus = korvala_e2e.SessionBus()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    app = None
    try:
        # The profile's paths show in the pictures: a short fixed name reads better there
        # than a random one.
        root = pathlib.Path(tempfile.gettempdir()) / f"korvala-demo-{os.getuid()}"
        shutil.rmtree(root, ignore_errors=True)
        try:
            profile = korvala_e2e.Profile(root, args.bin_dir.resolve())
            cue = profile.add_disc(
                "demo-disc", [2250, 2625, 1875, 2250], "--style", "tones",
                "--cdplayer-ini", str(profile.disc_database), "--artist", "Korvala",
                "--album", "Demo Disc", "--year", "2024", "--genre", "Ambient",
                "--title", "Arpeggio in C", "--title", "Arpeggio in D",
                "--title", "Arpeggio in E", "--title", "Arpeggio in G")
            recordings = profile.home / "Recordings"
            recordings.mkdir()
            write_wav(recordings / "interview.wav", 44100, 2, 3.0, 440.0)
            write_wav(recordings / "voice memo.wav", 22050, 1, 2.0, 330.0)

            app = korvala_e2e.Korvala(args.bin_dir.resolve(), profile, display.name,
                                      bus.address)
            app.use_drive(cue)
            app.wait_for_tracks(["Arpeggio in C", "Arpeggio in D", "Arpeggio in E",
                                 "Arpeggio in G"])
            app.tick_rows([0, 2])
            app.show_page("Wav to Mp3")
            app.click("ADD")
            app.open_files([recordings / "interview.wav", recordings / "voice memo.wav"])
            for caption, stem in PAGES.items():
                app.show_page(caption)
                app.window_shot(display, args.out / f"{stem}.png")
                print(args.out / f"{stem}.png")
            app.close()
            # The first page once more, in German.
            app = korvala_e2e.Korvala(args.bin_dir.resolve(), profile, display.name,
                                      bus.address, {"KORVALA_LOCALE": "de_DE"})
            app.use_drive(cue)
            app.wait_for_tracks(["Arpeggio in C", "Arpeggio in D", "Arpeggio in E",
                                 "Arpeggio in G"])
            app.tick_rows([0, 2])
            app.window_shot(display, args.out / "extract-tracks-de.png")
            print(args.out / "extract-tracks-de.png")
        finally:
            if app is not None:
                app.close()
            shutil.rmtree(root, ignore_errors=True)
    finally:
        bus.close()
        display.close()


if __name__ == "__main__":
    main()
