#pragma once

// WAV files to MP3: each file through the pipeline (WAV source -> MP3 writer) on one of a bounded
// set of workers, each with an encoder stream of its own. Files are handed out in the order given
// and reported finished in that order, whichever ends first.

#include "cd/wav_file.h"
#include "jobs/job.h"
#include "jobs/pipeline.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace korvala {

class TLameEnc;

struct ConvertFile {
    QString input; // the WAV (or FLAC) file; only ever read
    QString name;  // the output's name less its extension, and its title
};

struct ConvertRequest {
    std::vector<ConvertFile> files;
    QString folder; // where the MP3s go
    bool useID3v2 = true;
    bool useID3v1 = true;
    TTagFields fields;
    // MP3 for the window's page; the CLI may ask for FLAC or Opus, from WAV or FLAC files.
    OutputFormat format = OutputFormat::Mp3;
    EncoderSettings mp3; // for OutputFormat::Mp3: what every worker's encoder is configured with
    int flacLevel = 5;
    int opusBitrate = 160;
    // An MP3 that cannot be created or written, or an encoder failure, ends the whole job (the
    // window); otherwise the file fails and the others go on (the CLI).
    bool endOnOutputFailure = true;
};

// Converts the request's files: an input that cannot be converted fails alone and the others go
// on. After a Stop no file is handed out and every file in progress ends within one encoder
// chunk, leaving no new file. Two files with the same output are converted one after the other,
// so the later one replaces the earlier. A failed input's result has an empty `file` and the
// failure's text in `reason`. The report's message lists the inputs that could not be converted.
class ConvertJob final : public Job {
public:
    // One worker per encoder, at most one per file. Each encoder must be loaded, and is used by
    // its worker alone while the job runs, configured from the request. At least one.
    ConvertJob(ConvertRequest request, std::vector<TLameEnc*> encoders)
        : request_(std::move(request)), encoders_(std::move(encoders)) {}
    ~ConvertJob() override { Join(); }

protected:
    JobResult Run(JobControl& control, JobObserver& observer) override;

private:
    const ConvertRequest request_;
    std::vector<TLameEnc*> encoders_;
};

} // namespace korvala
