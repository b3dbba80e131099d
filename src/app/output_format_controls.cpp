/*
 * Builds the opus radio button and its bitrate box in code and fits them into layouts that are
 * found by object name. The two lookup functions find the controls again by the names given here,
 * so no pointer is kept. AddOpusControls therefore has to run first, and once per window; before
 * it, both lookups return null.
 */
#include "app/output_format_controls.h"

#include "jobs/opus_writer.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace korvala {

void AddOpusControls(QWidget& window) {
    auto* formats = window.findChild<QBoxLayout*>(QStringLiteral("layOutputFormat"));
    auto* presetRow = window.findChild<QBoxLayout*>(QStringLiteral("layPreset"));
    auto* flac = window.findChild<QWidget*>(QStringLiteral("rbFlac"));
    auto* group = window.findChild<QWidget*>(QStringLiteral("rgOutputFormat"));
    auto* parameters = window.findChild<QWidget*>(QStringLiteral("cbPreset"));
    // Everything is looked up before anything is created, so a missing item leaves the window as
    // it was.
    if (formats == nullptr || presetRow == nullptr || flac == nullptr || group == nullptr ||
        parameters == nullptr)
        return;
    // Radio buttons exclude each other when they share a parent, so `group` must be the parent of
    // the other formats too.
    auto* opus = new QRadioButton(QStringLiteral("opus"), group);
    opus->setObjectName(QStringLiteral("rbOpus"));
    formats->insertWidget(formats->indexOf(flac) + 1, opus);
    // Four formats, the FLAC level and the switch fill the narrow group: rows close together.
    formats->setSpacing(0);

    // The bitrate beside the group, at the end of the encoder's preset row, which has the room.
    auto* label = new QLabel(QCoreApplication::translate("OutputFormatControls", "Opus kbit/s:"),
                             parameters->parentWidget());
    label->setObjectName(QStringLiteral("lblOpusBitrate"));
    auto* bitrate = new QSpinBox(parameters->parentWidget());
    bitrate->setObjectName(QStringLiteral("sbOpusBitrate"));
    bitrate->setToolTip(
        QCoreApplication::translate("OutputFormatControls", "Opus bitrate in kbit/s, 64 to 256"));
    // The range comes before the value: a new spin box ends at 99 and would cut the default of 160
    // down to that.
    bitrate->setRange(kOpusMinBitrate, kOpusMaxBitrate);
    bitrate->setSingleStep(16);
    bitrate->setValue(kOpusDefaultBitrate);
    label->setBuddy(bitrate);
    presetRow->addWidget(label);
    presetRow->addWidget(bitrate);

    if (auto* gain = window.findChild<QWidget*>(QStringLiteral("chbReplayGain")))
        gain->setToolTip(QCoreApplication::translate(
            "OutputFormatControls", "ReplayGain: track and album values in FLAC, Opus and "
                                    "MP3 files"));
}

QRadioButton* OpusButton(const QWidget& window) {
    return window.findChild<QRadioButton*>(QStringLiteral("rbOpus"));
}

QSpinBox* OpusBitrateBox(const QWidget& window) {
    return window.findChild<QSpinBox*>(QStringLiteral("sbOpusBitrate"));
}

} // namespace korvala
