#pragma once

// How one drive handle reads audio frames. A plain read delivers what the drive gives, up to
// the first frame it cannot read. A secure read (asked for with GETCDHAND::jitterCorr) reads
// every frame at least twice and accepts it when two reads agree; a frame that disagrees is
// read again, up to a bound, and one never confirmed is delivered as a best guess and counted.
// A virtual drive's faults (drives::DriveFaults) are applied to every read of the disc.

#include "cdread/cdread_abi.h"
#include "cdread/disc_sessions.h"
#include "drives/drives.h"

#include <atomic>
#include <cdio/cdio.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvala::cdread {

// Extra reads of a disagreeing frame when the request does not say (GETCDHAND::numJitter).
inline constexpr int kDefaultRereads = 16;
// Frames read together: a whole window is read (twice when secure), then served to the
// caller's reads.
inline constexpr int kSecureWindowFrames = 27;
// A read this far away pushes a frame out of a physical drive's cache (over 20 MB of audio).
inline constexpr int kCacheBustDistance = 9000;

class FrameReader {
public:
    FrameReader() = default;
    FrameReader(const GETCDHAND& request, const drives::DriveInfo& info);

    bool Secure() const { return secure_; }

    // The read offset correction (see kCdParmReadOffset); reads from then on deliver the
    // corrected samples.
    void SetReadOffset(int samples) { correction_ = samples; }
    int ReadOffset() const { return correction_; }

    // Reads frames [start, start + count) into `data`; the range lies before `leadOut`.
    // Returns the frames delivered (all of them in a secure read); `unconfirmed` is the
    // number of delivered frames whose data is a best guess.
    uint32_t Read(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start, uint32_t count,
                  uint32_t& unconfirmed);

    // A misbehaving drive's drift= frames among the `count` delivered from `start`: changed
    // from their second delivery on.
    void Drift(uint8_t* data, lsn_t start, uint32_t count);

    // Where the open disc's sessions lie; reads are by disc address from then on.
    void SetSessions(SessionLayout sessions) { sessions_ = std::move(sessions); }
    const SessionLayout& Sessions() const { return sessions_; }

    // Forgets what was verified: the drive may hold another disc now.
    void Forget();

    // Where the abort flag of the handle is kept: while the flag it holds is non-zero, a read
    // stops between two attempts, delivering what it has (nothing of a window it did not
    // finish). The slot may be changed from any thread.
    void SetAbortSlot(const std::atomic<const int32_t*>* slot) { abort_ = slot; }

private:
    // Frames [start, start + count) as the drive delivers them, before any correction.
    uint32_t ReadFrames(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start, uint32_t count,
                        uint32_t& unconfirmed);
    // The plain read of ReadRaw before a virtual drive's read offset is applied.
    void ReadImage(CdIo_t* cdio, uint8_t* data, lsn_t start, uint32_t count, std::vector<bool>& ok,
                   bool stopAtFailure);
    // One read of [start, start + count) as the drive gives it, faults applied; ok[i] says
    // whether frame i was read (a frame not read is zeros). With `stopAtFailure` nothing after
    // the first failing frame is read.
    void ReadRaw(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start, uint32_t count,
                 std::vector<bool>& ok, bool stopAtFailure);
    void ApplyFaults(CdIo_t* cdio, lsn_t leadOut, uint8_t* frame, lsn_t lba, bool& ok);
    void BustCache(CdIo_t* cdio, lsn_t leadOut, lsn_t near);
    // False when aborted, with nothing verified.
    bool Verify(CdIo_t* cdio, lsn_t leadOut, lsn_t start);
    // A plain read of the window from `start`, kept up to the first frame not read.
    void ReadAhead(CdIo_t* cdio, lsn_t leadOut, lsn_t start);
    // Re-reads one frame until a reading matches an earlier one; false when none did.
    bool Resolve(CdIo_t* cdio, lsn_t leadOut, lsn_t lba, std::vector<std::vector<uint8_t>>& seen,
                 uint8_t* out);

    bool Aborted() const;

    drives::DriveInfo info_;
    SessionLayout sessions_;
    const std::atomic<const int32_t*>* abort_ = nullptr;
    bool secure_ = false;
    int correction_ = 0;
    std::vector<uint8_t> uncorrected_; // the drive's frames around a corrected read
    std::vector<uint8_t> unshifted_;   // the image's frames around a virtual drive's read
    std::vector<bool> okUnshifted_;
    int rereads_ = kDefaultRereads;

    // The window read last: frames [windowStart_, windowStart_ + windowFrames_).
    lsn_t windowStart_ = 0;
    uint32_t windowFrames_ = 0;
    unsigned windowGeneration_ = 0;
    std::vector<uint8_t> window_;
    std::vector<bool> windowGuess_; // frame never confirmed
    std::vector<uint8_t> second_;   // the second reading of the window
    std::vector<bool> okFirst_, okSecond_;

    // Fault state of a misbehaving virtual drive.
    uint64_t readCount_ = 0;
    std::vector<bool> readBefore_;
    std::vector<uint8_t> deliveries_; // per frame, counted up to 2, for drift=
};

} // namespace korvala::cdread
