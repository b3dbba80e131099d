#pragma once

// The "Cover" row of the "CDDB && ID3 Tag" page: a picture file for the rip's front cover.

#include <QByteArray>
#include <QString>

class QLineEdit;
class QWidget;

namespace korvala {

class UserDialogs;

// Adds "Cover picture:", its path box and a "Cover..." button under the CDDB group, showing the
// stored path and storing every change.
void AddCoverControls(QWidget& window, UserDialogs& dialogs);
QLineEdit* CoverPathBox(const QWidget& window);

// The picture a rip of the window embeds: the chosen file, else a cover file beside the disc
// image `imagePath` (empty for a physical drive), else `fetched`. A picture that is refused is
// named in a warning and left out.
QByteArray WindowCover(const QWidget& window, const QString& imagePath, const QByteArray& fetched,
                       UserDialogs& dialogs);

} // namespace korvala
