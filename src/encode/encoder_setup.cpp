/*
 * Turns a settings record into calls on the encoder's setters, mapping enums and optional choices
 * to the list indexes and mode constants those take. One function writes over whatever the
 * encoder's record already holds; the other clears the record first and then goes the same way. No
 * stream is opened here, so the values take effect with the next InitStream.
 */
#include "encode/encoder_setup.h"

#include "encode/lame_enc.h"

#include <algorithm>
#include <iterator>

namespace korvala {

namespace {

// The setters take positions in the encoder's lists, which hold the enums' values in their
// order and kMp3Bitrates; -1 leaves a field as it is.
template <typename Enum> int Position(const std::optional<Enum>& value) {
    return value ? static_cast<int>(*value) : -1;
}

// Stereo leaves the switch by break, so a value outside the enum ends as stereo too.
int ModeOf(ChannelMode mode) {
    switch (mode) {
    case ChannelMode::JointStereo:
        return BE_MODE_JSTEREO;
    case ChannelMode::DualChannel:
        return BE_MODE_DUALCHANNEL;
    case ChannelMode::Mono:
        return BE_MODE_MONO;
    case ChannelMode::Stereo:
        break;
    }
    return BE_MODE_STEREO;
}

} // namespace

void ConfigureEncoder(const EncoderSettings& settings, TLameEnc& encoder) {
    encoder.SetSampleRate(Position(settings.sampleRate));
    encoder.SetMode(ModeOf(settings.channelMode));
    encoder.SetBitrate(BitratePosition(settings.bitrate));
    encoder.SetVbrMethod(static_cast<int>(settings.method));
    // Set on every call, so a record left in VBR goes back to constant bitrate under Cbr.
    encoder.SetVbrEnabled(settings.method != EncodeMethod::Cbr);
    if (settings.method == EncodeMethod::Abr) {
        // Clamped before the cast: -1 would otherwise become 4294967295.
        encoder.SetAbrBitrate(static_cast<uint32_t>(std::max(settings.abrBitrate, 0)));
    } else if (IsVbr(settings.method)) {
        encoder.SetMaxBitrate(BitratePosition(settings.maxBitrate));
        if (settings.vbrQuality)
            encoder.SetVbrQuality(*settings.vbrQuality);
    }
    encoder.SetPreset(Position(settings.preset));
    encoder.SetCopyright(settings.copyright);
    encoder.SetPrivate(settings.isPrivate);
    encoder.SetOriginal(settings.original);
    encoder.SetStrictIso(settings.strictIso);
}

void ConfigureFreshEncoder(const EncoderSettings& settings, TLameEnc& encoder) {
    encoder.ResetSettings();
    ConfigureEncoder(settings, encoder);
}

} // namespace korvala
