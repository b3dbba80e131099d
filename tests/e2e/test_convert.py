"""The "Wav to Mp3" page of the real program."""

import pytest


@pytest.mark.skip(reason="the conversion job is not in this build yet: WAV files listed with "
                         "ADD, converted with Convert, the MP3 files decoded and their tags read")
def test_listed_wav_files_become_mp3_files():
    pass
