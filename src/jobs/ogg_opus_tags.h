#pragma once

// Comments added to a finished Ogg Opus file in place: the OpusTags packet is written again at
// its own length, the new comments taking the room of the padding the writer left after the
// comments, and the CRC of every page it spans computed again. Only the bytes that change are
// written, in one write; with the text comments ahead of any picture they lie in the file's
// first block.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvala {

// The Ogg CRC-32 (polynomial 0x04c11db7, no reflection, initial 0) of `size` bytes.
uint32_t OggCrc(const uint8_t* data, std::size_t size);

// Appends `comments` ("NAME=value") to the OpusTags packet of the file at `path`. The room left
// after them, or nothing, with `error`, when the file is not an Ogg Opus stream laid out as the
// writer lays it out, the padding is too short, or the file cannot be written.
std::optional<uint32_t> AppendOpusComments(const QString& path,
                                           const std::vector<QByteArray>& comments, QString& error);
// The same, on a file its writer holds open for reading and writing.
std::optional<uint32_t> AppendOpusComments(int fd, const std::vector<QByteArray>& comments,
                                           QString& error);

} // namespace korvala
