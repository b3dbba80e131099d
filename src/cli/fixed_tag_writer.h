#pragma once

#include "jobs/job_interfaces.h"
#include "tags/track_tags.h"

#include <utility>

namespace korvala::cli {

// The same common fields for every file, fixed before the job starts. It changes nothing after
// construction, so conversion workers may write tags through it at the same time.
class FixedTagWriter final : public TrackTagWriter {
public:
    explicit FixedTagWriter(TTagFields fields) : fields_(std::move(fields)) {}
    bool WriteID3v2Tag(const QString& path, const QString& title, int trackIndex) override {
        return korvala::WriteID3v2Tag(path, title, fields_, trackIndex);
    }
    bool WriteID3v1Tag(const QString& path, const QString& title, int trackIndex) override {
        return korvala::WriteID3v1Tag(path, title, fields_, trackIndex);
    }

private:
    const TTagFields fields_;
};

} // namespace korvala::cli
