/*
 * Adds comments to the tag packet of an Ogg Opus file without changing the file's length. The path
 * version opens the file and passes its descriptor to the other, which steps over the first page,
 * gathers the tag packet from the pages after it, walks its comments to where the padding starts,
 * and edits a copy in memory. It then rebuilds the pages with new checksums and writes the span
 * that differs. The layout and the room are checked before that write, so a refused file is left
 * as it was.
 */
#include "jobs/ogg_opus_tags.h"

#include "files/positioned_io.h"
#include "files/unique_fd.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvala {

namespace {

using files::ReadAt;
using files::WriteAt;

constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kCrcAt = 22;
// A cover of 16 MiB spans some 260 pages; more is not a file of ours.
constexpr int kMaxTagPages = 300;

// Entry i is what eight shift steps make of byte i placed at the top of the register, so OggCrc
// takes a whole byte per lookup. For i = 1, the eighth step drops the bit and leaves 0x04c11db7.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}

uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}

void PutLe32(char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

struct Page {
    uint64_t offset = 0;
    QByteArray header; // with its segment table
    qsizetype body = 0;
};

// The page at `offset`: its header and the length of its body; `ends` is set when a packet
// ends on its last segment, `inside` when one ends before it.
bool ReadPage(int fd, uint64_t offset, Page& page, bool& ends, bool& inside) {
    QByteArray head(kPageHeader, '\0');
    if (!ReadAt(fd, head.data(), kPageHeader, offset) || !head.startsWith("OggS") || head[4] != 0)
        return false;
    const auto segments = static_cast<uint8_t>(head[26]);
    QByteArray table(segments, '\0');
    if (segments == 0 || !ReadAt(fd, table.data(), segments, offset + kPageHeader))
        return false;
    page.offset = offset;
    page.header = head + table;
    page.body = 0;
    inside = false;
    for (int i = 0; i < segments; ++i) {
        // A segment of 255 bytes means the packet goes on; a shorter one ends it. A table of 255,
        // 255, 90 makes a body of 600 bytes with `ends` set and `inside` clear; a packet of
        // exactly 510 bytes closes with a segment of 0.
        const auto lacing = static_cast<uint8_t>(table[i]);
        page.body += lacing;
        if (lacing < 255 && i + 1 < segments)
            inside = true;
    }
    ends = static_cast<uint8_t>(table[segments - 1]) < 255;
    return true;
}

} // namespace

uint32_t OggCrc(const uint8_t* data, std::size_t size) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

std::optional<uint32_t>
AppendOpusComments(const QString& path, const std::vector<QByteArray>& comments, QString& error) {
    const files::UniqueFd handle(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    if (!handle) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return AppendOpusComments(handle.get(), comments, error);
}

std::optional<uint32_t> AppendOpusComments(int fd, const std::vector<QByteArray>& comments,
                                           QString& error) {
    const auto notOurs = [&error] {
        error = QStringLiteral("the file was changed since it was written");
        return std::nullopt;
    };
    // The identification header is the first page alone; the comments start on the second.
    Page first;
    bool ends = false;
    bool inside = false;
    if (!ReadPage(fd, 0, first, ends, inside) || !ends || inside)
        return notOurs();
    std::vector<Page> pages;
    QByteArray packet;
    uint64_t at = static_cast<uint64_t>(first.header.size() + first.body);
    for (;;) {
        Page page;
        // The tag packet must have its pages to itself: one that ends inside a page would share it
        // with another packet. Bytes 14 to 17 are the stream's serial number, which must match the
        // first page's.
        if (static_cast<int>(pages.size()) >= kMaxTagPages ||
            !ReadPage(fd, at, page, ends, inside) || inside ||
            page.header.mid(14, 4) != first.header.mid(14, 4))
            return notOurs();
        QByteArray body(page.body, '\0');
        if (!ReadAt(fd, body.data(), static_cast<std::size_t>(body.size()),
                    at + static_cast<uint64_t>(page.header.size())))
            return notOurs();
        packet += body;
        at += static_cast<uint64_t>(page.header.size() + page.body);
        pages.push_back(page);
        if (ends)
            break;
    }
    // "OpusTags", the vendor, the count, the comments, then the padding.
    if (packet.size() < 16 || !packet.startsWith("OpusTags"))
        return notOurs();
    // The 16 bytes are the magic, the vendor's length and the count. With a vendor of 10 bytes the
    // count lies at 22 and the first comment at 26.
    const uint32_t vendor = Le32(packet.constData() + 8);
    if (vendor > static_cast<uint32_t>(packet.size()) - 16)
        return notOurs();
    const qsizetype countAt = 12 + static_cast<qsizetype>(vendor);
    const uint32_t count = Le32(packet.constData() + countAt);
    qsizetype end = countAt + 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (end + 4 > packet.size())
            return notOurs();
        // The four length bytes are known to be inside the packet here, so the subtraction below
        // cannot go negative.
        const uint32_t length = Le32(packet.constData() + end);
        if (length > static_cast<uint64_t>(packet.size() - end - 4))
            return notOurs();
        end += 4 + static_cast<qsizetype>(length);
    }
    QByteArray added;
    for (const QByteArray& comment : comments) {
        char length[4];
        PutLe32(length, static_cast<uint32_t>(comment.size()));
        added.append(length, 4);
        added.append(comment);
    }
    // Whatever follows the last comment counts as padding, but the part to be used must be all
    // zeros, so other data kept there is not overwritten.
    const qsizetype padding = packet.size() - end;
    if (added.size() > padding || packet.mid(end, added.size()).count('\0') != added.size()) {
        error = QStringLiteral("the tags leave no room for the values");
        return std::nullopt;
    }
    // The new bytes replace as many old ones, so the packet keeps its length and each page's
    // segment table stays true.
    QByteArray changed = packet;
    PutLe32(changed.data() + countAt, count + static_cast<uint32_t>(comments.size()));
    changed.replace(end, added.size(), added);

    // The pages again, each with its new CRC; only the bytes that differ are written.
    QByteArray before;
    QByteArray after;
    qsizetype taken = 0;
    for (Page& page : pages) {
        const QByteArray oldBody = packet.mid(taken, page.body);
        QByteArray newBody = changed.mid(taken, page.body);
        taken += page.body;
        before += page.header + oldBody;
        QByteArray header = page.header;
        // The checksum is computed with its own field set to zero.
        std::memset(header.data() + kCrcAt, 0, 4);
        QByteArray whole = header + newBody;
        const uint32_t crc = OggCrc(reinterpret_cast<const uint8_t*>(whole.constData()),
                                    static_cast<std::size_t>(whole.size()));
        PutLe32(header.data() + kCrcAt, crc);
        after += header + newBody;
    }
    // Both strings have the same length, so trimming the common start and end leaves one span.
    // With nothing changed, `from` meets `to`, and write and sync are skipped.
    qsizetype from = 0;
    while (from < before.size() && before[from] == after[from])
        ++from;
    qsizetype to = before.size();
    while (to > from && before[to - 1] == after[to - 1])
        --to;
    if (to > from && (!WriteAt(fd, after.constData() + from, static_cast<std::size_t>(to - from),
                               pages.front().offset + static_cast<uint64_t>(from)) ||
                      ::fdatasync(fd) != 0)) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    // A comment of 30 bytes takes 34 with its length, so 512 bytes of padding would leave 478.
    return static_cast<uint32_t>(padding - added.size());
}

} // namespace korvala
