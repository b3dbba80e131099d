"""Fixtures of the end-to-end tests. One X server and one session bus serve the whole run; each
test gets a fresh profile and starts the program itself, after it has put discs and files in
place. A failing test leaves a screenshot and the program's output in the artifacts folder."""

import os
import pathlib
import re
import time

import pytest

import korvala_e2e

_infrastructure = {}


def pytest_addoption(parser):
    parser.addoption("--bin-dir", required=True, help="folder of the built korvala binaries")
    parser.addoption("--artifacts", default=None,
                     help="folder for screenshots of failed tests (default: <bin-dir>/../e2e)")


def pytest_configure(config):
    if config.option.help or config.option.collectonly:
        return
    try:
        display = korvala_e2e.VirtualDisplay()
    except korvala_e2e.Unavailable as reason:
        # ctest counts exit status 77 as skipped: no display server, no end-to-end run.
        pytest.exit(f"end-to-end tests skipped: {reason}", returncode=77)
    # The bus starts the accessibility services with its own environment: it needs the display
    # (synthetic key presses go through it), and pyatspi connects through both when imported.
    os.environ["DISPLAY"] = display.name
    os.environ.pop("WAYLAND_DISPLAY", None)
    bus = korvala_e2e.SessionBus()
    _infrastructure.update(display=display, bus=bus)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address


def pytest_unconfigure(config):
    for key in ("bus", "display"):
        if key in _infrastructure:
            _infrastructure.pop(key).close()


@pytest.fixture
def bin_dir(request):
    return pathlib.Path(request.config.getoption("--bin-dir")).resolve()


@pytest.fixture
def profile(tmp_path, bin_dir):
    return korvala_e2e.Profile(tmp_path / "profile", bin_dir)


@pytest.fixture
def start_korvala(request, bin_dir, profile):
    """Starts the program in the test's profile; call it once the profile is ready."""
    running = []

    def start(**extra_env):
        # Rarely, Qt's first connection to the fresh display fails before the program does
        # anything of its own; that is the harness's display, not the program, so once more.
        for attempt in range(2):
            try:
                app = korvala_e2e.Korvala(bin_dir, profile, _infrastructure["display"].name,
                                          _infrastructure["bus"].address, extra_env)
                break
            except RuntimeError as error:
                if attempt == 1 or "no Qt platform plugin could be initialized" not in str(error):
                    raise
                time.sleep(1)
        running.append(app)
        request.node.korvala = app
        return app

    yield start
    for app in running:
        app.close()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "call" or not report.failed or "display" not in _infrastructure:
        return
    artifacts = item.config.getoption("--artifacts")
    folder = pathlib.Path(artifacts) if artifacts else (
        pathlib.Path(item.config.getoption("--bin-dir")).resolve().parent / "e2e")
    folder.mkdir(parents=True, exist_ok=True)
    stem = re.sub(r"[^A-Za-z0-9_.-]+", "_", item.nodeid)
    shot = folder / f"{stem}.png"
    try:
        _infrastructure["display"].screenshot(shot)
        report.sections.append(("screenshot", str(shot)))
    except Exception as error:  # a screenshot must never hide the test's own failure
        report.sections.append(("screenshot", f"not saved: {error}"))
    app = getattr(item, "korvala", None)
    if app is not None:
        (folder / f"{stem}.log").write_text(app.output())
