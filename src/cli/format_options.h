#pragma once

// The output format options rip and convert share: --format and --opus-bitrate.

#include "jobs/job_interfaces.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace korvala::cli {

struct ParsedCommand;

// "mp3", "flac", "opus", and with `wavAllowed` "wav" or "wave"; nothing for any other text.
std::optional<OutputFormat> ParseOutputFormat(std::string_view text, bool wavAllowed);

// --opus-bitrate when given, else `stored`. Nothing, with `error`, for a value outside 64-256.
std::optional<int> OpusBitrateOption(const ParsedCommand& command, int stored, std::string& error);

// The front cover a rip embeds, as bytes: --cover FILE, else a cover file beside the disc image
// of `drive` when it is a virtual drive, else `fetched` (the metadata's). A picture that is
// refused is named in `warning` and the rip goes on without it (empty bytes).
QByteArray RipCover(const ParsedCommand& command, int drive, const QByteArray& fetched,
                    QString& warning);

} // namespace korvala::cli
