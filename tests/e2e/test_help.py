"""The Help button of the real program."""

import os


def test_without_a_browser_the_page_is_named_in_a_message(profile, start_korvala, bin_dir):
    # An opener that finds no browser, as xdg-open does on a machine without one.
    tools = profile.root / "tools"
    tools.mkdir()
    opener = tools / "xdg-open"
    opener.write_text("#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n")
    opener.chmod(0o755)
    profile.add_disc("demo", [75])
    app = start_korvala(PATH=f"{tools}{os.pathsep}{os.environ['PATH']}")

    app.click("Help")
    box, text = app.message_box()
    assert "No program could open the help page" in text
    assert str((bin_dir / "help" / "index.html").resolve()) in text
    assert "no method available" not in app.output()
    app.press(app.find_in(box, "push button", "OK"))
    app.wait_for_no_message_box()
