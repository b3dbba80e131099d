/*
 * Delivers audio frames from a drive or an image, either plainly or securely, with each window
 * read twice and disagreements settled by rereads. A call goes from Read, which applies the read
 * offset correction, to ReadFrames, which as a rule serves it from a cached window. Verify
 * (secure) or ReadAhead (plain) fills that window through ReadRaw, which lays the drive's
 * configured offset and faults over what ReadImage gets through the session layout. The window
 * members are shared state: windowFrames_ at 0 means nothing is cached, and a window that an abort
 * left half checked must be forgotten.
 */
#include "cdread/secure_read.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace korvala::cdread {

namespace {

constexpr std::size_t kFrame = kCdFrameBytes;

// Scrambles a counter for the simulated bit flips. The unsigned arithmetic wraps and uses no
// outside state, so the same input gives the same flips in each run.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A read that libcdio logged an error for (an image's data file failing, say) failed, whatever
// it answered.
bool ReadImageSectors(CdIo_t* cdio, uint8_t* data, lsn_t start, uint32_t count) {
    return cdio_read_audio_sectors(cdio, data, start, count) == DRIVER_OP_SUCCESS;
}

bool ReadSectors(const SessionLayout& sessions, CdIo_t* cdio, uint8_t* data, lsn_t start,
                 uint32_t count) {
    // Clears what an earlier call may have left, so that it is not blamed on this read. The second
    // call stands before `read` in the condition, so the message is taken even when the read has
    // already failed by its result.
    drives::TakeCdioError();
    const bool read = sessions.Read(ReadImageSectors, cdio, data, start, count);
    return drives::TakeCdioError().empty() && read;
}

} // namespace

FrameReader::FrameReader(const GETCDHAND& request, const drives::DriveInfo& info)
    : info_(info), secure_(request.jitterCorr != 0),
      rereads_(request.numJitter != 0 ? request.numJitter : kDefaultRereads) {}

// Simulates a frame that changes after its first delivery: the first one is left untouched, and
// from the second on one bit is flipped. The counter stops at 2, so it cannot wrap back to a first
// delivery.
void FrameReader::Drift(uint8_t* data, lsn_t start, uint32_t count) {
    const auto& ranges = info_.faults.driftingFrames;
    if (ranges.empty())
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const lsn_t lba = start + static_cast<lsn_t>(i);
        if (lba < 0 || !info_.faults.Drifts(lba))
            continue;
        if (deliveries_.size() <= static_cast<std::size_t>(lba))
            deliveries_.resize(static_cast<std::size_t>(lba) + 1, 0);
        uint8_t& seen = deliveries_[static_cast<std::size_t>(lba)];
        seen = static_cast<uint8_t>(std::min(seen + 1, 2));
        if (seen == 2)
            data[std::size_t{i} * kFrame] ^= 0x01; // the first sample's lowest bit
    }
}

// Clearing the count is enough, because ReadFrames refills an empty window before using it. The
// buffers keep their memory.
void FrameReader::Forget() {
    windowFrames_ = 0;
}

bool FrameReader::Aborted() const {
    if (abort_ == nullptr)
        return false;
    // The pointer is loaded anew on each call, so a flag set or removed during a long read is
    // noticed at the next test. Relaxed order will do, as the flag announces no other data.
    const int32_t* flag = abort_->load();
    return flag != nullptr && __atomic_load_n(flag, __ATOMIC_RELAXED) != 0;
}

