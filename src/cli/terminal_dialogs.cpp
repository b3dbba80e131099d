/*
 * Funnels the three kinds of message through Line, which differ only in their prefix, and flushes
 * each at once. Both choosers return empty values without reading any input.
 */
#include "cli/terminal_dialogs.h"

namespace korvala::cli {

void TerminalDialogs::Line(const char* kind, const QString& text) {
    // A message box's doubled ampersand shows as one.
    QString shown = text;
    // "Rock && Roll" is printed as "Rock & Roll".
    shown.replace("&&", "&");
    err_ << "korvala-cli: " << kind << shown.toStdString() << '\n' << std::flush;
}

void TerminalDialogs::information(const QString& text) {
    Line("", text);
}

void TerminalDialogs::error(const QString& text) {
    Line("error: ", text);
}

void TerminalDialogs::warning(const QString& text) {
    Line("warning: ", text);
}

QString TerminalDialogs::chooseFolder(const QString&, const QString&) {
    return {};
}

QStringList TerminalDialogs::chooseWavFiles() {
    return {};
}

} // namespace korvala::cli
