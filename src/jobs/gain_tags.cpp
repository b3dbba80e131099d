/*
 * Turns ReplayGain values into ID3v2 frames or Vorbis comments and patches FLAC and ID3v2 tags in
 * place. WriteFlacTrackGain runs while a FLAC file is still being written: it puts the track's
 * values into the last metadata block, takes the room from the padding before it, and returns a
 * slot with the position, the room left and the comments as written. WriteAlbumGain later uses a
 * slot to add the album's values, after checking that the padding is still as the slot describes
 * it. Opus files take a separate route through AppendOpusComments.
 */
#include "jobs/gain_tags.h"

#include "files/positioned_io.h"
#include "files/unique_fd.h"
#include "jobs/ogg_opus_tags.h"
#include "jobs/opus_writer.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvala {

namespace {

using files::ReadAt;
using files::WriteAt;

constexpr uint8_t kFlacPadding = 1;
constexpr uint8_t kFlacVorbisComment = 4;
constexpr uint8_t kFlacLastBlock = 0x80;

// The low seven bits of the first byte are the type and the top bit marks the last block. The
// length is big-endian and leaves out these four bytes: a last comment block of 370 bytes gets 84
// 00 01 72.
QByteArray FlacBlockHeader(uint8_t type, bool last, uint32_t length) {
    QByteArray header(4, '\0');
    header[0] = static_cast<char>(type | (last ? kFlacLastBlock : 0));
    header[1] = static_cast<char>((length >> 16) & 0xff);
    header[2] = static_cast<char>((length >> 8) & 0xff);
    header[3] = static_cast<char>(length & 0xff);
    return header;
}

uint32_t Be24(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}

void PutLe32(char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QByteArray Id3TxxxFrame(const QByteArray& description, const QByteArray& value) {
    // Counts the encoding byte, the description, its closing zero and the value, but not the
    // ten-byte frame header. ID3v2.3 stores it as four plain big-endian bytes: 300 becomes 00 00
    // 01 2C.
    const auto size = static_cast<uint32_t>(1 + description.size() + 1 + value.size());
    QByteArray frame("TXXX");
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(static_cast<char>((size >> shift) & 0xff));
    frame.append(2, '\0'); // flags
    frame.append('\0');    // ISO-8859-1
    frame.append(description);
    frame.append('\0');
    frame.append(value);
    return frame;
}

QByteArray Id3GainFrames(const char* scope, const GainValues& values) {
    const QByteArray prefix = QByteArray("REPLAYGAIN_") + scope;
    return Id3TxxxFrame(prefix + "_GAIN", values.GainText().toLatin1()) +
           Id3TxxxFrame(prefix + "_PEAK", values.PeakText().toLatin1());
}

std::vector<QByteArray> GainComments(const char* scope, const GainValues& values) {
    const QByteArray prefix = QByteArray("REPLAYGAIN_") + scope;
    return {prefix + "_GAIN=" + values.GainText().toLatin1(),
            prefix + "_PEAK=" + values.PeakText().toLatin1()};
}

QByteArray WithComments(const QByteArray& body, const std::vector<QByteArray>& comments) {
    if (body.size() < 8)
        return {};
    const uint32_t vendor = Le32(body.constData());
    // The subtraction cannot go below zero after the check above, whereas vendor + 8 could wrap
    // around for a huge length.
    if (vendor > static_cast<uint32_t>(body.size()) - 8)
        return {};
    QByteArray out = body;
    // The body is the vendor length, the vendor text, the count, then the comments up to its end.
    // With a 32-byte vendor the count sits at 36, and new comments can simply be appended.
    const auto countAt = static_cast<qsizetype>(4 + vendor);
    PutLe32(out.data() + countAt,
            Le32(body.constData() + countAt) + static_cast<uint32_t>(comments.size()));
    for (const QByteArray& comment : comments) {
        char length[4];
        PutLe32(length, static_cast<uint32_t>(comment.size()));
        out.append(length, 4);
        out.append(comment);
    }
    return out;
}

std::optional<AlbumGainSlot> WriteFlacTrackGain(int fd, const QString& finalPath,
                                                const std::optional<GainValues>& track) {
    // The blocks after "fLaC": find the padding directly before the last block, the comments.
    uint64_t at = 4;
    uint64_t paddingAt = 0;
    uint32_t padding = 0;
    bool previousPadding = false;
    for (int blocks = 0; blocks < 64; ++blocks) {
        uint8_t header[4];
        if (!ReadAt(fd, header, 4, at))
            return std::nullopt;
        const uint8_t type = header[0] & 0x7f;
        const uint32_t length = Be24(header + 1);
        const bool last = (header[0] & kFlacLastBlock) != 0;
        if (last) {
            if (type != kFlacVorbisComment || !previousPadding)
                return std::nullopt;
            QByteArray body(static_cast<qsizetype>(length), '\0');
            if (!ReadAt(fd, body.data(), length, at + 4))
                return std::nullopt;
            const QByteArray comments =
                track ? WithComments(body, GainComments("TRACK", *track)) : body;
            const auto grown = static_cast<uint32_t>(comments.size()) - length;
            // An empty result means that WithComments found the body malformed.
            if (comments.isEmpty() || grown > padding)
                return std::nullopt;
            // With 4696 bytes of padding and comments growing from 300 to 370, the room becomes
            // 4626. Then 4 + 4626 + 4 + 370 equals the old 4 + 4696 + 4 + 300, so the audio behind
            // the blocks stays where it is.
            const uint32_t room = padding - grown;
            QByteArray region = FlacBlockHeader(kFlacPadding, false, room);
            region.append(static_cast<qsizetype>(room), '\0');
            region +=
                FlacBlockHeader(kFlacVorbisComment, true, static_cast<uint32_t>(comments.size()));
            region += comments;
            if (!WriteAt(fd, region.constData(), static_cast<std::size_t>(region.size()),
                         paddingAt))
                return std::nullopt;
            return AlbumGainSlot{AlbumGainSlot::Kind::Flac, finalPath, paddingAt, room, comments};
        }
        previousPadding = type == kFlacPadding;
        if (previousPadding) {
            paddingAt = at;
            padding = length;
        }
        at += 4 + length;
    }
    return std::nullopt;
}

bool WriteAlbumGain(const AlbumGainSlot& slot, const GainValues& album, QString& error) {
    if (slot.kind == AlbumGainSlot::Kind::Opus)
        return AppendOpusComments(slot.path, OpusGainComments("ALBUM", album), error).has_value();
    const files::UniqueFd fd(::open(QFile::encodeName(slot.path).constData(), O_RDWR | O_CLOEXEC));
    if (!fd) {
        error = SystemError();
        return false;
    }
    QByteArray staged;
    uint64_t stagedAt = 0;
    QByteArray flip;
    uint64_t flipAt = slot.offset;
    if (slot.kind == AlbumGainSlot::Kind::Flac) {
        // The padding must still be the writer's, or the file was changed since.
        uint8_t header[4];
        if (slot.room > 0xffff || !ReadAt(fd.get(), header, 4, slot.offset) ||
            QByteArray(reinterpret_cast<const char*>(header), 4) !=
                FlacBlockHeader(kFlacPadding, false, slot.room)) {
            error = QStringLiteral("the file was changed since it was written");
            return false;
        }
        // Inside the padding: the new comments, then padding over the rest, the old comments
        // included. Emptying the first padding then makes them the file's comments at once.
        const QByteArray comments = WithComments(slot.comments, GainComments("ALBUM", album));
        // With a room of 4626 and 370 bytes of old comments, `end` is 5004 bytes past the slot's
        // offset. New comments of 440 bytes put the closing padding's header at 448 and give it
        // 5004 - 448 - 4 = 4552 bytes, which reaches exactly to the audio.
        const uint64_t end = slot.offset + 4 + slot.room + 4 + slot.comments.size();
        staged = FlacBlockHeader(kFlacVorbisComment, false, static_cast<uint32_t>(comments.size()));
        staged += comments;
        const uint64_t tailAt = slot.offset + 4 + static_cast<uint64_t>(staged.size());
        // The new block and the header after it must both fit inside the old padding; past it they
        // would overwrite the old comments, which readers still use until the flip.
        if (static_cast<uint64_t>(staged.size()) + 4 > slot.room) {
            error = QStringLiteral("the tags leave no room for the album's values");
            return false;
        }
        staged += FlacBlockHeader(kFlacPadding, true, static_cast<uint32_t>(end - tailAt - 4));
        stagedAt = slot.offset + 4;
        // The length's two low bytes (the room is under 64 KiB), at an even offset: they never
        // straddle two sectors.
        flip = QByteArray(2, '\0');
        // The length's high byte is already zero, so clearing these two makes the padding 0 bytes
        // long, and the next header a reader meets is that of the new comments.
        flipAt = slot.offset + 2;
    } else {
        // ID3v2 ends at the first zero byte where a frame would start: the frames are staged
        // without their first byte, which is written last.
        const QByteArray frames = Id3GainFrames("ALBUM", album);
        if (static_cast<uint32_t>(frames.size()) > slot.room) {
            error = QStringLiteral("the tags leave no room for the album's values");
            return false;
        }
        // Anything but zeros here means the padding has been used by something else.
        QByteArray current(frames.size(), '\0');
        if (!ReadAt(fd.get(), current.data(), static_cast<std::size_t>(current.size()),
                    slot.offset) ||
            current.count('\0') != current.size()) {
            error = QStringLiteral("the file was changed since it was written");
            return false;
        }
        staged = frames.mid(1);
        stagedAt = slot.offset + 1;
        flip = frames.left(1);
    }
    // The first fdatasync puts the staged bytes on disk before the flip is written; without it a
    // crash could leave the flip exposing data that never arrived. The second makes the flip
    // itself durable before success is reported.
    if (!WriteAt(fd.get(), staged.constData(), static_cast<std::size_t>(staged.size()), stagedAt) ||
        ::fdatasync(fd.get()) != 0 ||
        !WriteAt(fd.get(), flip.constData(), static_cast<std::size_t>(flip.size()), flipAt) ||
        ::fdatasync(fd.get()) != 0) {
        error = SystemError();
        return false;
    }
    return true;
}

} // namespace korvala
