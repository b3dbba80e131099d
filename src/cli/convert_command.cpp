#include "cli/convert_command.h"

#include "cli/fixed_tag_writer.h"
#include "cli/help_text.h"
#include "cli/stop_signal.h"
#include "cli/stored_settings.h"
#include "cli/terminal_progress.h"
#include "encode/lame_enc.h"
#include "jobs/conversion_pool.h"
#include "jobs/wav_list_entry.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sched.h>
#include <thread>

namespace korvala::cli {

namespace {

constexpr int kMaxJobs = 64;

std::string OneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral(": "));
    return line.toStdString();
}

// The run on standard error: on a terminal one bar for the whole run, redrawn in place;
// otherwise a line when a file starts. Either way a line when a file ends, in the order of the
// files, and its MP3 on standard output when written.
class ConvertProgress final : public ConversionPoolObserver {
public:
    ConvertProgress(Session& session, const std::vector<WavConversion>& tasks, bool terminal)
        : session_(session), tasks_(tasks), terminal_(terminal), audio_(tasks.size()),
          done_(tasks.size()), started_(tasks.size()), announced_(tasks.size(), false) {}

    ~ConvertProgress() override { ClearBar(); }

    void FileStarted(std::size_t index, const QString&, uint64_t audioBytes) override {
        audio_[index] = audioBytes;
        started_[index] = true;
    }
    void BytesDone(std::size_t index, uint64_t bytes) override { done_[index] = bytes; }

    void FileFinished(std::size_t index, const WavFileResult& result) override {
        Announce();
        ClearBar();
        ++finished_;
        std::ostream& err = session_.err();
        err << Count(index);
        switch (result.outcome) {
        case TrackOutcome::Written:
            err << "written: " << result.file.toStdString() << '\n';
            session_.out() << result.file.toStdString() << '\n' << std::flush;
            break;
        case TrackOutcome::Skipped:
        case TrackOutcome::Stopped:
            if (result.file.isEmpty())
                err << "stopped: " << tasks_[index].input.toStdString() << '\n';
            else
                err << "stopped, removed: " << result.file.toStdString() << '\n';
            break;
        case TrackOutcome::Failed:
            ++failed_;
            err << "failed: " << tasks_[index].input.toStdString() << ": " << OneLine(result.reason)
                << '\n';
            break;
        }
        err << std::flush;
        Draw(true);
    }

    bool Poll() override {
        Announce();
        Draw(false);
        return StopSignal::Requested();
    }

    int Failed() const { return failed_; }

private:
    std::string Count(std::size_t index) const {
        return "[" + std::to_string(index + 1) + "/" + std::to_string(tasks_.size()) + "] ";
    }

    // Plain output names each file once it has started.
    void Announce() {
        if (terminal_)
            return;
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            if (started_[i] && !announced_[i]) {
                announced_[i] = true;
                session_.err() << Count(i) << tasks_[i].input.toStdString() << '\n' << std::flush;
            }
        }
    }

    void Draw(bool force) {
        if (!terminal_ || finished_ == tasks_.size())
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        // Each file weighs the same; a file counts by the share of its audio encoded so far.
        // Files reported or wholly encoded count as done, whatever order they end in.
        double files = static_cast<double>(finished_);
        std::size_t done = finished_;
        int running = 0;
        for (std::size_t i = finished_; i < tasks_.size(); ++i) {
            const uint64_t audio = audio_[i];
            if (!started_[i] || audio == 0)
                continue;
            const uint64_t bytes = done_[i];
            files += static_cast<double>(bytes) / static_cast<double>(audio);
            if (bytes < audio)
                ++running;
            else
                ++done;
        }
        const int percent = std::clamp(
            static_cast<int>(100.0 * files / static_cast<double>(tasks_.size())), 0, 100);
        constexpr int kBar = 24;
        const int filled = percent * kBar / 100;
        session_.err() << "\r\033[K[" << done << "/" << tasks_.size() << "] ["
                       << std::string(static_cast<std::size_t>(filled), '#')
                       << std::string(static_cast<std::size_t>(kBar - filled), '-') << "] "
                       << percent << "% (" << running << " converting)" << std::flush;
        barShown_ = true;
    }

    void ClearBar() {
        if (barShown_)
            session_.err() << "\r\033[K" << std::flush;
        barShown_ = false;
    }

    Session& session_;
    const std::vector<WavConversion>& tasks_;
    bool terminal_;
    // Written by the workers, read here.
    std::vector<std::atomic<uint64_t>> audio_;
    std::vector<std::atomic<uint64_t>> done_;
    std::vector<std::atomic<bool>> started_;
    std::vector<bool> announced_;
    std::size_t finished_ = 0;
    int failed_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// The processors this process may run on (taskset, a container's cpuset), else all online.
