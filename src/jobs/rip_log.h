#pragma once

// The plain-text log of one extraction: what was read, from which drive and how, and how each
// track compares with the AccurateRip database. Built from the job's results; no I/O here but
// the write of the finished text.

#include "accuraterip/disc_ids.h"
#include "accuraterip/result_file.h"
#include "core/disc.h"
#include "jobs/job_interfaces.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvala {

struct RipLogTrack {
    int number = 0;      // the disc's track number
    bool data = false;   // a data track: never in the AccurateRip database
    bool hidden = false; // the hidden track before track 1: not in the database either
    QString file;
    int frames = 0;
    TrackOutcome outcome = TrackOutcome::Failed;
    // Written tracks only: the checksums of the audio as it reached the file.
    uint32_t crc32 = 0;
    uint32_t v1 = 0;
    uint32_t v2 = 0;
    accuraterip::TrackResult accurateRip;
    int unconfirmedFrames = 0; // delivered as the reader's best guess
    int unreadableFrames = 0;  // never delivered: the file is short by these
    int startLba = 0;
    std::vector<FrameRange> unconfirmed; // the reads that held unconfirmed frames
    std::vector<FrameRange> unreadable;
    int sameNameAs = 0; // the earlier track whose file took this one's name
    QString nameAsked;  // the name asked for, when the file is called otherwise
    // Samples of the track (from its first, 0) the read offset put outside what the drive can
    // read: silence in the file.
    int filledFirst = 0;
    int filledCount = 0;
    // Test and copy: the test pass's CRC32, when the track was tested.
    std::optional<uint32_t> testCrc32{};
    bool TestMismatch() const { return testCrc32 && *testCrc32 != crc32; }
};

// The samples of a track starting at `startLba`, `frames` long, that a read offset correction of
// `offset` samples takes from outside the disc (before its start or from `leadOutLba` on):
// first, relative to the track, and count; count 0 when none.
struct FilledSamples {
    int first = 0;
    int count = 0;
};
FilledSamples OffsetFilledSamples(int startLba, int frames, int leadOutLba, int offset);

struct RipLog {
    QDateTime when;
    QString drive; // label and identification, as the device box shows them
    bool secureReading = true;
    int readOffset = 0; // the correction used, in samples
    bool testAndCopy = false;
    bool deEmphasised = false; // MP3 files of tracks with pre-emphasis had it taken out
    bool lookupEnabled = true;
    QString replayGain; // "off", or what the rip did; no line when empty (WAV)
    QString artist;
    QString album;
    Disc toc;
    accuraterip::DiscIds ids;
    accuraterip::Lookup lookup; // meaningful when lookupEnabled
    std::vector<RipLogTrack> tracks;

    int Written() const;
    int WrittenAudio() const;
    // Written tracks with frames that were not read exactly.
    int WithReadErrors() const;
    int Accurate() const;
    // Written tracks whose test and copy CRC32s differ.
    int TestMismatches() const;
};

// The log's text (UTF-8 when written).
QString FormatRipLog(const RipLog& log);

// The log's text with a last line that holds the SHA-256 of the UTF-8 text above it, so an
// edit made later shows.
QString SignRipLog(const QString& text);

enum class RipLogCheck {
    Intact,   // the last line's checksum is the text's
    Edited,   // it is not: the log was changed after it was written
    Unsigned, // there is no checksum line to check
};
// Checks the signature of a log's bytes as read from its file.
RipLogCheck CheckRipLog(const QByteArray& bytes);

// Who reads a summary line: the log keeps its English, the job's final message is in the
// user's language.
enum class SummaryFor { Log, User };

// The test and copy CRC32s of every written track that was tested, a line each, for the job's
// final message; empty when the rip was not a test and copy.
QString TestAndCopySummary(const RipLog& log, SummaryFor reader = SummaryFor::Log);

// One line on the AccurateRip outcome of the written tracks, for the log and the job's final
// message.
QString AccurateRipSummary(const RipLog& log, SummaryFor reader = SummaryFor::Log);

// The log's file name: "Artist - Album.log" from the tag page (either alone when the other is
// empty), else the CDDB disc id in hex; made safe like a track's file name.
QString RipLogFileName(const QString& artist, const QString& album, uint32_t cddbId,
                       std::size_t nameMax);

} // namespace korvala
