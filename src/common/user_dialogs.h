#pragma once

#include <QString>
#include <QStringList>

namespace korvala {

// The one way core code and jobs talk to the user. The program implements it with modal
// Qt boxes; tests implement it with a recorder that answers at once.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Plain notice with an OK button, captioned with the application title.
    virtual void information(const QString& text) = 0;
    // Error box captioned "ERROR".
    virtual void error(const QString& text) = 0;
    // Warning box captioned "Warning".
    virtual void warning(const QString& text) = 0;
    // Folder browser; returns the chosen folder, or an empty string when cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& startFolder) = 0;
    // Open-file dialog for WAV files, several at once; empty when cancelled.
    virtual QStringList chooseWavFiles() = 0;
    // One of `items` chosen from a list; its index, or -1 when cancelled.
    virtual int chooseItem(const QString& caption, const QString& label, const QStringList& items) {
        (void)caption;
        (void)label;
        (void)items;
        return -1;
    }
};

} // namespace korvala
