#pragma once

#include "jobs/job.h"

#include <QDialog>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace Ui {
class TfrmConvert;
}
class QTimer;

namespace korvala {

class UserDialogs;

// A job's events re-emitted as signals on the window's thread, in the order the job told them.
// Progress collapses to the latest value while one is still on its way.
class JobEvents final : public QObject, public JobObserver {
    Q_OBJECT

public:
    void FileStarted(int index, int count, const QString& file) override;
    void Progress(const JobProgress& progress) override;
    void Activity(const QString& text) override;
    void FileFinished(const TrackResult& result) override;
    void Finished(const JobResult& report) override;

signals:
    void fileStarted(int index, int count, const QString& file);
    void progressed(const korvala::JobProgress& progress);
    void activity(const QString& text);
    void fileFinished(const korvala::TrackResult& result);
    void finished(const korvala::JobResult& report);

private:
    struct FileStartedEvent {
        int index;
        int count;
        QString file;
    };
    struct ActivityEvent {
        QString text;
    };
    using Event =
        std::variant<FileStartedEvent, JobProgress, ActivityEvent, TrackResult, JobResult>;

    void Post(Event event);
    Q_INVOKABLE void Deliver();

    std::mutex mutex_;
    std::deque<Event> events_; // in the order the job told them
};

// The modal dialog the long jobs run under, created hidden at start-up and reused: labels and
// bars keep the last job's values until the next job writes them. Each showing starts its job
// once, from the activation that follows the show, shows its events, and ends through Timer1.
class TfrmConvert : public QDialog {
    Q_OBJECT

public:
    // What the front end makes of a finished job: true when it is reported as a success (the
    // dialog then shows the success message). It shows its own failure messages.
    using Report = std::function<bool(const JobResult&)>;

    explicit TfrmConvert(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmConvert() override;

    // The group box caption ("Extracting...", "Converting...").
    void SetCaption(const QString& caption);
    // Shows the dialog modally, runs `job` under it and returns when Timer1 has closed it.
    int RunJob(Job& job, Report report);
    // What a successful job of this showing reports, when it has more to say than
    // "Complete Success!" (the report sets it).
    void SetSuccessMessage(const QString& message) { successMessage_ = message; }

    bool JobRunning() const { return jobRunning_; }
    QTimer* Timer1() const { return timer1_.get(); }

public slots:
    void btnSkipClick();
    void btnStopClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Activate();
    void JobFinished(const JobResult& report);

    std::unique_ptr<Ui::TfrmConvert> ui_;
    UserDialogs& dialogs_;
    std::unique_ptr<QTimer> timer1_;
    std::unique_ptr<JobEvents> events_;
    Job* job_ = nullptr;
    Report report_;
    bool stopRequested_ = false;
    bool jobRunning_ = false;
    bool ranThisShowing_ = false;
    QString successMessage_;
};

} // namespace korvala
