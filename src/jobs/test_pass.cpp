/*
 * Reads the requested tracks one after another through a CdTrackSource, runs a CRC32 over the
 * bytes delivered and keeps a result for each track that was neither skipped nor stopped.
 * RunTestPass holds PassLocks for the whole loop and reads the TOC only once the locks are gone.
 * TestAndCopyAgree later finds a track's result by number and sets it against the copy's CRC32.
 */
#include "jobs/test_pass.h"

#include "accuraterip/track_checksum.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"

namespace korvala {

namespace {

// Ties the media lock and the reader's abort flag to a scope, so leaving it in any way undoes
// both. It keeps a reference to `devices`, which must outlive it.
class PassLocks {
public:
    PassLocks(const JobDevices& devices, const JobControl& control) : devices_(devices) {
        devices_.control.LockMedia();
        devices_.reader.SetAbortFlag(&control.ReaderAbort());
    }
    ~PassLocks() {
        // Undone in reverse order: the reader lets go of the control's flag before the tray is
        // released.
        devices_.reader.SetAbortFlag(nullptr);
        devices_.control.UnlockMedia();
    }
    PassLocks(const PassLocks&) = delete;
    PassLocks& operator=(const PassLocks&) = delete;

private:
    const JobDevices& devices_;
};

} // namespace

const TestPassTrack* TestPass::Find(int number) const {
    for (const TestPassTrack& t : tracks)
        if (t.number == number)
            return &t;
    return nullptr;
}

TestPass RunTestPass(const ExtractRequest& request, const JobDevices& devices, JobControl& control,
                     JobObserver& observer) {
    TestPass pass;
    {
        const PassLocks locks(devices, control);
        devices.reader.ReserveFrames(kFramesPerRead);
        const int total = static_cast<int>(request.tracks.size());
        for (int i = 0; i < total; ++i) {
            const ExtractTrack& track = request.tracks[static_cast<std::size_t>(i)];
            if (control.StopRequested())
                break;
            // Uses up a skip left from before this track, so the check in the loop below answers
            // to one made during it.
            control.TakeSkip();
            observer.Activity(QCoreApplication::translate(
                                  "ExtractJob", "Test pass: reading track %1 (%2 of %3)...")
                                  .arg(track.number)
                                  .arg(i + 1)
                                  .arg(total));
            CdTrackSource source(devices.reader, request.drive, track.startLba, track.frames,
                                 nullptr);
            TestPassTrack tested;
            tested.number = track.number;
            uint64_t bytes = 0;
            bool skipped = false;
            for (;;) {
                if (control.StopRequested() || control.TakeSkip()) {
                    skipped = true;
                    break;
                }
                const uint8_t* data = nullptr;
                std::size_t size = 0;
                const PcmSource::Step step = source.Next(data, size);
                if (step != PcmSource::Step::Data)
                    break;
                // The CRC so far goes in as the seed, so chunks add up as if they were one buffer.
                if (data != nullptr && size > 0)
                    tested.crc32 = accuraterip::Crc32(data, size, tested.crc32);
                bytes += size;
            }
            if (skipped)
                continue;
            // A source that ends early still leaves an entry, marked incomplete: 10 frames need 10
            // * kCdFrameBytes bytes. A negative frame count is taken as 0.
            tested.complete =
                bytes == static_cast<uint64_t>(std::max(track.frames, 0)) * kCdFrameBytes;
            pass.tracks.push_back(tested);
        }
        pass.stopped = control.StopRequested();
    }
    // Reading the TOC makes the reader forget the frames it holds, so the copy pass reads the
    // disc itself rather than what the test pass left behind.
    TOC toc{};
    devices.reader.ReadToc(request.drive, toc);
    return pass;
}

std::optional<bool> TestAndCopyAgree(const TestPass& pass, int number, uint32_t copyCrc32) {
    const TestPassTrack* tested = pass.Find(number);
    if (tested == nullptr)
        return std::nullopt;
    return tested->crc32 == copyCrc32;
}

} // namespace korvala