// Lays the configured faults over one frame already read; `ok` comes in with that read's result.
// `lba` must lie from 0 to leadOut - 1, since it indexes readBefore_. A frame counts as read
// before even when the attempt failed.
void FrameReader::ApplyFaults(CdIo_t* cdio, lsn_t leadOut, uint8_t* frame, lsn_t lba, bool& ok) {
    const drives::DriveFaults& faults = info_.faults;
    if (readBefore_.size() != static_cast<std::size_t>(leadOut))
        readBefore_.assign(static_cast<std::size_t>(leadOut), false);
    const bool first = !readBefore_[static_cast<std::size_t>(lba)];
    readBefore_[static_cast<std::size_t>(lba)] = true;
    if (faults.Fails(lba)) {
        ok = false;
        std::memset(frame, 0, kFrame);
        return;
    }
    if (!ok)
        return;
    // Only a frame's first read is shifted, so a reread disagrees with it and secure reading can
    // notice.
    if (first && faults.shiftSamples != 0) {
        // The frame as a drive that lost its place would give it: the image's bytes from a
        // few samples later (or earlier), silence beyond the disc.
        uint8_t pair[2 * kFrame] = {};
        // Two neighbouring frames cover a shift of up to 588 samples either way. At 4 bytes a
        // sample, a shift of 10 copies from byte 40 of lba and lba + 1, and a shift of -10 from
        // byte 2352 - 40 = 2312 of lba - 1 and lba.
        const lsn_t from = faults.shiftSamples > 0 ? lba : lba - 1;
        for (int i = 0; i < 2; ++i)
            if (from + i >= 0 && from + i < leadOut)
                ReadSectors(sessions_, cdio, pair + i * kFrame, from + i, 1);
        const std::ptrdiff_t offset =
            (faults.shiftSamples > 0 ? 0 : std::ptrdiff_t{kFrame}) + faults.shiftSamples * 4;
        std::memcpy(frame, pair + offset, kFrame);
    }
    if (faults.flipPercent > 0) {
        // The counter moves on with each frame that gets here, so a reread draws its flips anew.
        // With flipPercent at 5, the remainders 0 to 4 hit, and a hit flips one to four bits.
        uint64_t h = Mix(++readCount_ ^ (static_cast<uint64_t>(lba) << 40));
        if (static_cast<int>(h % 100) < faults.flipPercent) {
            const int flips = 1 + static_cast<int>((h >> 8) % 4);
            for (int i = 0; i < flips; ++i) {
                h = Mix(h);
                const uint64_t bit = h % (kFrame * 8);
                frame[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            }
        }
    }
}

// Tries the whole stretch in one read and goes frame by frame only if that fails, so `ok` tells
// which frames are bad. With `stopAtFailure`, frames after the first bad one are marked failed
// without a try of their own, and their data must not be used.
void FrameReader::ReadImage(CdIo_t* cdio, uint8_t* data, lsn_t start, uint32_t count,
                            std::vector<bool>& ok, bool stopAtFailure) {
    ok.assign(count, true);
    bool whole = ReadSectors(sessions_, cdio, data, start, count);
    // An image cut short answers a read that crosses its end as if it were whole; its last
    // frame, read alone, fails there.
    if (whole && count > 1 && info_.kind == drives::DriveKind::Virtual)
        whole = ReadSectors(sessions_, cdio, data + (count - 1) * kFrame,
                            start + static_cast<lsn_t>(count - 1), 1);
    if (!whole) {
        // One frame at a time, so the frames around a bad one still count.
        for (uint32_t i = 0; i < count; ++i) {
            ok[i] =
                ReadSectors(sessions_, cdio, data + i * kFrame, start + static_cast<lsn_t>(i), 1);
            if (!ok[i]) {
                std::memset(data + i * kFrame, 0, kFrame);
                if (stopAtFailure) {
                    std::fill(ok.begin() + i, ok.end(), false);
                    break;
                }
            }
        }
    }
}

// One attempt as the drive would answer it: delay, then offset, then faults. It knows nothing of
// the window, so the secure path can call it again for a fresh reading.
void FrameReader::ReadRaw(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start, uint32_t count,
                          std::vector<bool>& ok, bool stopAtFailure) {
    if (info_.faults.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(info_.faults.delayMs));
    if (const int early = info_.faults.offsetSamples; early == 0) {
        ReadImage(cdio, data, start, count, ok, stopAtFailure);
    } else {
        // Frame f comes back as the disc's samples from f * 588 - early on; the drive reads
        // nothing outside the disc, which sounds as silence.
        constexpr std::ptrdiff_t frame = kFrame;
        // With `early` at 30, frame 100 starts at byte 235200 - 120 = 235080. Frames 99 and 100
        // are then read, and the copy begins 2232 bytes into them.
        const std::ptrdiff_t from = std::ptrdiff_t{start} * frame - std::ptrdiff_t{early} * 4;
        const std::ptrdiff_t to = from + std::ptrdiff_t{count} * frame;
        // Division rounds towards zero, so a negative `from` is lowered first to round down: -120
        // gives -1, which max lifts to 0.
        const std::ptrdiff_t first =
            std::max<std::ptrdiff_t>(0, (from >= 0 ? from : from - frame + 1) / frame);
        const std::ptrdiff_t last = std::min<std::ptrdiff_t>(leadOut, (to + frame - 1) / frame);
        const auto n = static_cast<uint32_t>(std::max<std::ptrdiff_t>(0, last - first));
        unshifted_.assign(std::size_t{n} * kFrame, 0);
        if (n > 0)
            ReadImage(cdio, unshifted_.data(), static_cast<lsn_t>(first), n, okUnshifted_, false);
        // Frames start out good and silent; one wholly outside the disc takes nothing from it and
        // stays that way.
        ok.assign(count, true);
        std::memset(data, 0, std::size_t{count} * kFrame);
        const std::ptrdiff_t base = first * frame;
        const std::ptrdiff_t limit = base + std::ptrdiff_t{n} * frame;
        for (uint32_t i = 0; i < count; ++i) {
            const std::ptrdiff_t at = from + std::ptrdiff_t{i} * frame;
            const std::ptrdiff_t begin = std::max(at, base);
            const std::ptrdiff_t end = std::min(at + frame, limit);
            if (begin >= end)
                continue;
            std::memcpy(data + std::size_t{i} * kFrame + (begin - at),
                        unshifted_.data() + (begin - base), static_cast<std::size_t>(end - begin));
            // A shifted frame can straddle two source frames and fails if either did. `end` is
            // exclusive, so end - 1 keeps an exact fit from picking up the next frame's flag.
            for (std::ptrdiff_t f = (begin - base) / frame; f <= (end - 1 - base) / frame; ++f)
                ok[i] = ok[i] && okUnshifted_[static_cast<std::size_t>(f)];
        }
        if (stopAtFailure)
            if (const auto bad = std::find(ok.begin(), ok.end(), false); bad != ok.end())
                std::fill(bad, ok.end(), false);
    }
    if (!info_.faults.Any())
        return;
    for (uint32_t i = 0; i < count; ++i) {
        // vector<bool> has no bool& to its elements, so ApplyFaults works on a local copy that is
        // written back.
        bool frameOk = ok[i];
        ApplyFaults(cdio, leadOut, data + i * kFrame, start + static_cast<lsn_t>(i), frameOk);
        ok[i] = frameOk;
        if (!frameOk && stopAtFailure) {
            std::fill(ok.begin() + i, ok.end(), false);
            break;
        }
    }
}

// A drive may answer a reread from its cache, and the same cached bytes would confirm nothing.
// Reading a distant frame is meant to send it back to the disc; the data and result of that read
// are ignored.
void FrameReader::BustCache(CdIo_t* cdio, lsn_t leadOut, lsn_t near) {
    if (info_.kind != drives::DriveKind::Physical)
        return;
    // Ahead if the disc reaches that far, else back by the same distance. On a disc too short for
    // both, the farther end is taken: with leadOut at 300, frame 100 leads to 299 and frame 200 to
    // 0.
    lsn_t target = near + kCacheBustDistance;
    if (target >= leadOut)
        target = near >= kCacheBustDistance ? near - kCacheBustDistance
                                            : (near > leadOut / 2 ? 0 : leadOut - 1);
    uint8_t scratch[kFrame];
    ReadSectors(sessions_, cdio, scratch, target, 1);
}

// Settles one frame. `seen` brings the readings so far, and a new one confirms the frame when it
// matches any of them, not just the latest. `out` may point into the window, because `seen` holds
// copies.
bool FrameReader::Resolve(CdIo_t* cdio, lsn_t leadOut, lsn_t lba,
                          std::vector<std::vector<uint8_t>>& seen, uint8_t* out) {
    std::vector<uint8_t> reading(kFrame);
    std::vector<bool> ok;
    for (int attempt = 0; attempt < rereads_ && !Aborted(); ++attempt) {
        BustCache(cdio, leadOut, lba);
        ReadRaw(cdio, leadOut, reading.data(), lba, 1, ok, false);
        // A failed attempt still uses up one of the rereads.
        if (!ok[0])
            continue;
        for (const auto& earlier : seen) {
            if (std::memcmp(earlier.data(), reading.data(), kFrame) == 0) {
                std::memcpy(out, reading.data(), kFrame);
                return true;
            }
        }
        seen.push_back(reading);
    }
    // Never confirmed. With three readings or more, a bit takes the value most of them have
    // (a tie goes to the first reading): stray flipped bits do not survive that.
    if (seen.empty()) {
        std::memset(out, 0, kFrame);
    } else if (seen.size() < 3) {
        // With two readings a vote would come out the same: the bits that differ are tied and go
        // to the first.
        std::memcpy(out, seen.front().data(), kFrame);
    } else {
        for (std::size_t b = 0; b < kFrame; ++b) {
            uint8_t value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                std::size_t ones = 0;
                for (const auto& r : seen)
                    ones += (r[b] >> bit) & 1u;
                // Doubling avoids halves: two ones in three readings give 4 > 3 and set the bit,
                // while two in four give 4 == 4 and leave it to the first reading.
                const bool set = ones * 2 == seen.size() ? ((seen.front()[b] >> bit) & 1u) != 0
                                                         : ones * 2 > seen.size();
                value = static_cast<uint8_t>(value | (set ? 1u << bit : 0u));
            }
            out[b] = value;
        }
    }
    return false;
}

