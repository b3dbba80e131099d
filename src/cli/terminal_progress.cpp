/*
 * Keeps a map of the files in progress, fed by the job's events, and draws one bar from it. The
 * bar and the result lines share a stream, so the bar is cleared before a result is printed and
 * drawn again after it. Off a terminal the bar is never drawn, so barShown_ stays false and no
 * escape codes reach a log.
 */
#include "cli/terminal_progress.h"

#include "cli/cli_text.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvala::cli {

namespace {

int TerminalColumns() {
    winsize size{};
    // A failed call or a width under 20 columns, 0 included, falls back to 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20)
        return size.ws_col;
    return 80;
}

std::string OneLine(const QString& text) {
    QString line = text;
    // Keeps a reason of several lines on one: "a\nb" becomes "a: b".
    line.replace(QLatin1Char('\n'), QStringLiteral(": "));
    return line.toStdString();
}

} // namespace

std::string OutcomeText(const TrackResult& result) {
    const std::string file = result.file.toStdString();
    switch (result.outcome) {
    case TrackOutcome::Written: {
        QString text = Cli::tr("written: %1").arg(result.file);
        if (result.unreadableFrames > 0)
            text += Cli::tr(" (%1 frames unreadable)").arg(result.unreadableFrames);
        if (result.unconfirmedFrames > 0)
            text += Cli::tr(" (%1 frames unconfirmed)").arg(result.unconfirmedFrames);
        return Say(text);
    }
    case TrackOutcome::Skipped:
        return Say(Cli::tr("skipped: %1").arg(result.file));
    case TrackOutcome::Stopped:
        // Without an output file the line names the input instead.
        return Say(file.empty() ? Cli::tr("stopped: %1").arg(result.source)
                                : Cli::tr("stopped, removed: %1").arg(result.file));
    // Leaves the switch for the failure texts below it.
    case TrackOutcome::Failed:
        break;
    }
    // A converted file names its input and why; a track's reason ends the job and is told then.
    if (!result.source.isEmpty())
        return Say(Cli::tr("failed: %1: %2").arg(result.source, Arg(OneLine(result.reason))));
    return Say(Cli::tr("failed: %1").arg(result.file));
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

TerminalProgress::TerminalProgress(std::ostream& err, std::ostream& out, bool terminal, int files)
    : err_(err), out_(out), terminal_(terminal), files_(files) {}

// Clears a bar that is still up if the job ended without Finished; after Finished this does
// nothing.
TerminalProgress::~TerminalProgress() {
    ClearBar();
}

std::string TerminalProgress::Count(int index) const {
    return "[" + std::to_string(index + 1) + "/" + std::to_string(files_) + "] ";
}

void TerminalProgress::FileStarted(int index, int /*count*/, const QString& file) {
    // A total of 0 counts as 0 % until the first progress report arrives.
    running_[index] = Running{file.toStdString(), 0, 0};
    latest_ = index;
    if (!terminal_)
        err_ << Count(index) << file.toStdString() << '\n' << std::flush;
    Draw(true);
}

void TerminalProgress::Progress(const JobProgress& progress) {
    const auto it = running_.find(progress.index);
    // A report for a file that is not running is ignored, so it cannot bring back an entry that
    // FileFinished erased.
    if (it != running_.end()) {
        it->second.done = progress.fileDone;
        it->second.total = progress.fileTotal;
    }
    Draw(false);
}

void TerminalProgress::FileFinished(const TrackResult& result) {
    ClearBar();
    // Erased before the count goes up and the bar is redrawn, or the file would weigh in both as
    // finished and as running.
    running_.erase(result.index);
    ++finished_;
    if (result.outcome == TrackOutcome::Failed)
        ++failed_;
    err_ << Count(result.index) << OutcomeText(result) << '\n' << std::flush;
    if (result.outcome == TrackOutcome::Written)
        out_ << result.file.toStdString() << '\n' << std::flush;
    Draw(true);
}

void TerminalProgress::Finished(const JobResult& /*report*/) {
    ClearBar();
}

void TerminalProgress::Draw(bool force) {
    if (!terminal_ || running_.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    // Progress redraws at most every 100 ms; a file's start or end forces a redraw at once.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    // Each file weighs the same; a running one counts by the share of it done so far.
    double files = finished_;
    for (const auto& [index, file] : running_)
        files +=
            file.total > 0 ? static_cast<double>(file.done) / static_cast<double>(file.total) : 0.0;
    // With 4 files, one finished and one half done, 100 * 1.5 / 4 gives 37. The max avoids a
    // division by zero when the job has no files.
    const int total = std::clamp(static_cast<int>(100.0 * files / std::max(files_, 1)), 0, 100);
    // The file started last is shown while it runs, then the running one with the lowest index.
    // The map is not empty here, so begin() is valid.
    const auto shown = running_.count(latest_) != 0 ? running_.find(latest_) : running_.begin();
    const Running& file = shown->second;
    const int percent =
        file.total > 0 ? std::clamp(static_cast<int>(100 * file.done / file.total), 0, 100) : 0;
    constexpr int kBar = 24;
    // Rounded down, so 99 % fills 23 of the 24 cells and only 100 % fills the bar.
    const int filled = percent * kBar / 100;
    std::string line =
        Count(shown->first) + "[" + std::string(static_cast<std::size_t>(filled), '#') +
        std::string(static_cast<std::size_t>(kBar - filled), '-') + "] " + std::to_string(percent) +
        "% (" +
        Say(running_.size() > 1 ? Cli::tr("all %1%, %2 at once").arg(total).arg(running_.size())
                                : Cli::tr("all %1%").arg(total)) +
        ") ";
    // The file's name, shortened from the left to keep the line on one row.
    const std::size_t room = static_cast<std::size_t>(TerminalColumns() - 1);
    std::string name = file.name.substr(file.name.find_last_of('/') + 1);
    // With room for 79, a line of 50 and a name of 40, the last 26 of the name follow "...", which
    // makes 79 exactly. The second test keeps the subtraction from wrapping below zero.
    if (line.size() + name.size() > room && room > line.size() + 3)
        name = "..." + name.substr(name.size() - (room - line.size() - 3));
    line += name;
    // A line past the last column would wrap, and the erase code clears only the cursor's row.
    if (line.size() > room)
        line.resize(room);
    err_ << "\r\033[K" << line << std::flush;
    barShown_ = true;
}

void TerminalProgress::ClearBar() {
    if (barShown_)
        err_ << "\r\033[K" << std::flush;
    barShown_ = false;
}

} // namespace korvala::cli
