#!/usr/bin/python3
"""Installs the build into a temporary prefix and checks the installation as a desktop sees it:
the files in their places, the desktop entry and the AppStream metainfo valid, and the program
started from its desktop entry running on the libraries of the installation."""

import configparser
import json
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

BUILD_DIR = pathlib.Path(sys.argv.pop(1))
APP_ID = "org.korvala.Korvala"


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class Installation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="korvala-install-")
        cls.prefix = pathlib.Path(cls.tmp.name) / "prefix"
        result = run("cmake", "--install", str(BUILD_DIR), "--prefix", str(cls.prefix))
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.share = cls.prefix / "share"
        cls.desktop_file = cls.share / "applications" / f"{APP_ID}.desktop"

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_files_in_their_places(self):
        for relative in ["bin/korvala", "bin/korvala-make-disc",
                         "share/korvala/help/index.html",
                         "share/korvala/translations/korvala_de.qm",
                         f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
                         f"share/metainfo/{APP_ID}.metainfo.xml"]:
            self.assertTrue((self.prefix / relative).is_file(), relative)
        # The run-time libraries are private: in lib/korvala, never on the library path.
        for library in ["libkorvala_cdread.so", "libkorvala_lame_enc.so", "libkorvala_drives.so"]:
            self.assertTrue((self.prefix / "lib/korvala" / library).is_file(), library)
            self.assertFalse((self.prefix / "lib" / library).exists(), library)
        for size in [16, 24, 32, 48, 64, 128, 256]:
            png = self.share / f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            self.assertTrue(png.is_file(), png)
            # The PNG header's width and height are the folder's size.
            header = png.read_bytes()[:24]
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(int.from_bytes(header[16:20], "big"), size)
            self.assertEqual(int.from_bytes(header[20:24], "big"), size)

    def test_manual_pages_in_english_and_german(self):
        for page in ["korvala.1", "korvala-cli.1", "korvala-make-disc.1"]:
            english = self.share / "man/man1" / page
            german = self.share / "man/de/man1" / page
            self.assertTrue(english.is_file(), english)
            self.assertTrue(german.is_file(), german)
            # man reads the German page as one, without a warning from groff.
            result = run("man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", str(german),
                         env=dict(os.environ, LC_ALL="C.UTF-8"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, "", page)
            header = german.read_text(encoding="utf-8").splitlines()[1]
            self.assertTrue(header.startswith(".TH " + page[:-2].upper() + " 1 "), header)
            self.assertIn("Benutzerbefehle", header)

    def test_desktop_entry_and_metainfo_validate(self):
        result = run("desktop-file-validate", str(self.desktop_file))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.strip(), "", "desktop-file-validate warned")
        result = run("appstreamcli", "validate", "--no-net",
                     str(self.share / "metainfo" / f"{APP_ID}.metainfo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_names_installed_icon(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.desktop_file)
        icon = entry["Desktop Entry"]["Icon"]
        found = list((self.share / "icons/hicolor").glob(f"*/apps/{icon}.*"))
        self.assertGreaterEqual(len(found), 8, f"icon {icon} not installed")

    def test_program_started_from_desktop_entry_runs_on_installed_libraries(self):
        profile = pathlib.Path(self.tmp.name) / "profile"
        env = dict(os.environ)
        env.update(HOME=str(profile / "home"), XDG_CONFIG_HOME=str(profile / "config"),
                   XDG_DATA_HOME=str(profile / "data"), XDG_RUNTIME_DIR=str(profile / "runtime"),
                   QT_QPA_PLATFORM="offscreen",
                   PATH=str(self.prefix / "bin") + os.pathsep + env.get("PATH", ""))
        # No library of the build tree may stand in for the installed ones.
        env.pop("LD_LIBRARY_PATH", None)
        for folder in ["home", "config/korvala", "data", "runtime"]:
            (profile / folder).mkdir(parents=True, exist_ok=True)
        (profile / "runtime").chmod(0o700)
        disc = profile / "disc.cue"
        result = run("korvala-make-disc", str(disc), "150", "300", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        (profile / "config/korvala/virtual-drives").write_text(f"{disc}\n")

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.desktop_file)
        command = [word for word in shlex.split(entry["Desktop Entry"]["Exec"])
                   if not word.startswith("%")]
        program = subprocess.Popen(command, env=env, cwd=str(profile / "home"),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            wanted = [str(self.prefix / "lib/korvala" / name) for name in
                      ["libkorvala_cdread.so", "libkorvala_lame_enc.so",
                       "libkorvala_drives.so"]]
            maps = ""
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and program.poll() is None:
                maps = pathlib.Path(f"/proc/{program.pid}/maps").read_text()
                if all(path in maps for path in wanted):
                    break
                time.sleep(0.2)
            self.assertIsNone(program.poll(), "the installed program ended at start-up")
            for path in wanted:
                self.assertIn(path, maps)
        finally:
            program.terminate()
            try:
                output, _ = program.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                output, _ = program.communicate()
        if program.returncode not in (0, -15):
            self.fail(f"exit status {program.returncode}:\n{output}")


    def test_command_line_runs_on_installed_libraries(self):
        self.assertTrue((self.share / "man/man1/korvala-cli.1").is_file())
        profile = pathlib.Path(self.tmp.name) / "cli-profile"
        for folder in ["home", "config/korvala", "data"]:
            (profile / folder).mkdir(parents=True, exist_ok=True)
        env = dict(os.environ)
        env.update(HOME=str(profile / "home"), XDG_CONFIG_HOME=str(profile / "config"),
                   XDG_DATA_HOME=str(profile / "data"))
        env.pop("LD_LIBRARY_PATH", None)
        disc = profile / "disc.cue"
        result = run(str(self.prefix / "bin/korvala-make-disc"), str(disc), "150", "300", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        (profile / "config/korvala/virtual-drives").write_text(f"{disc}\n")
        result = run(str(self.prefix / "bin/korvala-cli"), "drives", "--json", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        drives = json.loads(result.stdout)["drives"]
        index = [d["index"] for d in drives if d["path"] == str(disc)]
        self.assertEqual(len(index), 1, result.stdout)
        result = run(str(self.prefix / "bin/korvala-cli"), "toc", "--drive", str(index[0]),
                     "--json", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([t["frames"] for t in json.loads(result.stdout)["tracks"]], [150, 300])


if __name__ == "__main__":
    unittest.main(verbosity=2)
