#include "app/convert_dialog.h"

#include "common/user_dialogs.h"
#include "ui_convert_dialog.h"

#include <QCloseEvent>
#include <QTimer>

namespace korvala {

void JobEvents::FileStarted(int index, int count, const QString& file) {
    QMetaObject::invokeMethod(
        this, [this, index, count, file] { emit fileStarted(index, count, file); },
        Qt::QueuedConnection);
}

void JobEvents::Progress(const JobProgress& progress) {
    {
        const std::lock_guard lock(mutex_);
        const bool posted = pending_.has_value();
        // A file's own bar is kept apart from a bare total: neither may hide the other.
        if (posted && (pending_->index == progress.index || progress.index >= 0)) {
            pending_ = progress;
            return;
        }
        if (posted) {
            pending_->totalDone = progress.totalDone;
            pending_->totalTotal = progress.totalTotal;
            return;
        }
        pending_ = progress;
    }
    QMetaObject::invokeMethod(this, &JobEvents::DeliverProgress, Qt::QueuedConnection);
}

void JobEvents::DeliverProgress() {
    JobProgress progress;
    {
        const std::lock_guard lock(mutex_);
        if (!pending_)
            return;
        progress = *pending_;
        pending_.reset();
    }
    emit progressed(progress);
}

void JobEvents::Activity(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { emit activity(text); }, Qt::QueuedConnection);
}

void JobEvents::FileFinished(const TrackResult& result) {
    // Whatever progress is still on its way belongs before the file's end.
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            DeliverProgress();
            emit fileFinished(result);
        },
        Qt::QueuedConnection);
}

void JobEvents::Finished(const JobResult& report) {
    QMetaObject::invokeMethod(
        this,
        [this, report] {
            DeliverProgress();
            emit finished(report);
        },
        Qt::QueuedConnection);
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
