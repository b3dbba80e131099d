#pragma once

// Extraction that can tell whether it is exact: each track's CRC32 and AccurateRip checksums
// taken as the job reads it, the disc looked up in the AccurateRip database, and a rip log
// written beside the files.

#include "accuraterip/database_client.h"
#include "jobs/extract_job.h"

#include <QString>
#include <functional>
#include <utility>

namespace korvala {

struct ExactRipOptions {
    // The disc being read, as the front end's list shows it: its ids and TOC go into the log.
    Disc disc;
    bool accurateRipLookup = true;
    accuraterip::DatabaseServer server;
    // The disc's artist and album as the tag page gives them, read when the log is written.
    std::function<std::pair<QString, QString>()> discNames;
    // Also told of every track and read (a front end's own progress), after the checksums.
    TrackObserver* observer = nullptr;
};

// ExtractTracks, with checksums taken through its observer. The lookup runs on a thread of its
// own from the first track's start, so no read waits for the network; after the last track the job
// waits for it (pumping) at most the server's step and exchange bounds together, and not at
// all after a Stop. Being offline is reported, never a failure.
//
// When a track was written, the log goes beside the first written file and the message names
// the outcome: "Complete Success!" first when every track was read without error, else the
// job's own failure text; then the AccurateRip line and the log's path. A stopped job keeps an
// empty message; an encoder failure keeps the encoder's text.
JobResult ExtractTracksExactly(const ExtractInput& input, TrackTagWriter& tags,
                               ProgressHost& progress, const JobDevices& devices,
                               const ExactRipOptions& options);

// The first line of the message of a job that read every track without error.
inline constexpr const char* kCompleteSuccessMessage = "Complete Success!";

} // namespace korvala
