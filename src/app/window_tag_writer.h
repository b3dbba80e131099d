/*
 * Writes track tags with common fields fetched through a callback at each write, so they are those
 * of that moment and not of construction.
 */
#pragma once

#include "jobs/job_interfaces.h"
#include "tags/track_tags.h"

#include <functional>
#include <utility>

namespace korvala {

// The tag page's common fields, read when each tag is written.
class WindowTagWriter final : public TrackTagWriter {
public:
    explicit WindowTagWriter(std::function<TTagFields()> fields) : fields_(std::move(fields)) {}
    bool WriteID3v2Tag(const QString& path, const QString& title, int trackIndex) override {
        // Without korvala:: the member of the same name would hide the free function, and the four
        // arguments would not fit it.
        return korvala::WriteID3v2Tag(path, title, fields_(), trackIndex);
    }
    bool WriteID3v1Tag(const QString& path, const QString& title, int trackIndex) override {
        return korvala::WriteID3v1Tag(path, title, fields_(), trackIndex);
    }

private:
    std::function<TTagFields()> fields_;
};

} // namespace korvala
