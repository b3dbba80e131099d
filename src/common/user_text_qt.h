#pragma once

#include "text/user_text.h"

#include <QString>

namespace korvala {

// `text` in the user's language: every template through the installed translators
// (QCoreApplication::translate), as written where none has it.
QString Translated(const UserText& text);
// The same; `english` as it is when `text` is empty (a value that was only given in English).
QString Translated(const UserText& text, const std::string& english);

} // namespace korvala
