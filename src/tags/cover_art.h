#pragma once

// Front cover pictures: checked before they are embedded (JPEG or PNG whose structure is whole,
// at most 16 MiB), and the forms each format embeds them in.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace korvala {

inline constexpr qsizetype kMaxCoverBytes = 16 * 1024 * 1024;

struct CoverPicture {
    QByteArray bytes;
    QString mimeType; // "image/jpeg" or "image/png"
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0; // bits a pixel
    // "cover.jpg" or "cover.png": the copy saved beside the files.
    QString FileName() const;
};

// The picture in `bytes` when it is a JPEG (SOI, a frame header, a scan, EOI) or a PNG (the
// signature, IHDR first, every chunk's CRC right, IEND last) of at most kMaxCoverBytes. Nothing,
// with `reason` for the user, otherwise.
std::optional<CoverPicture> CheckCoverPicture(const QByteArray& bytes, QString& reason);

// Reads and checks the picture file at `path` (a regular file only).
std::optional<CoverPicture> LoadCoverPicture(const QString& path, QString& reason);

// The names a cover is looked for under beside a disc image, in order.
QStringList CoverFileNames();
// The first of CoverFileNames() in `folder` that is a regular file; empty when none.
QString FindCoverBeside(const QString& folder);

// Saves the picture as FileName() in `folder` unless a file of that name is there already (the
// user's own is never replaced). False, with `error`, when it cannot be written.
bool SaveCoverBeside(const QString& folder, const CoverPicture& picture, QString& error);

// An ID3v2.3 APIC frame: the front cover, no description.
QByteArray Id3ApicFrame(const CoverPicture& picture);
// `tag` (an ID3v2.3 tag) with `frame` as its first frame and its size grown to match; `tag` as
// it was when it is not one.
QByteArray WithId3Frame(const QByteArray& tag, const QByteArray& frame);

} // namespace korvala
