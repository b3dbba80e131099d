"""The harness of the end-to-end tests: a private X server and session bus, a temporary profile
with generated discs in virtual drives, and the built program driven through its accessibility
tree (AT-SPI), as a screen reader or a person with a keyboard would drive it."""

import os
import pathlib
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib


class Unavailable(Exception):
    """The machine cannot run the end-to-end tests (no X server can be started)."""


def wait_until(predicate, timeout=10.0, interval=0.1, what="the condition"):
    """Polls `predicate` until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class VirtualDisplay:
    """Xvfb on a free display number, with its screen kept in a file for screenshots."""

    def __init__(self, width=1024, height=768):
        if shutil.which("Xvfb") is None:
            raise Unavailable("Xvfb is not installed")
        self.fbdir = tempfile.TemporaryDirectory(prefix="korvala-e2e-fb-")
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-fbdir", self.fbdir.name, "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.wait(timeout=10)
            raise Unavailable("Xvfb did not start")
        self.name = f":{number}"

    @property
    def screen_file(self):
        return pathlib.Path(self.fbdir.name) / "Xvfb_screen0"

    def screenshot(self, path):
        """Writes the whole screen as a PNG file."""
        write_png(path, *read_xwd(self.screen_file))

    def close(self):
        stop(self.process)
        self.fbdir.cleanup()


class SessionBus:
    """A private D-Bus session bus; the accessibility bus is started on it on demand."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            start_new_session=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def close(self):
        # The accessibility bus launcher and its bus go with the session bus they serve.
        stop(self.process)


