/*
 * Encodes ID3v1.1 fields and ID3v2.3 frames and appends them to a file or to a buffer in memory.
 * Each v2 frame body comes from one builder, used both by the function that reports the frame's
 * size and by the method that writes it, so the two agree. The caller adds up the sizes, writes
 * the v2 header with the sum and then writes the same frames. An empty body stands for "no frame"
 * throughout: it counts as 0 and writes nothing. A v1 tag depends on its fields being written in
 * enum order.
 */
#include "tags/id3_tag.h"

#include "tags/id3_genres.h"

#include <QFile>
#include <QUrl>
#include <array>

namespace korvala {

namespace {

// Indexed by TID3v1Field, so the order must match the enum. The widths add up to 124; "TAG" and
// the zero byte after the comment bring the tag to 128.
constexpr std::array<int, 7> kV1Widths = {30, 30, 30, 4, 28, 1, 1};
// Four bytes of frame name, four of size and two of flags.
constexpr int kV2FrameHeaderSize = 10;

bool FitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// UTF-16 little-endian with its byte order mark, no terminator.
QByteArray Utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * text.size());
    // Works on UTF-16 units, low byte first, so surrogate pairs pass through as they are. U+0416
    // becomes 16 04.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A URL frame is ISO-8859-1 by the tag format; a URL with characters beyond it is written in
// its ASCII-encoded form (punycode host, percent-encoded path) so the link still works.
QByteArray UrlBytes(const QString& url) {
    if (FitsLatin1(url))
        return url.toLatin1();
    const QByteArray encoded = QUrl(url, QUrl::TolerantMode).toEncoded();
    // QUrl gives an empty result for a URL it cannot parse; the text is then kept with '?' for
    // what Latin-1 lacks.
    return encoded.isEmpty() ? ToLatin1Lossy(url) : encoded;
}

QByteArray V2FrameBody(std::string_view frameId, const QString& text) {
    // The length test matters to V2FrameHeader, which copies four bytes from the name whatever its
    // length. With an empty body returned, that code is not reached.
    if (text.isEmpty() || frameId.size() != 4)
        return {};
    QByteArray body;
    if (frameId == "WXXX") {
        body.append('\0'); // encoding: ISO-8859-1
        body.append('\0'); // empty description
        body.append(UrlBytes(text));
        return body;
    }
    const bool latin1 = FitsLatin1(text);
    // The encoding byte: 0 for ISO-8859-1, 1 for UTF-16 with a byte order mark.
    body.append(latin1 ? '\0' : '\1');
    if (frameId == "COMM") {
        body.append(QByteArray(3, '\0')); // no language code
        // The empty description uses the frame's encoding too: a single zero, or a byte order mark
        // and a two-byte zero. A comment "Hi" takes 1 + 3 + 1 + 2 = 7 bytes, or 17 with the frame
        // header.
        if (latin1)
            body.append('\0'); // empty description
        else
            body.append(QByteArray("\xFF\xFE\0\0", 4));
    }
    body.append(latin1 ? text.toLatin1() : Utf16WithBom(text));
    return body;
}

// Both texts in one encoding, as the frame has one encoding byte for the two.
QByteArray V2UserTextBody(const QString& description, const QString& value) {
    // Only the value decides whether there is a frame; an empty description is still written with
    // its terminator.
    if (value.isEmpty())
        return {};
    const bool latin1 = FitsLatin1(description) && FitsLatin1(value);
    QByteArray body(1, latin1 ? '\0' : '\1');
    if (latin1)
        body.append(description.toLatin1()).append('\0').append(value.toLatin1());
    else
        body.append(Utf16WithBom(description))
            .append(QByteArray(2, '\0'))
            .append(Utf16WithBom(value));
    return body;
}

constexpr qsizetype kUniqueIdMax = 64;

QByteArray V2UniqueIdBody(const QString& owner, const QByteArray& identifier) {
    // An identifier that is too long is dropped rather than cut, since a shortened one would no
    // longer be the same identifier.
    if (identifier.isEmpty() || identifier.size() > kUniqueIdMax)
        return {};
    return ToLatin1Lossy(owner) + QByteArray(1, '\0') + identifier;
}

// `frameId` must have at least four characters. The size uses all eight bits of each byte, unlike
// the tag size in WriteV2Header.
QByteArray V2FrameHeader(std::string_view frameId, std::uint32_t bodySize) {
    QByteArray header(frameId.data(), 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        header.append(static_cast<char>((bodySize >> shift) & 0xFF));
    header.append(QByteArray(2, '\0')); // flags
    return header;
}

} // namespace

QByteArray ToLatin1Lossy(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        // A surrogate pair is one character, so its second half is skipped below. A lone surrogate
        // gets a '?' of its own.
        bytes.append('?');
        // One '?' per character, not per UTF-16 unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

QString V2GenreText(int genreNumber) {
    // The empty text carries through: V2GenreFrameSize returns 0 and WriteV2Genre writes nothing.
    if (genreNumber < 0 || genreNumber >= kGenreCount)
        return {};
    return QStringLiteral("(%1)").arg(genreNumber) + QLatin1String(ID3GenreNames[genreNumber]);
}

std::uint32_t V2FrameSize(std::string_view frameId, const QString& text) {
    const QByteArray body = V2FrameBody(frameId, text);
    // Must count just what WriteV2Frame emits, header included, or the tag size will not match the
    // frames.
    return body.isEmpty() ? 0 : kV2FrameHeaderSize + static_cast<std::uint32_t>(body.size());
}

std::uint32_t V2GenreFrameSize(int genreNumber) {
    return V2FrameSize("TCON", V2GenreText(genreNumber));
}

std::uint32_t V2UserTextFrameSize(const QString& description, const QString& value) {
    const QByteArray body = V2UserTextBody(description, value);
    return body.isEmpty() ? 0 : kV2FrameHeaderSize + static_cast<std::uint32_t>(body.size());
}

std::uint32_t V2UniqueIdFrameSize(const QString& owner, const QByteArray& identifier) {
    const QByteArray body = V2UniqueIdBody(owner, identifier);
    return body.isEmpty() ? 0 : kV2FrameHeaderSize + static_cast<std::uint32_t>(body.size());
}

TID3Tag::TID3Tag(const QString& fileName) : fileName_(fileName) {
    // Append mode keeps what the file already holds and puts each write at its end.
    out_.open(QFile::encodeName(fileName).constData(), std::ios::binary | std::ios::app);
}

TID3Tag::TID3Tag() : inMemory_(true) {}

void TID3Tag::Write(const QByteArray& bytes) {
    if (inMemory_)
        memory_.append(bytes);
    else if (out_.is_open() && !bytes.isEmpty())
        out_.write(bytes.constData(), bytes.size());
}

void TID3Tag::WriteFitted(const QByteArray& bytes, int width) {
    // Cuts first and then pads, so the field comes out exactly `width` bytes: a year of "1999-05"
    // is stored as "1999", and "99" gets two zeros.
    QByteArray field = bytes.left(width);
    field.append(QByteArray(width - field.size(), '\0'));
    Write(field);
}

bool TID3Tag::Close() {
    if (inMemory_)
        return true;
    if (!out_.is_open())
        return false;
    out_.close();
    // Stream errors stay set, so this one test covers failed earlier writes as well as a failed
    // flush on closing.
    return !out_.fail();
}

void TID3Tag::WriteV1Header() {
    Write(QByteArrayLiteral("TAG"));
}

void TID3Tag::WriteV1Field(TID3v1Field field, const QString& text) {
    // Keeps a value outside the enum from indexing past kV1Widths.
    if (field < v1Title || field > v1Genre)
        return;
    WriteFitted(ToLatin1Lossy(text), kV1Widths[field]);
    // This zero lands at offset 125 of the tag. A zero there followed by a nonzero byte is how
    // ID3v1.1 readers recognise a track number.
    if (field == v1Comment)
        Write(QByteArray(1, '\0'));
}

void TID3Tag::WriteV1Field(TID3v1Field field, std::uint8_t value) {
    if (field < v1Title || field > v1Genre)
        return;
    // The number is stored as a raw byte, not as digits: track 7 is the byte 07.
    WriteFitted(QByteArray(1, static_cast<char>(value)), kV1Widths[field]);
    if (field == v1Comment)
        Write(QByteArray(1, '\0'));
}

void TID3Tag::WriteV2Header(std::uint32_t tagSize) {
    // The length is given because the literal contains zero bytes: version 3, revision 0 and no
    // flags.
    QByteArray header("ID3\x03\x00\x00", 6);
    // Seven bits go into each byte with the top bit clear, so that the size cannot look like an
    // MPEG sync. Sizes must be below 2^28; 257 becomes 00 00 02 01.
    for (int shift = 21; shift >= 0; shift -= 7)
        header.append(static_cast<char>((tagSize >> shift) & 0x7F));
    Write(header);
}

void TID3Tag::WriteV2Frame(std::string_view frameId, const QString& text) {
    const QByteArray body = V2FrameBody(frameId, text);
    if (body.isEmpty())
        return;
    Write(V2FrameHeader(frameId, static_cast<std::uint32_t>(body.size())) + body);
}

void TID3Tag::WriteV2Genre(int genreNumber) {
    WriteV2Frame("TCON", V2GenreText(genreNumber));
}

void TID3Tag::WriteV2UserText(const QString& description, const QString& value) {
    const QByteArray body = V2UserTextBody(description, value);
    if (!body.isEmpty())
        Write(V2FrameHeader("TXXX", static_cast<std::uint32_t>(body.size())) + body);
}

void TID3Tag::WriteV2UniqueId(const QString& owner, const QByteArray& identifier) {
    const QByteArray body = V2UniqueIdBody(owner, identifier);
    if (!body.isEmpty())
        Write(V2FrameHeader("UFID", static_cast<std::uint32_t>(body.size())) + body);
}

} // namespace korvala
