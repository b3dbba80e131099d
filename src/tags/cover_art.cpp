/*
 * Vets a picture's bytes as a structurally whole JPEG or PNG, reads its size and colour depth from
 * the headers, and packs it for an ID3v2.3 tag or a file beside the music. Loading from a path
 * ends in the same check as bytes already in memory, so both routes give a picture with its MIME
 * type set. That type later decides the saved file's name and is written into the APIC frame. No
 * pixel data is decoded: the checks follow lengths, markers and checksums. The functions keep no
 * state between calls and report failures through their last parameter.
 */
#include "tags/cover_art.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>

namespace korvala {

namespace {

// The caller makes sure that four bytes exist at `at`. Reading through uint8_t keeps bytes above
// 0x7f from being sign-extended.
uint32_t Be32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t Be16(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The CRC-32 PNG chunks carry (reflected 0xedb88320, as zlib's).
uint32_t Crc32(const char* data, qsizetype size) {
    // Built once, on the first call; entry i is the CRC register after the eight bits of byte i
    // are shifted out.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// Walks chunk by chunk from the signature to IEND. `picture` may be partly filled when this
// returns false.
bool CheckPng(const QByteArray& bytes, CoverPicture& picture) {
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(kSignature))
        return false;
    qsizetype at = 8;
    bool first = true;
    // A chunk with no data takes 12 bytes (length, type, CRC), so the fixed fields can be read
    // inside the loop.
    while (at + 12 <= bytes.size()) {
        const uint32_t length = Be32(bytes, at);
        // Compared with what remains rather than added to `at`, so a huge length cannot wrap. In a
        // 45-byte file at 8, 25 bytes remain and an IHDR of 13 passes.
        if (length > static_cast<uint64_t>(bytes.size() - at - 12))
            return false;
        const QByteArray type = bytes.mid(at + 4, 4);
        const qsizetype dataAt = at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at `at` +
        // 4.
        if (Crc32(bytes.constData() + at + 4, 4 + length) != Be32(bytes, dataAt + length))
            return false;
        if (first) {
            if (type != "IHDR" || length != 13)
                return false;
            picture.width = Be32(bytes, dataAt);
            picture.height = Be32(bytes, dataAt + 4);
            const auto bitDepth = static_cast<uint8_t>(bytes[dataAt + 8]);
            const auto colour = static_cast<uint8_t>(bytes[dataAt + 9]);
            // Truecolour has 3 samples, grey with alpha 2, truecolour with alpha 4; grey and
            // palette images have 1. Colour type 6 at 8 bits gives a depth of 32.
            const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            picture.depth = bitDepth * static_cast<uint32_t>(channels);
            if (picture.width == 0 || picture.height == 0)
                return false;
            first = false;
        }
        at = dataAt + length + 4;
        // Bytes after IEND make the picture invalid, unlike the padding CheckJpeg allows.
        if (type == "IEND")
            return at == bytes.size();
    }
    return false;
}

// Steps over the marker segments up to the start of scan, then looks for EOI from the back of the
// data.
bool CheckJpeg(const QByteArray& bytes, CoverPicture& picture) {
    if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != 0xff ||
        static_cast<uint8_t>(bytes[1]) != 0xd8)
        return false;
    qsizetype at = 2;
    bool frame = false;
    for (;;) {
        if (at + 4 > bytes.size() || static_cast<uint8_t>(bytes[at]) != 0xff)
            return false;
        const auto marker = static_cast<uint8_t>(bytes[at + 1]);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the marker, so the next marker is at `at` +
        // 2 + length.
        const uint16_t length = Be16(bytes, at + 2);
        if (length < 2 || at + 2 + length > bytes.size())
            return false;
        // SOF0-SOF15 but DHT, JPG and DAC: the frame header with the picture's size.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            // Eight bytes reach through the component count at `at` + 9, the last one read below.
            if (length < 8)
                return false;
            // Sample precision times components: 8 bits and 3 components give 24.
            picture.depth = static_cast<uint8_t>(bytes[at + 4]) *
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 9]));
            picture.height = Be16(bytes, at + 5);
            picture.width = Be16(bytes, at + 7);
            // A zero height passes, since JPEG lets a later DNL segment supply it.
            frame = picture.width > 0;
        }
        at += 2 + length;
        if (marker == 0xda) // start of scan: the entropy-coded data runs to EOI
            break;
    }
    if (!frame)
        return false;
    // EOI ends the picture; a few bytes of padding after it are tolerated.
    const qsizetype end = bytes.lastIndexOf(QByteArray("\xff\xd9", 2));
    // An EOI before the scan, as in an embedded thumbnail, does not count; a missing one gives -1
    // and fails the same comparison.
    return end >= at && bytes.size() - end - 2 <= 16;
}

} // namespace