// Fills the window from `start` on; false means aborted, not unreadable. A frame that never gets
// confirmed stays in the window, marked in windowGuess_. `start` must not lie beyond leadOut, as
// the difference becomes an unsigned count.
bool FrameReader::Verify(CdIo_t* cdio, lsn_t leadOut, lsn_t start) {
    const auto n = static_cast<uint32_t>(std::min<lsn_t>(kSecureWindowFrames, leadOut - start));
    window_.resize(n * kFrame);
    second_.resize(n * kFrame);
    windowGuess_.assign(n, false);
    windowStart_ = start;
    // Set before the data is checked, so an abort has to go through Forget, or unchecked frames
    // would be served later as confirmed.
    windowFrames_ = n;

    ReadRaw(cdio, leadOut, window_.data(), start, n, okFirst_, false);
    if (Aborted()) {
        Forget();
        return false;
    }
    BustCache(cdio, leadOut, start);
    ReadRaw(cdio, leadOut, second_.data(), start, n, okSecond_, false);
    // Comparing bytes alone would not do: a frame that failed both times is zeroed both times and
    // would look like agreement.
    const bool allRead = std::find(okFirst_.begin(), okFirst_.end(), false) == okFirst_.end() &&
                         std::find(okSecond_.begin(), okSecond_.end(), false) == okSecond_.end();
    if (allRead && std::memcmp(window_.data(), second_.data(), n * kFrame) == 0)
        return true;

    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* first = window_.data() + i * kFrame;
        const uint8_t* second = second_.data() + i * kFrame;
        const bool same = std::memcmp(first, second, kFrame) == 0;
        if (okFirst_[i] && okSecond_[i] && same)
            continue;
        // If both reads failed, this starts empty, and two rereads have to agree before the frame
        // is confirmed.
        std::vector<std::vector<uint8_t>> seen;
        if (okFirst_[i])
            seen.emplace_back(first, first + kFrame);
        if (okSecond_[i] && !(okFirst_[i] && same))
            seen.emplace_back(second, second + kFrame);
        windowGuess_[i] = !Resolve(cdio, leadOut, start + static_cast<lsn_t>(i), seen, first);
        if (Aborted()) {
            Forget();
            return false;
        }
    }
    return true;
}

