#include "app/convert_dialog.h"

#include "common/user_dialogs.h"
#include "ui_convert_dialog.h"

#include <QCloseEvent>
#include <QTimer>

namespace korvala {

void JobEvents::FileStarted(int index, int count, const QString& file) {
    Post(FileStartedEvent{index, count, file});
}

void JobEvents::Progress(const JobProgress& progress) {
    {
        const std::lock_guard lock(mutex_);
        if (!events_.empty()) {
            if (auto* pending = std::get_if<JobProgress>(&events_.back())) {
                // A file's own bar is kept apart from a bare total: neither may hide the other.
                if (pending->index == progress.index || progress.index >= 0) {
                    *pending = progress;
                } else {
                    pending->totalDone = progress.totalDone;
                    pending->totalTotal = progress.totalTotal;
                }
                return; // the one on its way carries the latest values
            }
        }
    }
    Post(progress);
}

void JobEvents::Activity(const QString& text) {
    Post(ActivityEvent{text});
}

void JobEvents::FileFinished(const TrackResult& result) {
    Post(result);
}

void JobEvents::Finished(const JobResult& report) {
    Post(report);
}

void JobEvents::Post(Event event) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        wake = events_.empty();
        events_.push_back(std::move(event));
    }
    // One wake-up drains everything queued by then. The events cross threads under the lock,
    // not inside Qt's queued call, and the call is made by name so that Qt alone allocates and
    // frees it: a thread checker sees neither Qt's own locks nor, then, what they guard.
    if (wake)
        QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void JobEvents::Deliver() {
    std::deque<Event> events;
    {
        const std::lock_guard lock(mutex_);
        events.swap(events_);
    }
    for (const Event& event : events) {
        if (const auto* started = std::get_if<FileStartedEvent>(&event))
            emit fileStarted(started->index, started->count, started->file);
        else if (const auto* progress = std::get_if<JobProgress>(&event))
            emit progressed(*progress);
        else if (const auto* said = std::get_if<ActivityEvent>(&event))
            emit activity(said->text);
        else if (const auto* result = std::get_if<TrackResult>(&event))
            emit fileFinished(*result);
        else if (const auto* report = std::get_if<JobResult>(&event))
            emit finished(*report);
    }
}

TfrmConvert::TfrmConvert(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmConvert>()), dialogs_(dialogs),
      timer1_(std::make_unique<QTimer>()), events_(std::make_unique<JobEvents>()) {
    ui_->setupUi(this);
    setFixedSize(386, 260);
    // A fixed border: no maximise, and the close button is there but does nothing (closeEvent).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    timer1_->setInterval(100);
    // Coarse timers may fire up to 5 % early; the dialog stays up its whole 100 ms.
    timer1_->setTimerType(Qt::PreciseTimer);
    connect(timer1_.get(), &QTimer::timeout, this, &TfrmConvert::Timer1Timer);
    connect(ui_->btnSkip, &QPushButton::clicked, this, &TfrmConvert::btnSkipClick);
    connect(ui_->btnStop, &QPushButton::clicked, this, &TfrmConvert::btnStopClick);

    connect(events_.get(), &JobEvents::fileStarted, this,
            [this](int index, int count, const QString& file) {
                ui_->lblCurrent->setText(file + QStringLiteral("      "));
                ui_->lblTotal->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
            });
    connect(events_.get(), &JobEvents::progressed, this, [this](const JobProgress& p) {
        if (p.index >= 0) {
            ui_->pbCurrent->setRange(0, static_cast<int>(p.fileTotal));
            ui_->pbCurrent->setValue(static_cast<int>(p.fileDone));
        }
        ui_->pbTotal->setRange(0, static_cast<int>(p.totalTotal));
        ui_->pbTotal->setValue(static_cast<int>(p.totalDone));
    });
    connect(events_.get(), &JobEvents::activity, this,
            [this](const QString& text) { ui_->lblCurrent->setText(text); });
    connect(events_.get(), &JobEvents::fileFinished, this, [this](const TrackResult& result) {
        if (result.outcome == TrackOutcome::Skipped)
            ui_->pbCurrent->setValue(0);
    });
    connect(events_.get(), &JobEvents::finished, this, &TfrmConvert::JobFinished);
}

TfrmConvert::~TfrmConvert() = default;

void TfrmConvert::SetCaption(const QString& caption) {
    ui_->suiGroupBox1->setTitle(caption);
}

int TfrmConvert::RunJob(Job& job, Report report) {
    job_ = &job;
    report_ = std::move(report);
    ranThisShowing_ = false;
    successMessage_.clear();
    const int result = exec();
    job_ = nullptr;
    report_ = nullptr;
    return result;
}

void TfrmConvert::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Queued, so the job starts once the dialog is up; the flag keeps later activations of the
    // same showing (after a message box, or on coming back to the window) from running it again.
    if (!ranThisShowing_) {
        ranThisShowing_ = true;
        QMetaObject::invokeMethod(this, &TfrmConvert::Activate, Qt::QueuedConnection);
    }
}

void TfrmConvert::Activate() {
    if (!isVisible() || job_ == nullptr)
        return;
    jobRunning_ = true;
    job_->Start(*events_);
}

void TfrmConvert::JobFinished(const JobResult& report) {
    if (job_ != nullptr)
        job_->Wait();
    jobRunning_ = false;
    const bool succeeded = report_ ? report_(report) : false;
    if (stopRequested_)
        return; // the timer Stop started closes the dialog
    if (succeeded)
        dialogs_.information(successMessage_.isEmpty() ? tr("Complete Success!") : successMessage_);
    timer1_->start();
}

void TfrmConvert::btnSkipClick() {
    if (jobRunning_ && job_ != nullptr)
        job_->SkipCurrent();
}

void TfrmConvert::btnStopClick() {
    stopRequested_ = true;
    if (jobRunning_ && job_ != nullptr)
        job_->Stop();
    timer1_->start();
}

void TfrmConvert::Timer1Timer() {
    // A Stop is never lost: the dialog stays until the job has ended.
    if (jobRunning_)
        return;
    stopRequested_ = false;
    timer1_->stop();
    done(QDialog::Accepted);
}

void TfrmConvert::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void TfrmConvert::reject() {
    // Escape and the title bar's close button neither skip nor stop a job.
}

} // namespace korvala
