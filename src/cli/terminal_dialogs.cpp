/*
 * Sends the three kinds of message through one line writer, which differ only in the prefix before
 * the text, and answers both choosers with an empty value.
 */
#include "cli/terminal_dialogs.h"

#include "cli/cli_text.h"

namespace korvala::cli {

void TerminalDialogs::Line(const QString& kind, const QString& text) {
    // A message box's doubled ampersand shows as one.
    QString shown = text;
    // "Rock && Roll" prints as "Rock & Roll"; a single ampersand stays.
    shown.replace("&&", "&");
    err_ << "korvala-cli: " << kind.toStdString() << shown.toStdString() << '\n' << std::flush;
}

void TerminalDialogs::information(const QString& text) {
    Line({}, text);
}

void TerminalDialogs::error(const QString& text) {
    Line(Cli::tr("error: "), text);
}

void TerminalDialogs::warning(const QString& text) {
    Line(Cli::tr("warning: "), text);
}

QString TerminalDialogs::chooseFolder(const QString&, const QString&) {
    return {};
}

QStringList TerminalDialogs::chooseWavFiles() {
    return {};
}

} // namespace korvala::cli
