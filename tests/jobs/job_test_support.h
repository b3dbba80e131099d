#pragma once

// A recording front end for the jobs: it keeps every event in order, shows them as the progress
// dialog would (labels and bars), and presses Skip or Stop where a test says. It is told on the
// job's own thread, so a press lands before the job's next read.

#include "cd/cd_rip.h"
#include "jobs/extract_job.h"
#include "jobs/job.h"
#include "tags/track_tags.h"

#include <QString>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace korvala::test {

class RecordingProgress final : public JobObserver {
public:
    void FileStarted(int index, int count, const QString& file) override {
        const std::lock_guard lock(mutex);
        events.push_back("started " + std::to_string(index));
        currentText = file + QStringLiteral("      ");
        totalText = QStringLiteral("%1/%2").arg(index + 1).arg(count);
        totalTexts.push_back(totalText);
        Hook();
    }
    void Progress(const JobProgress& p) override {
        const std::lock_guard lock(mutex);
        if (p.index >= 0) {
            currentMin = 0;
            currentMax = static_cast<int>(p.fileTotal);
            currentPosition = static_cast<int>(p.fileDone);
        }
        totalMin = 0;
        totalMax = static_cast<int>(p.totalTotal);
        if (totalPositions.empty() || totalPositions.back() != p.totalDone)
            totalPositions.push_back(static_cast<int>(p.totalDone));
        totalPosition = static_cast<int>(p.totalDone);
        ++progressEvents;
        Hook();
    }
    void Activity(const QString& text) override {
        const std::lock_guard lock(mutex);
        events.push_back("activity");
        currentText = text;
    }
    void FileFinished(const TrackResult& result) override {
        const std::lock_guard lock(mutex);
        static const char* const kOutcomes[] = {"written", "skipped", "stopped", "failed"};
        events.push_back(std::string(kOutcomes[static_cast<int>(result.outcome)]) + " " +
                         std::to_string(result.index));
        if (result.outcome == TrackOutcome::Skipped)
            currentPosition = 0;
        files.push_back(result);
        Hook();
    }
    void Finished(const JobResult& r) override {
        const std::lock_guard lock(mutex);
        events.push_back("finished");
        report = r;
    }

    void Stop() { control != nullptr ? control->RequestStop() : job->Stop(); }
    void Skip() { control != nullptr ? control->RequestSkip() : job->SkipCurrent(); }

    std::recursive_mutex mutex; // workers of a conversion report at once
    std::vector<std::string> events;
    std::vector<TrackResult> files;
    JobResult report;
    QString currentText, totalText;
    std::vector<QString> totalTexts;
    std::vector<int> totalPositions;
    int currentMin = 0, currentMax = 0, currentPosition = 0;
    int totalMin = 0, totalMax = 0, totalPosition = 0;
    int progressEvents = 0;
    JobControl* control = nullptr; // a job run on the test's thread
    Job* job = nullptr;            // else the job on its worker thread
    // Runs `j` on its worker thread, told to this recorder, until it has ended.
    JobResult RunOnWorker(Job& j) {
        job = &j;
        j.Start(*this);
        j.Wait();
        job = nullptr;
        return report;
    }
    // Called after each file event and progress, on the job's thread.
    std::function<void(RecordingProgress&)> onEvent;

private:
    void Hook() {
        if (onEvent)
            onEvent(*this);
    }
};

// A track list as a window would hold it, made into the request Extract takes.
struct FakeExtractInput {
    struct Row {
        bool ticked;
        QString caption;
    };
    ExtractRequest Request(const TTagFields& fields, bool exact) const {
        ExtractRequest request;
        request.drive = drive;
        request.format = format;
        request.mp3 = mp3;
        request.mp3Folder = mp3Folder;
        request.wavFolder = wavFolder;
        request.useID3v2 = v2;
        request.useID3v1 = v1;
        request.exact = exact;
        for (std::size_t row = 0; row < rows.size() && row < table.size(); ++row) {
            if (!rows[row].ticked)
                continue;
            const TTrackInfo& t = table[row];
            const int r = static_cast<int>(row);
            request.tracks.push_back({r, t.Number, t.StartLBA, t.Frames, rows[row].caption,
                                      FileTags{fields, rows[row].caption, r}});
        }
        return request;
    }

    std::vector<Row> rows;
    std::vector<TTrackInfo> table;
    int drive = 0;
    OutputFormat format = OutputFormat::Wav;
    EncoderSettings mp3;
    QString mp3Folder, wavFolder;
    bool v2 = true, v1 = true;
};

} // namespace korvala::test
