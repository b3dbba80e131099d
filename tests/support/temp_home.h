#pragma once

#include <QString>
#include <QTemporaryDir>

namespace korvala::test {

// Points HOME and the XDG folders at a fresh temporary folder for the object's lifetime, so
// a test never reads or writes the user's own settings. The previous values come back after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString configDir() const; // $XDG_CONFIG_HOME/korvala
    QString dataDir() const;   // $XDG_DATA_HOME/korvala

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldData_, oldRuntime_;
};

} // namespace korvala::test
