// The exact-audio switches of the "Reading" group that live outside the form: test and copy and
// de-emphasis.
// Made in code and put into the group's layout, stored apart from the page's own values.

#include "app/main_window.h"
#include "common/user_dialogs.h"
#include "settings/exact_options.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

namespace korvala {

void TfrmMain::SetUpExactAudio() {
    auto* layout = ui_->gbReading->findChild<QGridLayout*>(QStringLiteral("layReading"));
    if (layout == nullptr)
        return;
    testAndCopyBox_ = new QCheckBox(tr("Test and copy"), ui_->gbReading);
    testAndCopyBox_->setObjectName(QStringLiteral("chbTestAndCopy"));
    testAndCopyBox_->setAccessibleName(tr("Test and copy"));
    testAndCopyBox_->setToolTip(
        tr("Read every track twice: a test pass that only checksums it, then the "
           "copy. A track whose two CRC32s differ fails."));
    // The group's further switches share one row: the window's height is fixed.
    auto* switches = new QHBoxLayout; // owned by the group's layout
    switches->setObjectName(QStringLiteral("layReadingSwitches"));
    layout->addLayout(switches, layout->rowCount(), 0, 1, 3);
    switches->addWidget(testAndCopyBox_);
    deEmphasisBox_ = new QCheckBox(tr("De-emphasis"), ui_->gbReading);
    deEmphasisBox_->setObjectName(QStringLiteral("chbDeEmphasis"));
    deEmphasisBox_->setAccessibleName(tr("De-emphasis"));
    deEmphasisBox_->setToolTip(
        tr("Take the pre-emphasis out of tracks recorded with it when they are "
           "encoded to MP3. WAV and FLAC files always keep the disc's audio."));
    switches->addWidget(deEmphasisBox_);
    switches->addStretch();
    QString error;
    const ExactOptions stored = StoredExactOptions(&error).value_or(ExactOptions{});
    testAndCopyBox_->setChecked(stored.testAndCopy);
    deEmphasisBox_->setChecked(stored.deEmphasis);
    exactOptions_ = stored;
}

ExactOptions TfrmMain::ExactOptionsShown() const {
    // Starting from the held options keeps the value of a switch that has no box.
    ExactOptions options = exactOptions_;
    if (testAndCopyBox_ != nullptr)
        options.testAndCopy = testAndCopyBox_->isChecked();
    if (deEmphasisBox_ != nullptr)
        options.deEmphasis = deEmphasisBox_->isChecked();
    return options;
}

bool TfrmMain::ApplyExactOptions() {
    const ExactOptions options = ExactOptionsShown();
    const SettingsResult result = StoreExactOptions(options);
    if (!result) {
        // On failure exactOptions_ keeps its former values, while the boxes go on showing the
        // choice that was not stored.
        dialogs_.error(result.error);
        return false;
    }
    exactOptions_ = options;
    return true;
}

void TfrmMain::RestoreExactDefaults() {
    if (testAndCopyBox_ != nullptr)
        testAndCopyBox_->setChecked(ExactOptions{}.testAndCopy);
    if (deEmphasisBox_ != nullptr)
        deEmphasisBox_->setChecked(ExactOptions{}.deEmphasis);
    if (ApplyExactOptions())
        exactOptions_ = ExactOptions{};
}

} // namespace korvala
