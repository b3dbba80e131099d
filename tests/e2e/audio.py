"""Independent readers of what the program writes and of the generated discs: the CDDB disc id of
a disc image's layout, a track's bytes in the image, and MP3 files decoded by mpg123."""

import array
import math
import pathlib
import subprocess
import sys
import wave

FRAME_BYTES = 2352
LEAD_IN = 150  # frames before the first track in minute/second/frame addresses


def disc_id(frames):
    """The CDDB disc id of a disc whose audio tracks are `frames` long, laid end to end from
    the start of the disc as korvala-make-disc lays them."""
    offsets = [LEAD_IN + sum(frames[:i]) for i in range(len(frames))]
    lead_out = LEAD_IN + sum(frames)
    digit_sum = sum(sum(int(d) for d in str(offset // 75)) for offset in offsets)
    length = lead_out // 75 - offsets[0] // 75
    return (digit_sum % 255) << 24 | length << 8 | len(frames), offsets, lead_out // 75


def track_bytes(cue, frames, index):
    """The audio bytes of track `index` in the image beside `cue`."""
    data = pathlib.Path(cue).with_suffix(".bin").read_bytes()
    start = sum(frames[:index]) * FRAME_BYTES
    return data[start:start + frames[index] * FRAME_BYTES]


def samples(pcm):
    values = array.array("h")
    values.frombytes(pcm)
    if sys.byteorder != "little":
        values.byteswap()
    return values


def decode_mp3(path, workdir):
    """Decodes an MP3 file with mpg123: (channels, sample rate, 16-bit samples)."""
    out = pathlib.Path(workdir) / (pathlib.Path(path).stem + ".decoded.wav")
    subprocess.run(["mpg123", "-q", "-w", str(out), str(path)], check=True,
                   capture_output=True)
    with wave.open(str(out), "rb") as decoded:
        assert decoded.getsampwidth() == 2
        return (decoded.getnchannels(), decoded.getframerate(),
                samples(decoded.readframes(decoded.getnframes())))


def snr_db(reference, decoded):
    """Signal-to-noise ratio of `decoded` against `reference`, over their common length."""
    n = min(len(reference), len(decoded))
    signal = sum(v * v for v in reference[:n])
    noise = sum((a - b) * (a - b) for a, b in zip(reference[:n], decoded[:n]))
    return math.inf if noise == 0 else 10 * math.log10(signal / noise)
