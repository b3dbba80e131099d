#pragma once

// The translation context of korvala-cli's messages and help: Cli::tr("...") gives a text in the
// user's language (the translator main() installs), or as written under C and English locales.
// The plain listings on standard output are for people and go through it too; what scripts
// read (--json, the file names a rip or conversion prints, the version) never does.

#include <QCoreApplication>
#include <QString>
#include <string>

namespace korvala::cli {

struct Cli {
    Q_DECLARE_TR_FUNCTIONS(Cli)
};

inline std::string Say(const QString& text) {
    return text.toStdString();
}

inline QString Arg(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace korvala::cli
