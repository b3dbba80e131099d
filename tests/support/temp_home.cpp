/*
 * Swaps four environment variables for folders under one temporary directory and puts them back on
 * destruction. The environment belongs to the whole process, so code that read a path before the
 * object existed keeps the old one.
 */
#include "temp_home.h"

#include <QDir>
#include <cstdlib>

namespace korvala::test {

namespace {
// A null value means the variable was not set, while an empty one means it was set to nothing; the
// two are restored differently.
void setOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull())
        unsetenv(name);
    else
        setenv(name, value.constData(), 1);
}
} // namespace

TempHome::TempHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldData_(qgetenv("XDG_DATA_HOME")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    // The old values are already saved by the initialiser list when these lines overwrite them.
    QDir root(dir_.path());
    root.mkpath("config/korvala");
    root.mkpath("data/korvala");
    root.mkpath("runtime");
    setenv("HOME", QFile::encodeName(dir_.path()).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")).constData(), 1);
}

TempHome::~TempHome() {
    setOrUnset("HOME", oldHome_);
    setOrUnset("XDG_CONFIG_HOME", oldConfig_);
    setOrUnset("XDG_DATA_HOME", oldData_);
    setOrUnset("XDG_RUNTIME_DIR", oldRuntime_);
}

QString TempHome::configDir() const {
    return dir_.path() + "/config/korvala";
}

QString TempHome::dataDir() const {
    return dir_.path() + "/data/korvala";
}

} // namespace korvala::test
