"""The "Extract Tracks" page of the real program: the drive box, the track list, Eject/Push and
Refresh, on a generated disc in a virtual drive."""

import pytest

DEMO_FRAMES = [300, 375, 225, 300]  # 4, 5, 3 and 4 seconds


@pytest.fixture
def korvala(profile, start_korvala):
    """The program showing a four-track disc in the first virtual drive."""
    image = profile.add_disc("demo", DEMO_FRAMES, "--style", "tones")
    app = start_korvala()
    app.use_drive(image)
    app.image = image
    return app


def test_drive_box_shows_the_disc_and_is_named_by_its_label(korvala):
    box = korvala.device_box()
    assert box.name == "(demo: Virtual CD)"
    assert [name.strip() for name in korvala.labels_of(box)] == ["Available Devices List:"]
    assert korvala.wait_for_tracks(4) == ["Track1", "Track2", "Track3", "Track4"]


def test_eject_empties_the_list_and_push_brings_the_disc_back(korvala):
    korvala.wait_for_tracks(4)
    korvala.click("Eject/Push")
    korvala.wait_for_tracks(0)
    korvala.click("Eject/Push")
    korvala.wait_for_tracks(4)


def test_refresh_reads_the_disc_again(korvala, profile):
    korvala.wait_for_tracks(4)
    # Another disc in the same drive, without a media notice: only Refresh shows it.
    profile.make_disc("demo", [150, 150])
    korvala.click("Refresh")
    korvala.wait_for_tracks(2)
