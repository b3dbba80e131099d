#pragma once

// The test pass of test and copy: every track of a request read once more before the copy,
// only checksummed, so a drive that reads a disc differently from one pass to the next shows.

#include "jobs/extract_job.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvala {

struct TestPassTrack {
    int number = 0;
    uint32_t crc32 = 0;    // of every byte the pass delivered, as the copy's CRC32
    bool complete = false; // every frame was delivered
};

struct TestPass {
    std::vector<TestPassTrack> tracks; // those tested, in request order
    bool stopped = false;
    const TestPassTrack* Find(int number) const;
};

// Reads each track of `request` once (no file written), the tray locked meanwhile; a Skip
// leaves the current track untested, a Stop ends the pass. The reader forgets what it read
// before the pass returns, so the copy reads the disc again.
TestPass RunTestPass(const ExtractRequest& request, const JobDevices& devices, JobControl& control,
                     JobObserver& observer);

// Test and copy's verdict on a track: nullopt when it was not tested (then nothing is known),
// else whether both passes gave the same CRC32.
std::optional<bool> TestAndCopyAgree(const TestPass& pass, int number, uint32_t copyCrc32);

} // namespace korvala