int DefaultJobs() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    unsigned cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                         ? static_cast<unsigned>(CPU_COUNT(&allowed))
                         : std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1U, static_cast<unsigned>(kMaxJobs)));
}

} // namespace

int RunConvert(Session& session, const ParsedCommand& command) {
    int jobs = DefaultJobs();
    if (const auto value = command.Value("jobs")) {
        const auto parsed = ParseInteger(*value, 1, kMaxJobs);
        if (!parsed)
            return session.UsageError(command, "--jobs takes a number from 1 to " +
                                                   std::to_string(kMaxJobs) + ", not '" + *value +
                                                   "'");
        jobs = *parsed;
    }
    if (command.operands.empty())
        return session.UsageError(command, "no WAV files given");

    TLameEnc& encoder = session.engine().LameEnc();
    if (!encoder.IsLoaded())
        return session.Fail(encoder.LastFailure().message.toStdString());
    std::string error;
    const auto stored = LoadStoredSettings(encoder, error);
    if (!stored)
        return session.Fail(error);
    std::string folderText = stored->encode.mp3Path.toStdString();
    if (const auto output = command.Value("output"))
        folderText = *output;
    // Stored folders end in "/"; a clean one makes the printed paths plain.
    const QString folder = QDir::cleanPath(QString::fromStdString(folderText));
    if (folderText.empty() || !QDir(folder).exists())
        return session.Fail("the output folder " + folderText + " does not exist");

    std::vector<WavConversion> tasks;
    for (const std::string& operand : command.operands) {
        const QString path = QString::fromStdString(operand);
        tasks.push_back(
            {path, folder, WavOutputName(path), stored->cddb.useId3v2, stored->cddb.useId3v1, -1});
    }

    // The engine's encoder is the first stream; every other worker gets one set up alike.
    const std::size_t workers = std::min(static_cast<std::size_t>(jobs), tasks.size());
    std::vector<std::unique_ptr<TLameEnc>> extra;
    std::vector<TLameEnc*> encoders{&encoder};
    while (encoders.size() < workers) {
        auto another = std::make_unique<TLameEnc>();
        if (!another->IsLoaded())
            return session.Fail(another->LastFailure().message.toStdString());
        another->CopySettings(encoder);
        encoders.push_back(another.get());
        extra.push_back(std::move(another));
    }

    // The window's tag page is not stored: the tags carry each file's name and nothing else.
    FixedTagWriter tags({});
    ConversionPool pool(encoders);
    std::vector<WavFileResult> results;
    int failed = 0;
    {
        const StopSignal stop;
        ConvertProgress progress(session, tasks, StderrIsTerminal());
        results = pool.Run(tasks, tags, progress);
        failed = progress.Failed();
    }

    const bool stopped =
        std::any_of(results.begin(), results.end(),
                    [](const auto& r) { return r.outcome == TrackOutcome::Stopped; }) ||
        results.size() < tasks.size();
    if (stopped) {
        if (failed > 0)
            session.dialogs().error(QStringLiteral("%1 of %2 files could not be converted")
                                        .arg(failed)
                                        .arg(tasks.size()));
        session.dialogs().information(QStringLiteral("stopped"));
        return StopSignal::ExitStatus();
    }
    if (failed > 0)
        return session.Fail(std::to_string(failed) + " of " + std::to_string(tasks.size()) +
                            " files could not be converted");
    return kExitOk;
}

} // namespace korvala::cli
