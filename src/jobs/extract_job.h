#pragma once

// Extraction: each chosen track read from the drive once, in order, and written to a file of its
// own (WAV, or MP3 encoded on the fly), with its checksums, the AccurateRip lookup and the rip
// log when the request asks for an exact rip.

#include "accuraterip/database_client.h"
#include "core/disc.h"
#include "jobs/job.h"
#include "jobs/pipeline.h"

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvala {

class TCDRip;
class TCDControl;
class TLameEnc;

// The reader, drive controller and encoder a job works with, each used by the job alone while it
// runs. The controller's selected drive is the one whose tray the job locks. The encoder is the
// first worker's; the job configures it from its request.
struct JobDevices {
    TCDRip& reader;
    TCDControl& control;
    TLameEnc& encoder;
};

// One track to rip, everything about it decided when the user asked.
struct ExtractTrack {
    int row = -1; // the list row
    int number = 0;
    int startLba = 0;
    int frames = 0;
    QString name; // the output file's name less its extension
    FileTags tags;
    // Below the output folder, from the naming scheme: cleaned parts joined by '/'; empty for
    // the output folder itself. Created when missing.
    QString folder{};
};

// How the reader hands audio to the encoder workers. The defaults are what a rip uses; tests
// shrink the memory and slow the workers to make the reader outrun them.
struct RipQueue {
    // Audio held in memory for all tracks together; at least one read always fits.
    std::size_t memoryBytes = std::size_t{2} * 1024 * 1024;
    // Past it, while a worker waits for audio that reading ahead would give it, audio waits in
    // an unnamed file in the output folder instead of the reader waiting.
    bool spill = true;
    // Free space the audio waiting there leaves on its file system, for the files themselves.
    uint64_t spillReserve = uint64_t{512} * 1024 * 1024;
    int workers = 0; // 0: one per usable processor for encoded formats, one for WAV
    std::chrono::microseconds workerPause{0};         // before each piece a worker writes
    std::atomic<std::size_t>* spilledBytes = nullptr; // counts what went through the file
};

struct ExtractRequest {
    int drive = 0;
    Disc disc; // the disc in `drive` when the user asked: its ids and the log's layout
    OutputFormat format = OutputFormat::Mp3;
    EncoderSettings mp3; // for OutputFormat::Mp3: what every worker's encoder is configured with
    QString mp3Folder;
    QString wavFolder;
    bool useID3v2 = true;
    bool useID3v1 = true;
    int flacLevel = 5;      // for OutputFormat::Flac
    int opusBitrate = 160;  // kbit/s, for OutputFormat::Opus
    bool replayGain = true; // track and album values in FLAC, Opus and MP3 files
    // The front cover (JPEG or PNG bytes) for every file and a cover.jpg/.png beside them;
    // empty for none. A picture that is not whole is left out.
    QByteArray cover;
    std::vector<ExtractTrack> tracks;

    // An exact rip: checksums of every track, the AccurateRip lookup and the rip log.
    bool exact = true;
    bool accurateRipLookup = true;
    accuraterip::DatabaseServer server;
    QString artist; // the log's disc names
    QString album;
    // Exact rips: a test pass that only checksums every track before the copy; a track whose
    // two CRC32s differ fails.
    bool testAndCopy = false;
    // MP3 output: tracks recorded with pre-emphasis are de-emphasised (WAV and FLAC stay exact).
    bool deEmphasis = false;
    RipQueue queue;
};

// Copies every track of the request to a file of its own: the tray locked throughout, reads of at
// most five frames, Stop and Skip obeyed at every read. Every way out unlocks the tray and removes
// the file in progress; finished files stay. `tracks` sees every track and read. Tells
// `observer` of files and progress; Finished is left to the caller.
JobResult ExtractTracks(const ExtractRequest& request, const JobDevices& devices,
                        JobControl& control, JobObserver& observer,
                        TrackObserver* tracks = nullptr);

// ExtractTracks with checksums taken as the job reads. The AccurateRip lookup runs on a thread
// of its own from the first track's start, so no read waits for the network; after the last
// track the job waits for it at most the server's step and exchange bounds together, and not at
// all after a Stop. Being offline is reported, never a failure.
//
// When a track was written, the log goes beside the first written file and the message names
// the outcome: "Complete Success!" first when every track was read without error, else the
// job's own failure text; then the AccurateRip line and the log's path. A stopped job keeps an
// empty message; an encoder failure keeps the encoder's text.
JobResult ExtractTracksExactly(const ExtractRequest& request, const JobDevices& devices,
                               JobControl& control, JobObserver& observer);

// The first line of the message of a job that read every track without error.
inline constexpr const char* kCompleteSuccessMessage =
    QT_TRANSLATE_NOOP("ExtractJob", "Complete Success!");
// The message of a job whose disc left the drive while it ran.
inline constexpr const char* kDiscRemovedMessage =
    "The disc was taken out of the drive; the extraction has ended.";

class ExtractJob final : public Job {
public:
    ExtractJob(ExtractRequest request, const JobDevices& devices)
        : request_(std::move(request)), devices_(devices) {}
    ~ExtractJob() override { Join(); }
    const ExtractRequest& request() const { return request_; }

protected:
    JobResult Run(JobControl& control, JobObserver& observer) override;

private:
    const ExtractRequest request_;
    JobDevices devices_;
};

} // namespace korvala
