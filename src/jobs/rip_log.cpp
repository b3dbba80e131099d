/*
 * Turns the result of a rip into text: the full log, the short AccurateRip and test-and-copy
 * summaries, and the name of the log file. The counters over the tracks feed both the summaries
 * and the log's closing section, so the figures agree wherever they appear. FormatRipLog builds
 * the text, SignRipLog appends a checksum line over it, and CheckRipLog recomputes that checksum
 * from the bytes, so signing has to be the last change made to a log. OffsetFilledSamples stands
 * apart: it works out which samples of a track a read offset pushes off the disc.
 */
#include "jobs/rip_log.h"

#include "common/app_info.h"
#include "common/frame_time.h"
#include "jobs/output_file.h"
#include "jobs/pipeline.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <algorithm>

namespace korvala {

namespace {

using accuraterip::LookupStatus;
using accuraterip::Verdict;

// minutes:seconds:frames, as the track list shows lengths.
QString Msf(int frames) {
    return QString::fromStdString(FrameTime(frames));
}

// Zero-padded to eight digits and upper case, so 0x1a2b gives "00001A2B". Disc ids are lowered
// again by the callers.
QString Hex(uint32_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// Failed leaves the switch for the final return, which also answers for a value outside the
// enumerators.
QString OutcomeText(TrackOutcome outcome) {
    switch (outcome) {
    case TrackOutcome::Written:
        return QStringLiteral("written");
    case TrackOutcome::Skipped:
        return QStringLiteral("skipped, no file");
    case TrackOutcome::Stopped:
        return QStringLiteral("stopped, no file");
    case TrackOutcome::Failed:
        break;
    }
    return QStringLiteral("failed, no file");
}

// `source` (marked for lupdate in the "RipLog" context) as the reader reads it.
QString Say(SummaryFor reader, const char* source) {
    // The text still holds its %1 markers here. Callers fill them in afterwards, so a translation
    // may put the values in another order.
    return reader == SummaryFor::User ? QCoreApplication::translate("RipLog", source)
                                      : QString::fromLatin1(source);
}

// Zero takes the plural: "0 tracks", "1 track", "2 tracks".
QString Plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

// Counts data and hidden tracks too, unlike WrittenAudio.
int RipLog::Written() const {
    int n = 0;
    for (const RipLogTrack& t : tracks)
        n += t.outcome == TrackOutcome::Written ? 1 : 0;
    return n;
}

// The "of m" in the accurately ripped figures: data and hidden tracks are left out because they
// are not checked against the database.
int RipLog::WrittenAudio() const {
    int n = 0;
    for (const RipLogTrack& t : tracks)
        n += t.outcome == TrackOutcome::Written && !t.data && !t.hidden ? 1 : 0;
    return n;
}

// Counts tracks, not frames: one with both unconfirmed and unreadable frames adds one.
int RipLog::WithReadErrors() const {
    int n = 0;
    for (const RipLogTrack& t : tracks)
        n += t.outcome == TrackOutcome::Written &&
                     (t.unconfirmedFrames > 0 || t.unreadableFrames > 0)
                 ? 1
                 : 0;
    return n;
}

// Does not filter out data or hidden tracks itself, so "n of m" against WrittenAudio relies on
// those tracks not carrying a Match verdict.
int RipLog::Accurate() const {
    int n = 0;
    for (const RipLogTrack& t : tracks)
        n += t.outcome == TrackOutcome::Written && t.accurateRip.verdict == Verdict::Match ? 1 : 0;
    return n;
}

int RipLog::TestMismatches() const {
    int n = 0;
    for (const RipLogTrack& t : tracks)
        n += t.outcome == TrackOutcome::Written && t.TestMismatch() ? 1 : 0;
    return n;
}

// One line per written track, joined without a closing line break. Empty when test and copy was
// off or no track was written.
QString TestAndCopySummary(const RipLog& log, SummaryFor reader) {
    if (!log.testAndCopy)
        return {};
    QStringList lines;
    for (const RipLogTrack& t : log.tracks) {
        if (t.outcome != TrackOutcome::Written)
            continue;
        // Without a test checksum there is nothing to compare, so the line says so instead of
        // giving a verdict.
        if (!t.testCrc32) {
            lines << Say(reader, QT_TRANSLATE_NOOP("RipLog", "Track %1: copy CRC32 %2, not tested"))
                         .arg(t.number)
                         .arg(Hex(t.crc32));
            continue;
        }
        // The track number fills %1 first; the three strings then go in through a single arg call,
        // which fills %2 to %4 together and does not search the inserted text for markers.
        lines << Say(reader,
                     QT_TRANSLATE_NOOP("RipLog", "Track %1: test CRC32 %2, copy CRC32 %3, %4"))
                     .arg(t.number)
                     .arg(Hex(*t.testCrc32), Hex(t.crc32),
                          t.TestMismatch()
                              ? Say(reader,
                                    QT_TRANSLATE_NOOP("RipLog", "DIFFERENT: not a good copy"))
                              : Say(reader, QT_TRANSLATE_NOOP("RipLog", "the same")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Gives one line in every case. The counts appear only when the lookup found the disc; otherwise
// the line says why there are none.
QString AccurateRipSummary(const RipLog& log, SummaryFor reader) {
    if (!log.lookupEnabled)
        return Say(reader, QT_TRANSLATE_NOOP("RipLog", "AccurateRip: not asked (lookups are off)"));
    // Used for an unreachable database and an unreadable answer. The leading space is part of it,
    // so an empty detail leaves no gap at the end.
    const QString detail =
        log.lookup.detail.empty()
            ? QString()
            : QStringLiteral(" (%1)").arg(QString::fromStdString(log.lookup.detail));
    switch (log.lookup.status) {
    case LookupStatus::NotInDatabase:
        return Say(reader,
                   QT_TRANSLATE_NOOP("RipLog", "AccurateRip: the disc is not in the database"));
    case LookupStatus::Unreachable:
        return Say(reader,
                   QT_TRANSLATE_NOOP("RipLog", "AccurateRip: the database could not be reached")) +
               detail;
    case LookupStatus::BadReply:
        return Say(reader, QT_TRANSLATE_NOOP(
                               "RipLog", "AccurateRip: the database's answer could not be read")) +
               detail;
    case LookupStatus::Found:
        break;
    }
    // The loop skips the same tracks as WrittenAudio, so both extra counts are parts of the total
    // in the line. With ten audio tracks written, eight matching, one mismatched and one unknown,
    // the result is "8 of 10 tracks accurately ripped, 1 not matching the database, 1 not in the
    // database".
    int mismatched = 0;
    int unknown = 0;
    for (const RipLogTrack& t : log.tracks) {
        if (t.outcome != TrackOutcome::Written || t.data || t.hidden)
            continue;
        mismatched += t.accurateRip.verdict == Verdict::Mismatch ? 1 : 0;
        unknown += t.accurateRip.verdict == Verdict::NotInDatabase ? 1 : 0;
    }
    // Singular or plural follows the total, not the number of matches: "0 of 1 track", "1 of 2
    // tracks".
    QString line =
        (log.WrittenAudio() == 1
             ? Say(reader,
                   QT_TRANSLATE_NOOP("RipLog", "AccurateRip: %1 of %2 track accurately ripped"))
             : Say(reader,
                   QT_TRANSLATE_NOOP("RipLog", "AccurateRip: %1 of %2 tracks accurately ripped")))
            .arg(log.Accurate())
            .arg(log.WrittenAudio());
    if (mismatched > 0)
        line += Say(reader, QT_TRANSLATE_NOOP("RipLog", ", %1 not matching the database"))
                    .arg(mismatched);
    if (unknown > 0)
        line += Say(reader, QT_TRANSLATE_NOOP("RipLog", ", %1 not in the database")).arg(unknown);
    return line;
}

// The text is fixed English, apart from the values put into it. Each line ends in a line break,
// the last included, so SignRipLog has none to add.
QString FormatRipLog(const RipLog& log) {
    QString text;
    const auto line = [&text](const QString& s = {}) { text += s + QLatin1Char('\n'); };
    // Name and value go in through one arg call, so a "%1" inside an album title or file name
    // stays as it is.
    const auto field = [&line](const char* name, const QString& value) {
        line(QStringLiteral("%1: %2").arg(QLatin1String(name), value));
    };

    line(QStringLiteral("%1 %2 rip log").arg(QLatin1String(kAppTitle), QLatin1String(kAppVersion)));
    field("Extracted", log.when.toString(Qt::ISODate));
    line();
    field("Drive", log.drive);
    field("Read mode", log.secureReading
                           ? QStringLiteral("secure (each frame read until two reads agree)")
                           : QStringLiteral("single (each frame read once)"));
    // A plus sign is added only above zero, since a negative number brings its own: "+6 samples",
    // "0 samples", "-12 samples".
    field("Read offset correction",
          QStringLiteral("%1%2 samples").arg(log.readOffset > 0 ? "+" : "").arg(log.readOffset));
    field("AccurateRip lookup", log.lookupEnabled ? QStringLiteral("on") : QStringLiteral("off"));
    if (log.testAndCopy)
        field("Test and copy", QStringLiteral("on (a test pass checksums every track before "
                                              "the copy)"));
    if (!log.replayGain.isEmpty())
        field("ReplayGain", log.replayGain);
    line();

    line(QStringLiteral("Disc"));
    field("Artist", log.artist);
    field("Album", log.album);
    field("CDDB disc id", Hex(log.ids.cddb).toLower());
    field("AccurateRip ids", QStringLiteral("%1-%2-%3 (%4)")
                                 .arg(Hex(log.ids.id1).toLower(), Hex(log.ids.id2).toLower(),
                                      Hex(log.ids.cddb).toLower())
                                 .arg(Plural(log.ids.audioTracks, "audio track", "audio tracks")));
    if (!log.toc.Mcn().empty())
        field("Media catalog number", QString::fromStdString(log.toc.Mcn()));
    line();

    line(QStringLiteral("TOC"));
    line(QStringLiteral("Track | Start LBA | Start    | Length   | Frames | Type  | Pre-emphasis"));
    for (const Disc::Track& t : log.toc.Tracks()) {
        // The widths 5, 9 and 6 match the heading's columns, and "data " has a trailing space to
        // be as wide as "audio". Change the heading and these together.
        line(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7")
                 .arg(t.number, 5)
                 .arg(t.startLba, 9)
                 .arg(Msf(t.startLba), Msf(t.frames))
                 .arg(t.frames, 6)
                 .arg(t.data() ? QStringLiteral("data ") : QStringLiteral("audio"),
                      t.preEmphasis() ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    field("Lead-out",
          QStringLiteral("%1 (%2)").arg(log.toc.LeadOutLba()).arg(Msf(log.toc.LeadOutLba())));

    for (const RipLogTrack& t : log.tracks) {
        line();
        line(t.hidden ? QStringLiteral("Track %1 (hidden, before track 1)").arg(t.number)
                      : QStringLiteral("Track %1").arg(t.number));
        field("File", t.file);
        // A name clash takes precedence over an unusable title. The second test is for null, not
        // empty, so a requested name that is empty but set is still reported.
        if (t.sameNameAs > 0)
            field("Renamed", QStringLiteral("from \"%1\": the file of track %2 of this rip has "
                                            "that name")
                                 .arg(t.nameAsked)
                                 .arg(t.sameNameAs));
        else if (!t.nameAsked.isNull())
            field("Renamed",
                  QStringLiteral("from \"%1\": that title cannot name a file").arg(t.nameAsked));
        field("Result", OutcomeText(t.outcome));
        // A track without a file ends with its result; the lengths, checksums and read errors
        // below are listed for written tracks alone.
        if (t.outcome != TrackOutcome::Written)
            continue;
        field("Length", QStringLiteral("%1 (%2 frames)").arg(Msf(t.frames)).arg(t.frames));
        // A track number the TOC does not hold just goes without the pregap, ISRC and pre-emphasis
        // lines.
        if (const Disc::Track* disc = log.toc.FindTrack(t.number); disc != nullptr) {
            // A pregap is audio ahead of the track's start, so it falls at the end of the previous
            // track's file. The first track has no file before it, hence the other wording.
            if (disc->pregapFrames > 0)
                field("Pregap", QStringLiteral("%1 (%2 frames, %3)")
                                    .arg(Msf(disc->pregapFrames))
                                    .arg(disc->pregapFrames)
                                    .arg(disc->number == log.toc.FirstTrack()
                                             ? QStringLiteral("before the track's start")
                                             : QStringLiteral("at the end of the file before")));
            if (!disc->isrc.empty())
                field("ISRC", QString::fromStdString(disc->isrc));
            if (disc->preEmphasis() && !disc->data())
                field("Pre-emphasis",
                      log.deEmphasised
                          ? QStringLiteral("yes; taken out of the MP3 file (de-emphasis)")
                          : QStringLiteral("yes; the file keeps it (MP3 and FLAC files are tagged "
                                           "PRE_EMPHASIS=1)"));
        }
        field("CRC32", Hex(t.crc32));
        if (log.testAndCopy) {
            field("Test CRC32",
                  t.testCrc32 ? Hex(*t.testCrc32) : QStringLiteral("none (not tested)"));
            // Repeats the CRC32 above so that it stands directly under the test pass's value for
            // comparison.
            field("Copy CRC32", Hex(t.crc32));
            if (t.testCrc32)
                field("Test and copy", t.TestMismatch()
                                           ? QStringLiteral("FAILED: the two passes read "
                                                            "different audio")
                                           : QStringLiteral("the same audio in both passes"));
        }
        // The data test comes first, so a track marked both data and hidden is reported as data.
        // Neither kind gets v1 and v2 checksums, while ordinary audio tracks show them even with
        // lookups off.
        if (t.data) {
            field("AccurateRip", QStringLiteral("not checked (data track)"));
        } else if (t.hidden) {
            field("AccurateRip", QStringLiteral("not checked (the database holds no hidden "
                                                "track)"));
        } else {
            field("AccurateRip v1", Hex(t.v1));
            field("AccurateRip v2", Hex(t.v2));
            field("AccurateRip",
                  log.lookupEnabled
                      ? QString::fromStdString(accuraterip::Describe(t.accurateRip, log.lookup))
                      : QStringLiteral("not asked"));
            if (const std::string pressings = accuraterip::DescribePressings(t.accurateRip);
                !pressings.empty())
                field("AccurateRip pressings", QString::fromStdString(pressings));
        }
        // Both counts are written even at zero, so a clean track says so; the positions follow
        // only where there are some.
        field("Unconfirmed frames", QString::number(t.unconfirmedFrames));
        field("Unreadable frames", QString::number(t.unreadableFrames));
        // Times count from the track's own start, while LBAs are those of the disc. No limit is
        // passed, so every range is listed.
        if (!t.unconfirmed.empty())
            field("Unconfirmed within", FramePositions(t.unconfirmed, t.startLba));
        if (!t.unreadable.empty())
            field("Unreadable at", FramePositions(t.unreadable, t.startLba));
        // The range is inclusive, hence the minus one: first 0 and count 30 read "samples 0-29 of
        // the track (30 samples ...)". The sign of the offset tells which end of the disc was
        // overrun.
        if (t.filledCount > 0)
            field("Filled with silence",
                  QStringLiteral("samples %1-%2 of the track (%3 samples %4)")
                      .arg(t.filledFirst)
                      .arg(t.filledFirst + t.filledCount - 1)
                      .arg(t.filledCount)
                      .arg(log.readOffset < 0 ? QStringLiteral("before the disc's start")
                                              : QStringLiteral("past the lead-out")));
    }

    line();
    line(QStringLiteral("Summary"));
    const int written = log.Written();
    const int errors = log.WithReadErrors();
    const int mismatches = log.TestMismatches();
    field("Tracks written", QString::number(written));
    field("Tracks with read errors", QString::number(errors));
    if (log.testAndCopy)
        field("Tracks whose test and copy differ", QString::number(mismatches));
    field("Accurately ripped",
          QStringLiteral("%1 of %2").arg(log.Accurate()).arg(log.WrittenAudio()));
    line(AccurateRipSummary(log));
    // The worst finding wins: differing passes first, with read errors appended, then read errors
    // alone. One track differing and two with errors give "test and copy differ in 1 track, read
    // errors in 2 tracks". The test for WrittenAudio above zero keeps 0 == 0 from claiming an
    // AccurateRip confirmation when no audio was written.
    QString outcome;
    if (mismatches > 0)
        outcome = QStringLiteral("test and copy differ in %1%2")
                      .arg(Plural(mismatches, "track", "tracks"))
                      .arg(errors > 0 ? QStringLiteral(", read errors in %1")
                                            .arg(Plural(errors, "track", "tracks"))
                                      : QString());
    else if (errors > 0)
        outcome = QStringLiteral("read errors in %1").arg(Plural(errors, "track", "tracks"));
    else if (log.WrittenAudio() > 0 && log.Accurate() == log.WrittenAudio())
        outcome = QStringLiteral("every track read without error and confirmed by AccurateRip");
    else
        outcome = QStringLiteral("every track read without error");
    field("Outcome", outcome);
    return text;
}

namespace {
// Written by SignRipLog and searched for by CheckRipLog. Changing a character makes logs signed
// with the old text come back as Unsigned.
constexpr QLatin1StringView kSignaturePrefix("Log checksum (SHA-256): ");

// Lower-case digits. CheckRipLog compares them as bytes, so case counts.
QByteArray Sha256Hex(QByteArrayView text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}
} // namespace

// The checksum covers the UTF-8 bytes of the body, up to and including the line break before the
// checksum line. The result must be stored as UTF-8 with plain line feeds, or the check will not
// agree.
QString SignRipLog(const QString& text) {
    QString body = text;
    // Puts the checksum on a line of its own. The added break is hashed too, because the check
    // includes it. An empty text stays empty and yields the checksum line alone.
    if (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')))
        body += QLatin1Char('\n');
    return body + kSignaturePrefix + QString::fromLatin1(Sha256Hex(body.toUtf8())) +
           QLatin1Char('\n');
}

// Unsigned means the last line does not start with the prefix, which is also the answer when a
// line was added below the checksum. Edited means the prefix is there but the digits do not fit
// the text above; line feeds turned into CR LF have that effect as well.
RipLogCheck CheckRipLog(const QByteArray& bytes) {
    // The last line, its closing line break optional.
    QByteArrayView view(bytes);
    if (view.endsWith('\n'))
        view.chop(1);
    // Start of the last line. For "abc\n" followed by the checksum line the break is at 3 and the
    // cut at 4, so the hashed part keeps its line break, as when signed. With no break at all,
    // lastIndexOf gives -1 and the cut is 0: the whole text is the last line and the hashed part
    // is empty.
    const qsizetype cut = view.lastIndexOf('\n') + 1;
    const QByteArrayView last = view.sliced(cut);
    const QByteArray prefix = QByteArray(kSignaturePrefix.data(), kSignaturePrefix.size());
    if (!last.startsWith(prefix))
        return RipLogCheck::Unsigned;
    const QByteArrayView stated = last.sliced(prefix.size());
    return stated == Sha256Hex(view.first(cut)) ? RipLogCheck::Intact : RipLogCheck::Edited;
}

// Sample q of the disc is taken from position q + offset, so a shifted track can reach outside the
// disc at one end. The result is relative to the track's first sample; a zero offset, or a track
// that stays inside, returns the default FilledSamples.
FilledSamples OffsetFilledSamples(int startLba, int frames, int leadOutLba, int offset) {
    constexpr long kPerFrame = 588;
    const long first = long{startLba} * kPerFrame;
    const long end = first + long{frames} * kPerFrame;
    FilledSamples filled;
    if (offset < 0) {
        // Samples q with q + offset < 0.
        const long last = std::min(end, -long{offset});
        // With offset -30, a ten-frame track at LBA 0 gives {0, 30}. One starting at LBA 1 begins
        // at sample 588, beyond the 30, and gets nothing. The min above caps the count at the
        // track's length.
        if (last > first)
            filled = {0, static_cast<int>(last - first)};
    } else if (offset > 0) {
        // Samples q with q + offset at or past the lead-out.
        const long from = std::max(first, long{leadOutLba} * kPerFrame - offset);
        // With offset 6 and lead-out 100, a ten-frame track at LBA 90 spans samples 52920 to
        // 58800. Positions from 58794 on fall past the lead-out, which gives {5874, 6}.
        if (from < end)
            filled = {static_cast<int>(from - first), static_cast<int>(end - from)};
    }
    return filled;
}

QString RipLogFileName(const QString& artist, const QString& album, uint32_t cddbId,
                       std::size_t nameMax) {
    // Blank parts are dropped before joining, so a missing artist or album leaves no stray " - "
    // in the name.
    QStringList parts;
    for (const QString& part : {artist.trimmed(), album.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    const QString named = OutputFileName(parts.join(QStringLiteral(" - ")), ".log", nameMax);
    if (!named.isEmpty())
        return named;
    // Reached when artist and album yield no usable name; the disc id always supplies eight digits
    // to build one from.
    return OutputFileName(Hex(cddbId).toLower(), ".log", nameMax);
}

} // namespace korvala