def stop(process, timeout=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Profile:
    """A home of its own: HOME and the XDG folders inside one temporary folder, so the program
    reads and writes nothing of the user's."""

    def __init__(self, root, bin_dir):
        self.root = pathlib.Path(root)
        self.bin_dir = pathlib.Path(bin_dir)
        self.home = self.root / "home"
        self.config = self.root / "config"
        self.data = self.root / "data"
        self.runtime = self.root / "runtime"
        for folder in (self.home / "Music", self.config / "korvala", self.data / "korvala",
                       self.runtime):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        self.images = []

    @property
    def disc_database(self):
        return self.data / "korvala" / "cdplayer.ini"

    def env(self):
        return {"HOME": str(self.home), "XDG_CONFIG_HOME": str(self.config),
                "XDG_DATA_HOME": str(self.data), "XDG_RUNTIME_DIR": str(self.runtime)}

    def make_disc(self, name, frames, *options):
        """Writes a disc image of tracks `frames` long (75 frames a second) with
        korvala-make-disc, without listing it."""
        cue = self.root / f"{name}.cue"
        subprocess.run([str(self.bin_dir / "korvala-make-disc"), *options, str(cue),
                        *[str(f) for f in frames]], check=True, capture_output=True)
        return cue

    def add_disc(self, name, frames, *options):
        """Writes a disc image and lists it as the next virtual drive."""
        cue = self.make_disc(name, frames, *options)
        self.images.append(cue)
        (self.config / "korvala" / "virtual-drives").write_text(
            "".join(f"{image}\n" for image in self.images))
        return cue


class Korvala:
    """The built program running in `profile` on the harness's display, and its window's
    accessibility tree."""

    def __init__(self, bin_dir, profile, display, bus_address, extra_env=None):
        import pyatspi  # needs the private session bus in the environment

        self.pyatspi = pyatspi
        env = dict(os.environ)
        env.update(profile.env())
        env.update(extra_env or {})
        env.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus_address,
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8")
        for variable in ("WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "SESSION_MANAGER"):
            env.pop(variable, None)
        self.log = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([str(pathlib.Path(bin_dir) / "korvala")], env=env,
                                        cwd=str(profile.home), stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = wait_until(self._find_app, timeout=30, what="the program on the AT-SPI bus")
        self.window = wait_until(self._find_window, timeout=30, what="the main window")

    def _find_app(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"korvala ended with status {self.process.returncode}:\n"
                               + self.output())
        try:
            desktop = self.pyatspi.Registry.getDesktop(0)
            count = desktop.childCount
        except Exception:  # the accessibility registry of a new bus still starting
            return None
        for i in range(count):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application that left the bus meanwhile
                continue
        return None

    def _find_window(self):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.name.startswith("Korvala"):
                return child
        return None

    def _find_in(self, root, role, name):
        def matches(node):
            return (node is not None and node.getRoleName() == role
                    and (name is None or node.name == name))
        return self.pyatspi.findDescendant(root, matches, breadth_first=True)

    def output(self):
        self.log.seek(0)
        return self.log.read()

    # Looking things up -------------------------------------------------------------------

    def find(self, role, name=None, timeout=10):
        """The first control of AT-SPI role `role` (e.g. "push button") named `name`."""
        return wait_until(lambda: self._find_in(self.window, role, name), timeout=timeout,
                          what=f'{role} "{name}"')

    def button(self, name):
        return self.find("push button", name)

    def page(self, caption):
        return self.find("page tab", caption)

    def page_body(self, caption):
        """The content of the page of that caption, shown or not."""
        tabs = self.find("page tab list")
        captions = [tabs.getChildAtIndex(i).name for i in range(tabs.childCount)]
        return self.find("layered pane").getChildAtIndex(captions.index(caption))

    def button_on(self, caption, name):
        """The button of that name on one page ("Apply" and "Default" are on two)."""
        return self.find_in(self.page_body(caption), "push button", name)

    def device_box(self):
        return self.find("combo box")

    def use_drive(self, image):
        """Selects the virtual drive of that disc image in the drive box, as a machine with
        drives of its own lists them first."""
        name = f"({pathlib.Path(image).stem}: Virtual CD)"
        if self.device_box().name != name:
            self.choose(self.device_box(), name)

    def labels_of(self, control):
        """The names of the labels that name `control` (its labelled-by relation); the group
        box around a control, which also counts as its label, is left out."""
        names = []
        for relation in control.getRelationSet():
            if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY:
                targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
                names += [t.name for t in targets if t.getRoleName() == "label"]
        return names

    def track_list(self):
        # The track list is the first tree of the window, on the "Extract Tracks" page.
        return self.find("tree")

    def track_names(self):
        """The "Track Name" cell of every row of the track list, top to bottom."""
        table = self.track_list().queryTable()
        return [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]

    def wait_for_tracks(self, expected, timeout=10):
        """Waits until the track list shows `expected` (a count or a list of names)."""
        def shown():
            names = self.track_names()
            done = len(names) == expected if isinstance(expected, int) else names == list(expected)
            return (names,) if done else None  # a tuple, so an empty list counts as found
        try:
            return wait_until(shown, timeout=timeout, what=f"the track list to show {expected}")[0]
        except TimeoutError as error:
            raise AssertionError(f"{error}; it shows {self.track_names()}") from None

    def message_box(self, timeout=10):
        """The message box the program shows, and its text: (box, text)."""
        def shown():
            box = self._find_in(self.app, "alert", None)
            if box is None:
                return None
            texts = []
            self.pyatspi.findAllDescendants(
                box, lambda n: n.getRoleName() == "label" and texts.append(n.name))
            return box, "\n".join(texts)
        return wait_until(shown, timeout=timeout, what="a message box")

    def open_files(self, paths):
        """Answers the program's open-file dialog: types the files' names into its file name
        box, each in quotes, and presses Return."""
        dialog = self.find_in(self.app, "dialog", "Open")
        box = self.find_in(dialog, "text", "File name:")
        wait_until(lambda: box.getState().contains(self.pyatspi.STATE_FOCUSED),
                   what="the file name box to take the keyboard")
        text = " ".join(f'"{path}"' for path in paths)
        self.type_text(text)
        wait_until(lambda: box.queryText().getText(0, -1) == text, what="the names typed")
        self.key("Return")
        self.wait_until_gone(dialog)

    def wait_until_gone(self, window, timeout=10):
        """Waits until a dialog is no longer shown."""
        def gone():
            try:
                return not window.getState().contains(self.pyatspi.STATE_SHOWING)
            except Exception:  # it left the accessibility tree
                return True
        wait_until(gone, timeout=timeout, what=f'"{window.name}" to close')

    def wait_for_no_message_box(self, timeout=10):
        wait_until(lambda: self._find_in(self.app, "alert", None) is None, timeout=timeout,
                   what="the message box to close")

    def find_in(self, root, role, name=None, timeout=10):
        """Like find, below `root` (a message box, a page)."""
        return wait_until(lambda: self._find_in(root, role, name), timeout=timeout,
                          what=f'{role} "{name}"')

    # Acting ------------------------------------------------------------------------------

    def press(self, control):
        """Runs the control's press action, as a screen reader's user would."""
        actions = control.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i).lower() in ("press", "click", "activate", "switch"):
                actions.doAction(i)
                return
        raise AssertionError(f"{control.name} has no press action")

    def click(self, name):
        self.press(self.button(name))

    def show_page(self, caption):
        """Brings the page of that caption to the front, as clicking its tab does."""
        self.press(self.page(caption))
        # The tab list is named after the tab in front.
        tabs = self.find("page tab list")
        wait_until(lambda: tabs.name == caption, what=f'page "{caption}" in front')

    def toggle(self, control):
        """Ticks or unticks a check box, or chooses a radio button, as a click does."""
        actions = control.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i).lower() == "toggle":
                actions.doAction(i)
                return
        raise AssertionError(f"{control.name} has no toggle action")

    def is_checked(self, control):
        return control.getState().contains(self.pyatspi.STATE_CHECKED)

    def set_checked(self, name, checked, role="check box"):
        box = self.find(role, name)
        if self.is_checked(box) != checked:
            self.toggle(box)
            wait_until(lambda: self.is_checked(box) == checked, what=f'"{name}" to change')

    def text_box(self, label):
        """The text box that the label of that text names."""
        return self.find("text", label)

    def text_of(self, label):
        return self.text_box(label).queryText().getText(0, -1)

    def set_text(self, label, text):
        """Replaces the whole text of the box named by `label`."""
        box = self.text_box(label)
        box.queryEditableText().setTextContents(text)
        wait_until(lambda: box.queryText().getText(0, -1) == text, what=f'"{label}" to read {text}')

    def choose(self, combo, item):
        """Opens the drop-down list of `combo` with a click, walks to `item` with the arrow
        keys and takes it with Return."""
        items = self.find_in(combo, "list")
        names = [items.getChildAtIndex(i).name for i in range(items.childCount)]
        self.mouse_click(combo)
        wait_until(lambda: items.getChildAtIndex(0).getState().contains(
            self.pyatspi.STATE_SHOWING), what=f'the list of "{combo.name}" to open')
        time.sleep(0.2)
        self.key("Home")
        for _ in range(names.index(item)):
            self.key("Down")
        self.key("Return")
        wait_until(lambda: combo.name == item, what=f'"{item}" chosen')

    def combo_by_label(self, label):
        """The combo box that the label of that text names."""
        def named():
            for box in self.pyatspi.findAllDescendants(
                    self.window, lambda n: n.getRoleName() == "combo box"):
                if label in self.labels_of(box):
                    return box
            return None
        return wait_until(named, what=f'the combo box labelled "{label}"')

    def tick_rows(self, rows):
        """Ticks track rows with a click on the row and the space bar, as a person does."""
        table = self.track_list().queryTable()
        for row in rows:
            self.mouse_click(table.getAccessibleAt(row, 2))
            self.key("space")
            wait_until(lambda: self.is_checked(table.getAccessibleAt(row, 0)),
                       what=f"row {row} ticked")

    def accept_message(self, timeout=10):
        """Waits for the program's message box, presses its OK and gives its text."""
        box, text = self.message_box(timeout=timeout)
        self.press(self.find_in(box, "push button", "OK"))
        self.wait_for_no_message_box()
        return text

    def progress_dialog(self):
        """The progress dialog while it is shown, else None (it exists hidden between jobs)."""
        dialog = self._find_in(self.app, "dialog", "Please wait a while!")
        if dialog is None or not dialog.getState().contains(self.pyatspi.STATE_SHOWING):
            return None
        return dialog

    def run_job(self, button, timeout=60):
        """Presses the button that starts a job, confirms the message it ends with and waits
        until the progress dialog has closed; gives the message's text."""
        self.click(button)
        text = self.accept_message(timeout=timeout)
        wait_until(lambda: self.progress_dialog() is None, what="the progress dialog to close")
        return text

    def mouse_click(self, control):
        """A real left click in the middle of the control."""
        box = control.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        # The pointer moves there first and the button is pressed and released apart, as a
        # hand does.
        self.pyatspi.Registry.generateMouseEvent(x, y, "abs")
        time.sleep(0.1)
        self.pyatspi.Registry.generateMouseEvent(x, y, "b1p")
        time.sleep(0.1)
        self.pyatspi.Registry.generateMouseEvent(x, y, "b1r")
        time.sleep(0.1)

    # Synthetic key presses reach the focused control through the X server's XTEST.
    KEYS = {"F2": 0xFFBF, "Return": 0xFF0D, "Escape": 0xFF1B, "Down": 0xFF54, "Up": 0xFF52,
            "space": 0x0020, "Tab": 0xFF09, "End": 0xFF57, "Home": 0xFF50}

    def key(self, name):
        self.pyatspi.Registry.generateKeyboardEvent(self.KEYS[name], None,
                                                    self.pyatspi.KEY_SYM)
        time.sleep(0.05)

    def type_text(self, text):
        self.pyatspi.Registry.generateKeyboardEvent(0, text, self.pyatspi.KEY_STRING)
        time.sleep(0.05)

    def window_shot(self, display, path):
        """Writes the main window alone as a PNG file, without the pointer on it."""
        self.pyatspi.Registry.generateMouseEvent(2000, 2000, "abs")
        time.sleep(0.3)
        box = self.window.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        width, height, rows = read_xwd(display.screen_file)
        x0, y0 = max(box.x, 0), max(box.y, 0)
        x1, y1 = min(box.x + box.width, width), min(box.y + box.height, height)
        write_png(path, x1 - x0, y1 - y0, [row[3 * x0:3 * x1] for row in rows[y0:y1]])

    def close(self):
        stop(self.process)
        self.log.close()


# Screenshots: Xvfb keeps its screen as an XWD image; PNG is written with zlib alone. --------

def read_xwd(path):
    """Width, height and RGB rows of a 24/32-bit TrueColor XWD file."""
    data = pathlib.Path(path).read_bytes()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    byte_order = header[7]  # 0: least significant byte first
    if bits_per_pixel != 32:
        raise ValueError(f"unsupported XWD depth {bits_per_pixel}")
    pixels = data[header_size + 12 * ncolors:]
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line: y * bytes_per_line + 4 * width]
        if byte_order == 0:  # B, G, R, x
            rgb = bytearray(3 * width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        else:  # x, R, G, B
            rgb = bytearray(3 * width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[1::4], line[2::4], line[3::4]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    pathlib.Path(path).write_bytes(
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
