#pragma once

// The Output Format group's opus item and its bitrate, made in code beside the designer's items.

class QRadioButton;
class QSpinBox;
class QWidget;

namespace korvala {

// Adds "opus" and its bitrate box (64-256 kbit/s, 160 at first) to the group named
// "rgOutputFormat" inside `window`, after the FLAC level.
void AddOpusControls(QWidget& window);

// The controls AddOpusControls made.
QRadioButton* OpusButton(const QWidget& window);
QSpinBox* OpusBitrateBox(const QWidget& window);

} // namespace korvala