// Keeps the frames before the first failure: if index 5 fails, the window holds 5 frames. The next
// window starts at the bad frame, and if that fails again it holds none, which ends the read in
// ReadFrames.
void FrameReader::ReadAhead(CdIo_t* cdio, lsn_t leadOut, lsn_t start) {
    const auto n = static_cast<uint32_t>(std::min<lsn_t>(kSecureWindowFrames, leadOut - start));
    window_.resize(n * kFrame);
    windowGuess_.assign(n, false);
    windowStart_ = start;
    ReadRaw(cdio, leadOut, window_.data(), start, n, okFirst_, true);
    windowFrames_ = static_cast<uint32_t>(std::find(okFirst_.begin(), okFirst_.end(), false) -
                                          okFirst_.begin());
}

uint32_t FrameReader::Read(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start, uint32_t count,
                           uint32_t& unconfirmed) {
    unconfirmed = 0;
    if (correction_ == 0 || count == 0)
        return ReadFrames(cdio, leadOut, data, start, count, unconfirmed);
    // The samples asked for lie `correction_` samples later in what the drive delivers: read
    // the drive's frames around them, inside the disc, and fill the rest with silence.
    const std::ptrdiff_t frame = std::ptrdiff_t{kFrame};
    // With a correction of 30 samples, frame 0 is bytes 120 to 2471 of the drive's output and
    // needs its frames 0 and 1. For the disc's last frame the final 120 bytes lie past the
    // lead-out: they stay silent, and the frame still counts as delivered.
    const std::ptrdiff_t from = std::ptrdiff_t{start} * frame + std::ptrdiff_t{correction_} * 4;
    const std::ptrdiff_t to = from + std::ptrdiff_t{count} * frame;
    const std::ptrdiff_t disc = std::ptrdiff_t{leadOut} * frame;
    const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, from >= 0 ? from / frame : -1);
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>(leadOut, (to + frame - 1) / frame);
    const auto n = static_cast<uint32_t>(std::max<std::ptrdiff_t>(0, last - first));
    uncorrected_.assign(std::size_t{n} * kFrame, 0);
    const uint32_t got = n == 0 ? 0
                                : ReadFrames(cdio, leadOut, uncorrected_.data(),
                                             static_cast<lsn_t>(first), n, unconfirmed);
    std::memset(data, 0, std::size_t{count} * kFrame);
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(from, first * frame);
    const std::ptrdiff_t end = std::min<std::ptrdiff_t>(to, (first + got) * frame);
    if (begin < end)
        std::memcpy(data + (begin - from), uncorrected_.data() + (begin - first * frame),
                    static_cast<std::size_t>(end - begin));
    if (got == n)
        return count;
    // Delivered up to the first sample the drive did not give, within the disc.
    const std::ptrdiff_t missing = std::min(disc, (first + got) * frame);
    // Only whole frames count. With a correction of 30, four frames from 10 on need the drive's
    // frames 10 to 14; if three arrive, the data ends 6936 bytes after `from`, which makes 2
    // frames.
    return static_cast<uint32_t>(std::clamp<std::ptrdiff_t>((missing - from) / frame, 0, count));
}

