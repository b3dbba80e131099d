#pragma once

// Extraction that can tell whether it is exact (ExtractTracksExactly in extract_job.h): each
// track's CRC32 and AccurateRip checksums taken as the job reads it, the disc looked up in the
// AccurateRip database, and a rip log written beside the files.

#include "jobs/extract_job.h"

namespace korvala {} // namespace korvala
