/*
 * Turns the options for the output format, the Opus bitrate and the cover into values. The two
 * parsers give nothing for a bad value and leave it to the caller to end the command, while
 * RipCover answers a bad picture with empty bytes and a warning.
 */
#include "cli/format_options.h"

#include "cli/cli_text.h"
#include "cli/command_line.h"
#include "drives/drives.h"
#include "jobs/opus_writer.h"
#include "tags/cover_art.h"

#include <QFileInfo>

namespace korvala::cli {

// Names must match exactly, so MP3 in capitals is refused.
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

// Only a value from the option is held against the range; the stored one is returned as it is.
std::optional<int> OpusBitrateOption(const ParsedCommand& command, int stored, std::string& error) {
    const auto value = command.Value("opus-bitrate");
    if (!value)
        return stored;
    const auto parsed = ParseInteger(*value, kOpusMinBitrate, kOpusMaxBitrate);
    if (!parsed)
        error = Say(Cli::tr("--opus-bitrate takes kbit/s from %1 to %2, not '%3'")
                        .arg(kOpusMinBitrate)
                        .arg(kOpusMaxBitrate)
                        .arg(Arg(*value)));
    return parsed;
}

// The --cover file comes first, then a picture beside a virtual drive's file, then the fetched
// one. A chosen file that cannot be loaded does not fall back to the fetched picture.
QByteArray RipCover(const ParsedCommand& command, int drive, const QByteArray& fetched,
                    QString& warning) {
    QString path;
    if (const auto value = command.Value("cover")) {
        path = QString::fromStdString(*value);
    } else {
        const std::vector<drives::DriveInfo> list = drives::ListDrives();
        if (drive >= 0 && static_cast<std::size_t>(drive) < list.size() &&
            list[static_cast<std::size_t>(drive)].kind == drives::DriveKind::Virtual)
            path = FindCoverBeside(
                QFileInfo(QString::fromStdString(list[static_cast<std::size_t>(drive)].path))
                    .absolutePath());
    }
    QString reason;
    if (!path.isEmpty()) {
        if (const auto picture = LoadCoverPicture(path, reason))
            return picture->bytes;
        warning = Cli::tr("the cover picture %1 is left out: %2").arg(path, reason);
        return {};
    }
    // Having no fetched picture is no problem, so empty bytes are returned without a warning.
    if (fetched.isEmpty() || CheckCoverPicture(fetched, reason))
        return fetched;
    warning = Cli::tr("the fetched cover picture is left out: %1").arg(reason);
    return {};
}

} // namespace korvala::cli