QString CoverPicture::FileName() const {
    return mimeType == QLatin1String("image/png") ? QStringLiteral("cover.png")
                                                  : QStringLiteral("cover.jpg");
}

std::optional<CoverPicture> CheckCoverPicture(const QByteArray& bytes, QString& reason) {
    if (bytes.size() > kMaxCoverBytes) {
        reason = QCoreApplication::translate("CoverArt", "the picture is larger than 16 MiB");
        return std::nullopt;
    }
    CoverPicture picture;
    picture.bytes = bytes;
    if (CheckJpeg(bytes, picture)) {
        picture.mimeType = QStringLiteral("image/jpeg");
        return picture;
    }
    // Starts afresh, because a failed CheckJpeg may have left a size and depth behind.
    picture = CoverPicture{bytes, {}, 0, 0, 0};
    if (CheckPng(bytes, picture)) {
        picture.mimeType = QStringLiteral("image/png");
        return picture;
    }
    reason =
        QCoreApplication::translate("CoverArt", "the picture is not a whole JPEG or PNG image");
    return std::nullopt;
}

std::optional<CoverPicture> LoadCoverPicture(const QString& path, QString& reason) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = info.exists()
                     ? QCoreApplication::translate("CoverArt", "it is not a regular file")
                     : QCoreApplication::translate("CoverArt", "No such file or directory");
        return std::nullopt;
    }
    // Refuses an oversized file before any of it is read into memory.
    if (info.size() > kMaxCoverBytes) {
        reason = QCoreApplication::translate("CoverArt", "the picture is larger than 16 MiB");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    // Read one byte past the bound: a file that grew since is still refused.
    return CheckCoverPicture(file.read(kMaxCoverBytes + 1), reason);
}

QStringList CoverFileNames() {
    return {QStringLiteral("cover.jpg"), QStringLiteral("cover.png"), QStringLiteral("folder.jpg"),
            QStringLiteral("front.jpg")};
}

QString FindCoverBeside(const QString& folder) {
    for (const QString& name : CoverFileNames()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool SaveCoverBeside(const QString& folder, const CoverPicture& picture, QString& error) {
    const QString path = QDir(folder).filePath(picture.FileName());
    // exists() follows links and is false for a dangling one, so the link itself is tested too. An
    // existing name counts as success and leaves `error` untouched.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves no
    // partial cover.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size() ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QByteArray Id3ApicFrame(const CoverPicture& picture) {
    QByteArray body;
    body.append('\0'); // ISO-8859-1
    body.append(picture.mimeType.toLatin1());
    body.append('\0');
    body.append('\x03'); // front cover
    body.append('\0');   // no description
    body.append(picture.bytes);
    QByteArray frame("APIC");
    // ID3v2.3 frame sizes are plain big-endian and leave out the 10-byte frame header. A 1000-byte
    // JPEG gives a body of 1014, stored as 00 00 03 f6.
    const auto size = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(static_cast<char>((size >> shift) & 0xff));
    frame.append(2, '\0'); // flags
    return frame + body;
}

QByteArray WithId3Frame(const QByteArray& tag, const QByteArray& frame) {
    if (tag.size() < 10 || !tag.startsWith("ID3") || tag[3] != 3)
        return tag;
    // Unlike a frame's size, the tag's size holds seven bits in each byte.
    uint32_t size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<uint8_t>(tag[i]) & 0x7f);
    size += static_cast<uint32_t>(frame.size());
    // Four bytes of seven bits hold at most 2^28 - 1; a larger sum leaves the tag as it was.
    if (size >= (1u << 28))
        return tag;
    QByteArray out = tag.left(10) + frame + tag.mid(10);
    // Stores the low seven bits last: 300 becomes 00 00 02 2c.
    for (int i = 9; i >= 6; --i, size >>= 7)
        out[i] = static_cast<char>(size & 0x7f);
    return out;
}

} // namespace korvala
