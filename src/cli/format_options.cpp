#include "cli/format_options.h"

#include "cli/command_line.h"
#include "jobs/opus_writer.h"

namespace korvala::cli {

std::optional<OutputFormat> ParseOutputFormat(std::string_view text, bool wavAllowed) {
    if (text == "mp3")
        return OutputFormat::Mp3;
    if (text == "flac")
        return OutputFormat::Flac;
    if (text == "opus")
        return OutputFormat::Opus;
    if (wavAllowed && (text == "wav" || text == "wave"))
        return OutputFormat::Wav;
    return std::nullopt;
}

OutputFormat StoredOutputFormat(int stored) {
    switch (stored) {
    case 1:
        return OutputFormat::Wav;
    case 2:
        return OutputFormat::Flac;
    case 3:
        return OutputFormat::Opus;
    default:
        return OutputFormat::Mp3;
    }
}

std::optional<int> OpusBitrateOption(const ParsedCommand& command, int stored, std::string& error) {
    const auto value = command.Value("opus-bitrate");
    if (!value)
        return stored;
    const auto parsed = ParseInteger(*value, kOpusMinBitrate, kOpusMaxBitrate);
    if (!parsed)
        error = "--opus-bitrate takes kbit/s from " + std::to_string(kOpusMinBitrate) + " to " +
                std::to_string(kOpusMaxBitrate) + ", not '" + *value + "'";
    return parsed;
}

} // namespace korvala::cli
