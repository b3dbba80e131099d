#include "app/convert_dialog.h"

#include "common/user_dialogs.h"
#include "ui_convert_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace korvala {

TfrmConvert::TfrmConvert(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmConvert>()), dialogs_(dialogs),
      timer1_(std::make_unique<QTimer>()) {
    ui_->setupUi(this);
    setFixedSize(386, 260);
    // A fixed border: no maximise, and the close button is there but does nothing (closeEvent).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    timer1_->setInterval(100);
    connect(timer1_.get(), &QTimer::timeout, this, &TfrmConvert::Timer1Timer);
    connect(ui_->btnSkip, &QPushButton::clicked, this, &TfrmConvert::btnSkipClick);
    connect(ui_->btnStop, &QPushButton::clicked, this, &TfrmConvert::btnStopClick);
}

TfrmConvert::~TfrmConvert() = default;

void TfrmConvert::SetCaption(const QString& caption) {
    ui_->suiGroupBox1->setTitle(caption);
}

int TfrmConvert::ShowModal() {
    ranThisShowing_ = false;
    successMessage_.clear();
    // A Skip pressed after the last job's last step must not skip the next job's first file.
    skipRequested_ = false;
    return exec();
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
    if (!isVisible())
        return;
    jobRunning_ = true;
    const bool succeeded = activation_ ? activation_() : false;
    jobRunning_ = false;
    if (stopRequested_)
        return; // the timer Stop started closes the dialog
    if (succeeded)
        dialogs_.information(successMessage_.isEmpty() ? QStringLiteral("Complete Success!")
                                                       : successMessage_);
    timer1_->start();
}

void TfrmConvert::btnSkipClick() {
    skipRequested_ = true;
}

void TfrmConvert::btnStopClick() {
    stopRequested_ = true;
    timer1_->start();
}

void TfrmConvert::Timer1Timer() {
    // A Stop is never lost: while the job runs, the flag stays for it to see.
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

void TfrmConvert::SetCurrentText(const QString& text) {
    ui_->lblCurrent->setText(text);
}
void TfrmConvert::SetTotalText(const QString& text) {
    ui_->lblTotal->setText(text);
}
void TfrmConvert::SetCurrentRange(int minimum, int maximum) {
    ui_->pbCurrent->setRange(minimum, maximum);
}
void TfrmConvert::SetCurrentPosition(int position) {
    ui_->pbCurrent->setValue(position);
}
void TfrmConvert::SetTotalRange(int minimum, int maximum) {
    ui_->pbTotal->setRange(minimum, maximum);
}
void TfrmConvert::SetTotalPosition(int position) {
    ui_->pbTotal->setValue(position);
}

void TfrmConvert::Pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace korvala
