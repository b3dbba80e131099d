/*
 * Builds the text of a CUE sheet and of a playlist from the same CueSheet and touches no file.
 * Titles, performers and comments go through CueText and codes through Plain, so none of them can
 * break a line or close a quoted field. FormatCueSheet walks the tracks in disc order and looks
 * one track back, since a gap lies in the file before. FormatPlaylist needs no such look back and
 * lists whole files. Both name files through EntryName, relative to the sheet's folder.
 */
#include "jobs/cue_sheet.h"

#include <QDir>
#include <QFileInfo>

namespace korvala {

namespace {

constexpr int kFramesPerSecond = 75;

// Whole seconds come first, then minutes are split off: 4580 frames are 61 seconds and 5 frames,
// so "01:01:05". Two digits are a minimum, so from 100 minutes on the first field grows to three.
QString Msf(int frames) {
    return QStringLiteral("%1:%2:%3")
        .arg(frames / kFramesPerSecond / 60, 2, 10, QLatin1Char('0'))
        .arg(frames / kFramesPerSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % kFramesPerSecond, 2, 10, QLatin1Char('0'));
}

// CueText has already turned inner double quotes into single ones, so the outer pair is the only
// one in the field.
QString Quoted(const QString& text) {
    return QLatin1Char('"') + CueText(text) + QLatin1Char('"');
}

// Only the MP3 extension has a type of its own here; a FLAC or Opus file is declared as WAVE too.
QString FileType(const QString& file) {
    return file.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ? QStringLiteral("MP3")
                                                                     : QStringLiteral("WAVE");
}

// An ISRC or catalog number is a fixed set of letters and digits; anything else is left out
// rather than written into the sheet's structure.
bool Plain(const QString& code) {
    for (const QChar c : code)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    // An empty code passes the loop untested, so it is refused here. Length is left to the
    // callers: 13 for a catalog number, 12 for an ISRC.
    return !code.isEmpty();
}

// A file as the sheet names it: relative to the sheet's folder, with '/' between folders.
QString EntryName(const CueSheet& sheet, const QString& file) {
    if (sheet.folder.isEmpty())
        return QFileInfo(file).fileName();
    return QDir(sheet.folder).relativeFilePath(QFileInfo(file).absoluteFilePath());
}

} // namespace

QString CueText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QString FormatCueSheet(const CueSheet& sheet) {
    QString text;
    const auto line = [&text](const QString& s) { text += s + QLatin1String("\r\n"); };
    if (!sheet.genre.isEmpty())
        line(QStringLiteral("REM GENRE ") + Quoted(sheet.genre));
    if (!sheet.date.isEmpty())
        line(QStringLiteral("REM DATE ") + CueText(sheet.date));
    line(QStringLiteral("REM DISCID %1").arg(sheet.discId, 8, 16, QLatin1Char('0')).toUpper());
    if (!sheet.comment.isEmpty())
        line(QStringLiteral("REM COMMENT ") + Quoted(sheet.comment));
    if (Plain(sheet.catalog) && sheet.catalog.size() == 13)
        line(QStringLiteral("CATALOG ") + sheet.catalog);
    if (!sheet.performer.isEmpty())
        line(QStringLiteral("PERFORMER ") + Quoted(sheet.performer));
    if (!sheet.title.isEmpty())
        line(QStringLiteral("TITLE ") + Quoted(sheet.title));
    for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& t = sheet.tracks[i];
        // A track's gap was read with the track before it, at the end of that file: the track
        // opens in that file with INDEX 00, and INDEX 01 starts its own.
        const CueTrack* before = i > 0 ? &sheet.tracks[i - 1] : nullptr;
        // The gap counts only when the previous entry is the disc's previous track, because a
        // skipped track leaves no file to hold it. It must also be shorter than that file, or
        // INDEX 00 would fall at or before its start.
        const bool gapBefore = before != nullptr && before->number == t.number - 1 &&
                               t.pregapFrames > 0 && t.pregapFrames < before->frames;
        const QString file = QStringLiteral("FILE ") + Quoted(EntryName(sheet, t.file)) +
                             QLatin1Char(' ') + FileType(t.file);
        const bool hiddenBefore =
            i == 0 && t.number == 1 && !sheet.hiddenFile.isEmpty() && sheet.hiddenFrames > 0;
        // With a gap before it the track opens in the FILE already current, so no FILE line is
        // written yet.
        if (hiddenBefore)
            line(QStringLiteral("FILE ") + Quoted(EntryName(sheet, sheet.hiddenFile)) +
                 QLatin1Char(' ') + FileType(sheet.hiddenFile));
        else if (!gapBefore)
            line(file);
        line(QStringLiteral("  TRACK %1 AUDIO").arg(t.number, 2, 10, QLatin1Char('0')));
        QStringList flags;
        if (t.copyPermitted)
            flags << QStringLiteral("DCP");
        if (t.fourChannel)
            flags << QStringLiteral("4CH");
        if (t.preEmphasis)
            flags << QStringLiteral("PRE");
        if (!flags.isEmpty())
            line(QStringLiteral("    FLAGS ") + flags.join(QLatin1Char(' ')));
        if (Plain(t.isrc) && t.isrc.size() == 12)
            line(QStringLiteral("    ISRC ") + t.isrc);
        if (!t.title.isEmpty())
            line(QStringLiteral("    TITLE ") + Quoted(t.title));
        if (!t.performer.isEmpty())
            line(QStringLiteral("    PERFORMER ") + Quoted(t.performer));
        // INDEX 00 belongs to the earlier file, so it must precede the track's own FILE line. A
        // 150-frame gap after a 15000-frame track starts at frame 14850, "03:18:00".
        if (gapBefore) {
            line(QStringLiteral("    INDEX 00 ") + Msf(before->frames - t.pregapFrames));
            line(file);
        } else if (hiddenBefore) {
            line(QStringLiteral("    INDEX 00 ") + Msf(0));
            line(file);
        }
        line(QStringLiteral("    INDEX 01 ") + Msf(0));
    }
    return text;
}

QString FormatPlaylist(const CueSheet& sheet) {
    QString text = QStringLiteral("#EXTM3U\n");
    // Lengths round to the nearest second: 112 frames give 1, 113 give 2. Title and file are
    // filled in by one call, so a "%3" inside the title is not taken for a placeholder.
    if (!sheet.hiddenFile.isEmpty())
        text += QStringLiteral("#EXTINF:%1,%2\n%3\n")
                    .arg((sheet.hiddenFrames + kFramesPerSecond / 2) / kFramesPerSecond)
                    .arg(CueText(sheet.hiddenTitle), EntryName(sheet, sheet.hiddenFile));
    for (const CueTrack& t : sheet.tracks) {
        const QString title = t.performer.isEmpty() ? t.title : t.performer + " - " + t.title;
        text += QStringLiteral("#EXTINF:%1,%2\n")
                    .arg((t.frames + kFramesPerSecond / 2) / kFramesPerSecond)
                    .arg(CueText(title));
        text += EntryName(sheet, t.file) + QLatin1Char('\n');
    }
    return text;
}

} // namespace korvala
