#pragma once

#include "common/user_dialogs.h"

#include <ostream>

namespace korvala::cli {

// The message seam on a terminal: every message is a line on standard error, prefixed with the
// program's name; nothing is asked, so a chooser answers as if cancelled.
class TerminalDialogs : public UserDialogs {
public:
    explicit TerminalDialogs(std::ostream& err) : err_(err) {}

    void information(const QString& text) override;
    void error(const QString& text) override;
    void warning(const QString& text) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QStringList chooseWavFiles() override;

private:
    void Line(const QString& kind, const QString& text);
    std::ostream& err_;
};

} // namespace korvala::cli
