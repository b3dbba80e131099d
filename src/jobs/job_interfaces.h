#pragma once

// The values the long jobs share: what they were asked (requests are plain values, taken from
// the front end when the user asks, never read again from it), what became of each file, and
// how a job ended.

#include "accuraterip/result_file.h"
#include "cd/cd_rip.h"
#include "core/disc.h"
#include "settings/rip_settings.h"
#include "tags/track_tags.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvala {

// How one output file is tagged: the common fields and the file's own title and number.
struct FileTags {
    TTagFields fields;
    QString title;
    int trackIndex = -1; // TRCK is trackIndex + 1 ("00" for -1)
    // Beyond the page's fields; empty or 0 writes nothing.
    QString albumArtist{}; // when the track's artist (fields.Artist) differs
    int discNumber = 0;
    int discTotal = 0;
    QString releaseId{};   // MusicBrainz
    QString recordingId{}; // MusicBrainz
    // The track was recorded with pre-emphasis and its audio still carries it: PRE_EMPHASIS=1.
    bool preEmphasis = false;
};

enum class TrackOutcome {
    Written, // complete under its final name
    Skipped, // the user skipped it; nothing of it is on disk
    Stopped, // the user stopped the job during it; nothing of it is on disk
    Failed,  // an error of its own ended the job; nothing of it is on disk
};

// Frames `first` to `last` (LBAs, both included).
struct FrameRange {
    int first = 0;
    int last = 0;
    bool operator==(const FrameRange&) const = default;
};

// What became of one output file.
struct TrackResult {
    int index = 0;            // the file's place in the job
    int row = -1;             // the list row (extraction) or list index (conversion)
    QString file;             // the final path; empty when it failed before its output existed
    QString source;           // what it was made from (a WAV file; empty for a track)
    QString reason;           // for a failure of its own: what the user is told
    int frames = 0;           // CD frames the track holds (extraction); 0 for a conversion
    int unreadableFrames = 0; // frames the drive could not deliver; written short
    std::vector<FrameRange> unreadable; // where they are
    // Frames secure reading delivered only as its best guess (no two reads agreed, or none
    // came); written.
    int unconfirmedFrames = 0;
    // The reads that held them (the reader counts them per read, it does not place them).
    std::vector<FrameRange> unconfirmed;
    int startLba = 0;   // the track's first frame (extraction)
    int sameNameAs = 0; // the earlier track whose file took this track's name; 0 when none
    QString nameAsked;  // the name the track was given, when the file is called otherwise
    TrackOutcome outcome = TrackOutcome::Failed;
    // An exact rip's AccurateRip verdict, and in words; empty when it was not asked.
    QString accurateRip{};
    accuraterip::Verdict accurateRipVerdict = accuraterip::Verdict::Unavailable;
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
    QString replayGain; // what became of the album's ReplayGain values; empty when none were
    QString ripLog{};   // the rip log an exact rip wrote; empty when none was written
};

} // namespace korvala
