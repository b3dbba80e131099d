"""Keyboard and screen readers: the track list driven with real mouse and key events, and the
labels a screen reader reads for the boxes."""


def test_f2_renames_the_selected_track_and_space_ticks_it(profile, start_korvala):
    profile.add_disc("demo", [75, 150, 75])
    app = start_korvala()
    app.wait_for_tracks(3)
    table = app.track_list().queryTable()
    app.mouse_click(table.getAccessibleAt(0, 2))  # the first row, on its time
    app.key("Down")
    app.key("F2")
    app.key("End")
    app.type_text(" (live)")
    app.key("Return")
    app.wait_for_tracks(["Track1", "Track2 (live)", "Track3"])
    app.key("space")
    assert table.getAccessibleAt(1, 0).getState().contains(app.pyatspi.STATE_CHECKED)
    assert not table.getAccessibleAt(0, 0).getState().contains(app.pyatspi.STATE_CHECKED)


def test_a_screen_reader_finds_a_label_for_every_box(profile, start_korvala):
    profile.add_disc("demo", [75])
    app = start_korvala()
    boxes = app.pyatspi.findAllDescendants(
        app.window, lambda node: node.getRoleName() in ("text", "combo box"))
    assert len(boxes) >= 20
    unnamed = []
    for box in boxes:
        parent = box.parent
        if parent is not None and parent.getRoleName() == "combo box":
            continue  # the text part of an editable combo box, named with the box
        labels = [name.strip() for name in app.labels_of(box)]
        if len(labels) != 1 or not labels[0].endswith(":"):
            unnamed.append((box.getRoleName(), box.name, labels))
    assert unnamed == []
    # A text box reads its label as its own name.
    artist = app.find("text", "Artist:  ")
    assert app.labels_of(artist) == ["Artist:  "]
