#pragma once

// What the two long jobs read from their front end and how they report to it. Every input is
// read at the moment the job needs it, because the front end keeps running while the job pumps
// its messages: a row may be renamed, unticked or gone by the next read.

#include "cd/cd_rip.h"
#include "core/disc.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvala {

enum class OutputFormat { Mp3 = 0, Wav = 1 };

// The progress dialog as a job sees it: two labels, two bars, a message pump and the user's
// Skip and Stop requests. The requests change only inside Pump().
class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    virtual void SetCurrentText(const QString& text) = 0; // lblCurrent
    virtual void SetTotalText(const QString& text) = 0;   // lblTotal
    virtual void SetCurrentRange(int minimum, int maximum) = 0;
    virtual void SetCurrentPosition(int position) = 0;
    virtual void SetTotalRange(int minimum, int maximum) = 0;
    virtual void SetTotalPosition(int position) = 0;
    // Lets pending window messages be processed.
    virtual void Pump() = 0;
    virtual bool SkipRequested() const = 0;
    // The job has acted on a Skip.
    virtual void ClearSkip() = 0;
    // Never cleared by a job.
    virtual bool StopRequested() const = 0;
};

// The tags of one MP3 file, with the fields common to a job read when the tag is written.
// `path` is the file to append to; `title` is what the file will finally be called, less its
// extension; `trackIndex` is the row (-1 for a converted WAV file).
class TrackTagWriter {
public:
    virtual ~TrackTagWriter() = default;
    virtual bool WriteID3v2Tag(const QString& path, const QString& title, int trackIndex) = 0;
    virtual bool WriteID3v1Tag(const QString& path, const QString& title, int trackIndex) = 0;
};

// The track list and the settings the extraction job reads.
class ExtractInput {
public:
    virtual ~ExtractInput() = default;
    virtual int RowCount() const = 0;
    virtual bool RowTicked(int row) const = 0;
    virtual QString RowCaption(int row) const = 0;
    // A copy of the track record of the row; nothing when the table has no such record.
    virtual std::optional<TTrackInfo> TrackRecord(int row) const = 0;
    virtual int Drive() const = 0;
    virtual OutputFormat Format() const = 0;
    virtual QString Mp3Folder() const = 0;
    virtual QString WavFolder() const = 0;
    virtual bool UseID3v2() const = 0;
    virtual bool UseID3v1() const = 0;
};

enum class TrackOutcome {
    Written, // complete under its final name
    Skipped, // the user skipped it; nothing of it is on disk
    Stopped, // the user stopped the job during it; nothing of it is on disk
    Failed,  // an error of its own ended the job; nothing of it is on disk
};

// What became of one output file.
struct TrackResult {
    int row = -1;             // the list row (extraction) or list index (conversion)
    QString file;             // the final path
    int frames = 0;           // CD frames the track holds (extraction); 0 for a conversion
    int unreadableFrames = 0; // frames the drive could not deliver; written short
    TrackOutcome outcome = TrackOutcome::Failed;
};

// Sees every track of an extraction as it is read: a checksum or a rip log hooks in here.
class TrackObserver {
public:
    virtual ~TrackObserver() = default;
    virtual void TrackStarted(int /*row*/, const TTrackInfo& /*track*/, const QString& /*file*/) {}
    // One read as it came off the disc, before it is written or encoded: `framesAsked` frames
    // from `lba`, of which `bytes` bytes arrived.
    virtual void AudioRead(int /*lba*/, int /*framesAsked*/, const uint8_t* /*data*/,
                           std::size_t /*bytes*/) {}
    virtual void TrackFinished(const TrackResult& /*result*/) {}
};

enum class JobStatus {
    Succeeded,     // every file written; the front end reports success
    Stopped,       // the user stopped it; no success is reported
    Failed,        // an error ended it, or some audio could not be read: `message` says what
    EncoderFailed, // the encoder refused; `message` is its text (fatal in the window)
};

struct JobResult {
    JobStatus status = JobStatus::Succeeded;
    QString message; // empty for Succeeded, and for Stopped without read errors
    std::vector<TrackResult> tracks;
};

} // namespace korvala
