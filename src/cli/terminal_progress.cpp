#include "cli/terminal_progress.h"

#include "cli/stop_signal.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvala::cli {

namespace {

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20)
        return size.ws_col;
    return 80;
}

const char* OutcomeText(TrackOutcome outcome) {
    switch (outcome) {
    case TrackOutcome::Written:
        return "written";
    case TrackOutcome::Skipped:
        return "skipped";
    case TrackOutcome::Stopped:
        return "stopped, removed";
    case TrackOutcome::Failed:
        break;
    }
    return "failed";
}

} // namespace

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

TerminalProgress::TerminalProgress(std::ostream& err, bool terminal)
    : err_(err), terminal_(terminal) {}

TerminalProgress::~TerminalProgress() {
    Finish();
}

void TerminalProgress::SetCurrentText(const QString& text) {
    // The dialog pads its label with spaces.
    file_ = text.trimmed().toStdString();
    // The bar starts over with each file, before the job says so.
    currentPos_ = currentMin_;
}

void TerminalProgress::SetTotalText(const QString& text) {
    // The job counts a file right after naming it.
    count_ = text.toStdString();
    if (!terminal_ && !file_.empty())
        err_ << "[" << count_ << "] " << file_ << '\n' << std::flush;
    Draw(true);
}

void TerminalProgress::SetCurrentRange(int minimum, int maximum) {
    currentMin_ = minimum;
    currentMax_ = maximum;
}

void TerminalProgress::SetCurrentPosition(int position) {
    currentPos_ = position;
    Draw(false);
}

void TerminalProgress::SetTotalRange(int minimum, int maximum) {
    totalMin_ = minimum;
    totalMax_ = maximum;
}

void TerminalProgress::SetTotalPosition(int position) {
    totalPos_ = position;
    Draw(false);
}

void TerminalProgress::Pump() {
    stop_ = StopSignal::Requested();
}

int TerminalProgress::Percent(int position, int minimum, int maximum) const {
    if (maximum <= minimum)
        return 0;
    return std::clamp(static_cast<int>(100LL * (position - minimum) / (maximum - minimum)), 0, 100);
}

void TerminalProgress::Draw(bool force) {
    if (!terminal_ || file_.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    const int percent = Percent(currentPos_, currentMin_, currentMax_);
    const int totalPercent = Percent(totalPos_, totalMin_, totalMax_);
    constexpr int kBar = 24;
    const int filled = percent * kBar / 100;
    std::string line = "[" + count_ + "] [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBar - filled), '-') + "] " +
                       std::to_string(percent) + "% (all " + std::to_string(totalPercent) + "%) ";
    // The file's name, shortened from the left to keep the line on one row.
    const std::size_t room = static_cast<std::size_t>(TerminalColumns() - 1);
    std::string name = file_.substr(file_.find_last_of('/') + 1);
    if (line.size() + name.size() > room && room > line.size() + 3)
        name = "..." + name.substr(name.size() - (room - line.size() - 3));
    line += name;
    if (line.size() > room)
        line.resize(room);
    err_ << "\r\033[K" << line << std::flush;
    barShown_ = true;
}

void TerminalProgress::ClearBar() {
    if (barShown_)
        err_ << "\r\033[K";
    barShown_ = false;
}

void TerminalProgress::TrackFinished(const TrackResult& result) {
    ClearBar();
    err_ << "[" << count_ << "] " << OutcomeText(result.outcome) << ": "
         << result.file.toStdString();
    if (result.unreadableFrames > 0)
        err_ << " (" << result.unreadableFrames << " frames unreadable)";
    err_ << '\n' << std::flush;
}

void TerminalProgress::Finish() {
    ClearBar();
}

} // namespace korvala::cli
