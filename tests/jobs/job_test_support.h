#pragma once

// Hosts for driving the jobs without a window: a progress host that records what a dialog
// would show and presses Skip or Stop where a test says, and the inputs a window would give.

#include "jobs/job_interfaces.h"
#include "tags/track_tags.h"

#include <QString>
#include <functional>
#include <vector>

namespace korvala::test {

class RecordingProgress final : public ProgressHost {
public:
    void SetCurrentText(const QString& text) override { currentText = text; }
    void SetTotalText(const QString& text) override {
        totalText = text;
        totalTexts.push_back(text);
    }
    void SetCurrentRange(int minimum, int maximum) override {
        currentMin = minimum;
        currentMax = maximum;
    }
    void SetCurrentPosition(int position) override { currentPosition = position; }
    void SetTotalRange(int minimum, int maximum) override {
        totalMin = minimum;
        totalMax = maximum;
    }
    void SetTotalPosition(int position) override {
        totalPosition = position;
        totalPositions.push_back(position);
    }
    void Pump() override {
        ++pumps;
        if (onPump)
            onPump(*this);
    }
    bool SkipRequested() const override { return skip; }
    void ClearSkip() override { skip = false; }
    bool StopRequested() const override { return stop; }

    QString currentText, totalText;
    std::vector<QString> totalTexts;
    std::vector<int> totalPositions;
    int currentMin = 0, currentMax = 0, currentPosition = 0;
    int totalMin = 0, totalMax = 0, totalPosition = 0;
    int pumps = 0;
    bool skip = false, stop = false;
    std::function<void(RecordingProgress&)> onPump;
};

// Fixed common fields, written around the title the job gives.
class FixedTags final : public TrackTagWriter {
public:
    bool WriteID3v2Tag(const QString& path, const QString& title, int trackIndex) override {
        return korvala::WriteID3v2Tag(path, title, fields, trackIndex);
    }
    bool WriteID3v1Tag(const QString& path, const QString& title, int trackIndex) override {
        return korvala::WriteID3v1Tag(path, title, fields, trackIndex);
    }
    TTagFields fields;
};

class FakeExtractInput final : public ExtractInput {
public:
    struct Row {
        bool ticked;
        QString caption;
    };
    int RowCount() const override { return static_cast<int>(rows.size()); }
    bool RowTicked(int row) const override { return rows.at(row).ticked; }
    QString RowCaption(int row) const override { return rows.at(row).caption; }
    std::optional<TTrackInfo> TrackRecord(int row) const override {
        if (row < 0 || row >= static_cast<int>(table.size()))
            return std::nullopt;
        return table[static_cast<std::size_t>(row)];
    }
    int Drive() const override { return drive; }
    OutputFormat Format() const override { return format; }
    QString Mp3Folder() const override { return mp3Folder; }
    QString WavFolder() const override { return wavFolder; }
    bool UseID3v2() const override { return v2; }
    bool UseID3v1() const override { return v1; }

    std::vector<Row> rows;
    std::vector<TTrackInfo> table;
    int drive = 0;
    OutputFormat format = OutputFormat::Wav;
    QString mp3Folder, wavFolder;
    bool v2 = true, v1 = true;
};

} // namespace korvala::test
