#pragma once

#include "settings/rip_settings.h"

namespace korvala {

class TLameEnc;

// Hands `settings` to the encoder's record: the one place settings reach the encoder. Only the
// chosen method's own values are set (the maximum bitrate and VBR quality for VBR, the average
// bitrate for ABR); a choice left open keeps what the record had.
void ConfigureEncoder(const EncoderSettings& settings, TLameEnc& encoder);

// A job's encoder: a fresh record (the input format kept), then `settings`, so nothing it was
// configured with earlier reaches the job's files; a choice left open is a fresh record's.
void ConfigureFreshEncoder(const EncoderSettings& settings, TLameEnc& encoder);

} // namespace korvala