// Returns fewer than `count` frames after an abort or when a plain read meets a bad frame. Secure
// reading goes on past a frame it cannot read, delivering silence and adding it to `unconfirmed`.
uint32_t FrameReader::ReadFrames(CdIo_t* cdio, lsn_t leadOut, uint8_t* data, lsn_t start,
                                 uint32_t count, uint32_t& unconfirmed) {
    unconfirmed = 0;
    if (count == 0)
        return 0;
    if (!secure_ && info_.faults.Any()) {
        // A misbehaving drive answers each read anew, as a real one would.
        ReadRaw(cdio, leadOut, data, start, count, okFirst_, true);
        const auto bad = std::find(okFirst_.begin(), okFirst_.end(), false);
        return static_cast<uint32_t>(bad - okFirst_.begin());
    }
    if (info_.kind == drives::DriveKind::Virtual) {
        // A swapped disc image must not be served from the window of the old one.
        const unsigned generation = drives::VirtualMediaGeneration(info_.path);
        if (generation != windowGeneration_)
            Forget();
        windowGeneration_ = generation;
    }
    for (uint32_t done = 0; done < count;) {
        const lsn_t lba = start + static_cast<lsn_t>(done);
        // A new window begins at the very frame that is needed, not at a fixed boundary, so
        // `offset` is 0 after a refill.
        if (windowFrames_ == 0 || lba < windowStart_ ||
            lba >= windowStart_ + static_cast<lsn_t>(windowFrames_)) {
            if (Aborted())
                return done;
            // Plain reads come a few frames at a time; one read of a window serves several.
            if (secure_) {
                if (!Verify(cdio, leadOut, lba))
                    return done;
            } else {
                ReadAhead(cdio, leadOut, lba);
            }
            if (windowFrames_ == 0)
                return done; // a plain read stops at the first frame the drive cannot read
        }
        const auto offset = static_cast<uint32_t>(lba - windowStart_);
        const uint32_t n = std::min(count - done, windowFrames_ - offset);
        std::memcpy(data + std::size_t{done} * kFrame,
                    window_.data() + std::size_t{offset} * kFrame, std::size_t{n} * kFrame);
        // Counted per delivery, so a guessed frame served again from the same window is counted
        // again in that call.
        for (uint32_t i = offset; i < offset + n; ++i)
            unconfirmed += windowGuess_[i] ? 1 : 0;
        done += n;
    }
    return count;
}

} // namespace korvala::cdread
