#pragma once

#include "jobs/job_interfaces.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmConvert;
}
class QTimer;

namespace korvala {

class UserDialogs;

// The modal dialog the long jobs run under, created hidden at start-up and reused: labels and
// bars keep the last job's values until the next job writes them. Each showing runs its job
// once, from the activation that follows the show; every showing ends through Timer1.
class TfrmConvert : public QDialog, public ProgressHost {
    Q_OBJECT

public:
    // A job: true when it ended in a way that is reported as a success. It shows its own
    // failure messages.
    using Job = std::function<bool()>;

    explicit TfrmConvert(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmConvert() override;

    // The group box caption ("Extracting...", "Converting...").
    void SetCaption(const QString& caption);
    // The job the next showing runs (ExtractActivate / WavToMp3Activate set it).
    void SetActivation(Job job) { activation_ = std::move(job); }
    // Shows the dialog modally; returns when Timer1 has closed it.
    int ShowModal();
    // What a successful job of this showing reports, when it has more to say than
    // "Complete Success!" (a job sets it while it runs).
    void SetSuccessMessage(const QString& message) { successMessage_ = message; }

    // ProgressHost
    void SetCurrentText(const QString& text) override;
    void SetTotalText(const QString& text) override;
    void SetCurrentRange(int minimum, int maximum) override;
    void SetCurrentPosition(int position) override;
    void SetTotalRange(int minimum, int maximum) override;
    void SetTotalPosition(int position) override;
    void Pump() override;
    bool SkipRequested() const override { return skipRequested_; }
    void ClearSkip() override { skipRequested_ = false; }
    bool StopRequested() const override { return stopRequested_; }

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

    std::unique_ptr<Ui::TfrmConvert> ui_;
    UserDialogs& dialogs_;
    std::unique_ptr<QTimer> timer1_;
    Job activation_;
    bool skipRequested_ = false;
    bool stopRequested_ = false;
    bool jobRunning_ = false;
    bool ranThisShowing_ = false;
    QString successMessage_;
};

} // namespace korvala
