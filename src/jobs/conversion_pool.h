#pragma once

// Several WAV files to MP3 at once: a bounded set of workers, each converting one file at a time
// through ConvertWavFile on an encoder of its own. Files are handed out in the order given and
// their results reported in that order, whichever finishes first.

#include "jobs/convert_job.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvala {

class TLameEnc;

// What a run reports. The worker calls may come from several threads at once.
class ConversionPoolObserver {
public:
    virtual ~ConversionPoolObserver() = default;
    // Worker thread: file `index` is open and its output created.
    virtual void FileStarted(std::size_t /*index*/, const QString& /*output*/,
                             uint64_t /*audioBytes*/) {}
    // Worker thread: PCM bytes of file `index` encoded and written so far.
    virtual void BytesDone(std::size_t /*index*/, uint64_t /*bytes*/) {}
    // Calling thread: once for each file handed out, in the order of the files.
    virtual void FileFinished(std::size_t index, const WavFileResult& result) = 0;
    // Calling thread, about every kPollIntervalMs while files convert: the place to redraw a
    // bar and to look for a Stop. True stops every worker.
    virtual bool Poll() { return false; }
};

class ConversionPool {
public:
    static constexpr int kPollIntervalMs = 20;

    // One worker per encoder, at most one per file. Each encoder must be loaded and configured
    // alike, and is used by its worker alone while Run lasts. At least one.
    explicit ConversionPool(std::vector<TLameEnc*> encoders);
    ConversionPool(const ConversionPool&) = delete;
    ConversionPool& operator=(const ConversionPool&) = delete;

    // Converts `tasks` and returns when every worker has ended. A failed file is reported and
    // the others go on. After a Stop no further file is handed out and every file in progress
    // ends within one encoder chunk, leaving no new file (see ConvertWavFile). Gives the results
    // of the files handed out, in order; a file held back by the Stop has none. `tags` is used
    // by every worker at once and must allow that. Two files with the same output are converted
    // one after the other, so the later one replaces the earlier, as in the WAV list.
    std::vector<WavFileResult> Run(const std::vector<WavConversion>& tasks, TrackTagWriter& tags,
                                   ConversionPoolObserver& observer);

    // Any thread, also during Run: as Poll() answering true. A pool once stopped stays
    // stopped: a later Run hands out nothing.
    void RequestStop();

private:
    std::vector<TLameEnc*> encoders_;
    std::atomic<bool> stop_{false};
};

} // namespace korvala
