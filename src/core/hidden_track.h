#pragma once

// Hidden track one audio: a disc whose track 1 starts late may hold audio before it, which
// only a reader that starts at LBA 0 finds. Digital silence there is a plain gap.

namespace korvala {

class TCDRip;

// Whether frames [0, frames) of the disc in `drive` hold anything but digital silence. Reads
// until the first frame that does; a read that fails counts as silence.
bool GapHoldsAudio(TCDRip& reader, int drive, int frames);

} // namespace korvala
