#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace korvala {

// ID3v1.1 field kinds, in the order a tag's fields are written after "TAG".
enum TID3v1Field : int {
    v1Title = 0,   // 30 bytes
    v1Artist = 1,  // 30 bytes
    v1Album = 2,   // 30 bytes
    v1Year = 3,    // 4 bytes
    v1Comment = 4, // 28 bytes, then the zero byte that marks ID3v1.1
    v1Track = 5,   // 1 byte
    v1Genre = 6,   // 1 byte, 255 for none
};

// Appends ID3 tag bytes to one file: the ID3v2.3 tag when the file is still empty, the 128-byte
// ID3v1.1 tag after the audio. It never reads, seeks or rewrites. A file that cannot be opened
// turns every write into a no-op; nothing is reported beyond Close().
class TID3Tag {
public:
    explicit TID3Tag(const QString& fileName);
    // A tag kept in memory (Bytes()), for a writer that appends it to a file it holds open.
    TID3Tag();
    ~TID3Tag() = default;
    TID3Tag(const TID3Tag&) = delete;
    TID3Tag& operator=(const TID3Tag&) = delete;

    void WriteV1Header();
    // Texts are stored as ISO-8859-1 ('?' for a character it lacks), cut or zero-filled to the
    // field's width; a value is written as a one-byte text.
    void WriteV1Field(TID3v1Field field, const QString& text);
    void WriteV1Field(TID3v1Field field, std::uint8_t value);

    // `tagSize` counts every byte after the 10-byte header.
    void WriteV2Header(std::uint32_t tagSize);
    // A text frame, "COMM" or "WXXX"; an empty text writes nothing.
    void WriteV2Frame(std::string_view frameId, const QString& text);
    // "TCON" with "(number)Name"; a number outside 0..125 writes nothing.
    void WriteV2Genre(int genreNumber);
    // "TXXX": a user text under `description`; an empty value writes nothing.
    void WriteV2UserText(const QString& description, const QString& value);
    // "UFID": `identifier` (at most 64 bytes) as `owner` names it; an empty one writes nothing.
    void WriteV2UniqueId(const QString& owner, const QByteArray& identifier);

    // Closes the file early (the destructor does it otherwise); true when the file was open and
    // every byte written reached it. Later writes are dropped.
    bool Close();
    const QString& FileName() const { return fileName_; }
    const QByteArray& Bytes() const { return memory_; }

private:
    void Write(const QByteArray& bytes);
    void WriteFitted(const QByteArray& bytes, int width);

    QString fileName_;
    std::ofstream out_;
    bool inMemory_ = false;
    QByteArray memory_;
};

// Bytes `TID3Tag::WriteV2Frame` writes for this frame (0 for an empty text), and for the genre
// frame of `TID3Tag::WriteV2Genre`; a tag's size is the sum over its frames.
std::uint32_t V2FrameSize(std::string_view frameId, const QString& text);
std::uint32_t V2GenreFrameSize(int genreNumber);
std::uint32_t V2UserTextFrameSize(const QString& description, const QString& value);
std::uint32_t V2UniqueIdFrameSize(const QString& owner, const QByteArray& identifier);

// "(17)Rock" for 17; empty for a number outside the table.
QString V2GenreText(int genreNumber);

// ISO-8859-1 bytes of `text`, one '?' for each character outside it.
QByteArray ToLatin1Lossy(const QString& text);

} // namespace korvala
