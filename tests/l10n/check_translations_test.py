"""The translation check on broken copies of the German file: each fault alone fails it."""
import os
import re
import shutil
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("KORVALA_SOURCE_DIR", os.path.join(HERE, "..", ".."))
GERMAN = os.path.join(SOURCE_DIR, "translations", "korvala_de.ts")
LUPDATE = os.environ.get("KORVALA_LUPDATE", "")
HAS_LUPDATE = bool(LUPDATE) and shutil.which(LUPDATE) is not None

SKIP_ENTRY = """    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
"""


def Check(tmp_path, edit, with_lupdate):
    text = open(GERMAN, encoding="utf-8").read()
    changed = edit(text)
    ts = tmp_path / "korvala_de.ts"
    ts.write_text(changed, encoding="utf-8")
    args = [sys.executable, os.path.join(HERE, "check_translations.py"), str(ts)]
    if with_lupdate:
        args += ["--lupdate", LUPDATE, "--source", os.path.join(SOURCE_DIR, "src"),
                 "--source", os.path.join(SOURCE_DIR, "platform")]
    return subprocess.run(args, capture_output=True, text=True)


def test_the_file_as_committed_passes(tmp_path):
    run = Check(tmp_path, lambda t: t, HAS_LUPDATE)
    assert run.returncode == 0, run.stdout


@pytest.mark.parametrize("kind, replacement", [
    ("unfinished", '<translation type="unfinished">Überspringen</translation>'),
    ("empty", "<translation></translation>"),
    ("vanished", '<translation type="vanished">Überspringen</translation>'),
    ("obsolete", '<translation type="obsolete">Überspringen</translation>'),
])
def test_an_entry_left_untranslated_or_gone_fails(tmp_path, kind, replacement):
    edit = lambda t: t.replace("<translation>Überspringen</translation>", replacement)
    assert edit(open(GERMAN, encoding="utf-8").read()).count(replacement) == 1
    run = Check(tmp_path, edit, False)
    assert run.returncode == 1, run.stdout
    assert f"{kind}: TfrmConvert: 'Skip'" in run.stdout


def Drop(text, context, source):
    """The file without the entry of `source` (as the file spells it) in `context`."""
    start = text.index(f"<name>{context}</name>")
    end = text.index("</context>", start)
    block = text[start:end]
    entry = re.search(r"\n    <message>\n        <source>" + re.escape(source) +
                      r"</source>.*?</message>", block, re.S)
    assert entry, (context, source)
    return text[:start] + block.replace(entry.group(0), "", 1) + text[end:]


# A text of each kind of source: a form, the window's code, a job, the core below the CLI,
# the CLI's messages and its help, and the templates of the Qt-free code (platform/ and the
# AccurateRip client) that the front ends translate.
@pytest.mark.skipif(not HAS_LUPDATE, reason="lupdate is not installed")
@pytest.mark.parametrize("context, source, reported", [
    ("TfrmConvert", "Skip", "'Skip'"),
    ("korvala::TfrmMain", "Show log", "'Show log'"),
    ("Pipeline", "and %1 more", "'and %1 more'"),
    ("WavFile", "the file has no format chunk", "'the file has no format chunk'"),
    ("Cli", "unknown command &apos;%1&apos;", '"unknown command \'%1\'"'),
    ("CliHelp", "Usage: korvala-cli verify-log FILE\n", "'Usage: korvala-cli verify-log FILE"),
    ("Drives", "the image file does not exist", "'the image file does not exist'"),
    ("Registry", "Invalid settings file %1, %2", "'Invalid settings file %1, %2'"),
    ("AccurateRip", "cannot connect to %1", "'cannot connect to %1'"),
    ("Http", "out of memory", "'out of memory'"),
])
def test_a_text_of_the_sources_missing_from_the_file_fails(tmp_path, context, source, reported):
    if context == "CliHelp":  # the whole help text is one entry; find it by its first line
        text = open(GERMAN, encoding="utf-8").read()
        source = re.search(re.escape(source) + r"[^<]*", text).group(0)
    run = Check(tmp_path, lambda t: Drop(t, context, source), True)
    assert run.returncode == 1, run.stdout
    assert f"not in the file yet: {context}: {reported}" in run.stdout


@pytest.mark.skipif(not HAS_LUPDATE, reason="lupdate is not installed")
def test_an_entry_whose_text_left_the_sources_fails(tmp_path):
    run = Check(tmp_path, lambda t: t.replace("<source>Skip</source>",
                                              "<source>Skip this one</source>"), True)
    assert run.returncode == 1, run.stdout
    assert "gone from the sources: TfrmConvert: 'Skip this one'" in run.stdout


def test_without_lupdate_the_comparison_is_skipped_and_said(tmp_path):
    run = Check(tmp_path, lambda t: t.replace(SKIP_ENTRY, ""), False)
    assert run.returncode == 0, run.stdout
    assert "lupdate is not installed" in run.stdout
