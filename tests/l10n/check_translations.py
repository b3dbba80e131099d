#!/usr/bin/python3
"""Fails when a translation file has an entry left unfinished or gone from the sources, or
when lupdate, run over the sources, finds a text the file does not hold yet: so no new text
reaches a release untranslated. Without lupdate that second part is skipped with a note."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def Entries(ts_path):
    """(context, source, comment) -> (translation type, translation text or forms)."""
    entries = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.iter("numerusform")]
            text = forms if forms else [translation.text or ""]
            key = (name, message.findtext("source") or "", message.findtext("comment") or "")
            entries[key] = (translation.get("type", ""), text)
    return entries


def Describe(key):
    context, source, comment = key
    return f"{context}: {source!r}" + (f" ({comment})" if comment else "")


def CheckFinished(ts_path):
    problems = []
    for key, (kind, text) in Entries(ts_path).items():
        if kind in ("unfinished", "vanished", "obsolete"):
            problems.append(f"{kind}: {Describe(key)}")
        elif not all(text):
            problems.append(f"empty: {Describe(key)}")
    return problems


def CheckUpToDate(ts_path, sources, lupdate):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(ts_path))
        shutil.copyfile(ts_path, copy)
        run = subprocess.run([lupdate, "-silent", "-locations", "none", *sources, "-ts", copy],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return [f"lupdate failed: {run.stderr.strip()}"]
        before, after = Entries(ts_path), Entries(copy)
    problems = [f"not in the file yet: {Describe(key)}" for key in after if key not in before]
    # lupdate keeps entries it no longer finds, marked vanished (or obsolete).
    problems += [f"gone from the sources: {Describe(key)}"
                 for key, (kind, _) in after.items()
                 if key in before and kind in ("vanished", "obsolete")
                 and before[key][0] not in ("vanished", "obsolete")]
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", default="", help="lupdate program; empty skips that check")
    parser.add_argument("--source", action="append", default=[], help="a folder lupdate scans")
    parser.add_argument("ts", nargs="+")
    args = parser.parse_args()

    lupdate = args.lupdate if args.lupdate and shutil.which(args.lupdate) else ""
    problems = []
    for ts in args.ts:
        problems += [f"{os.path.basename(ts)}: {p}" for p in CheckFinished(ts)]
        if lupdate:
            problems += [f"{os.path.basename(ts)}: {p}"
                         for p in CheckUpToDate(ts, args.source, lupdate)]
    for problem in problems:
        print(problem)
    if not lupdate:
        print("lupdate is not installed: the sources were not compared with the files "
              "(apt-get install qt6-l10n-tools)")
    if problems:
        print(f"{len(problems)} translation problem(s); update with: lupdate -locations none "
              "-no-obsolete src platform -ts translations/*.ts, then translate the new entries")
        return 1
    print(f"{len(args.ts)} translation file(s) complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
