/*
 * Passes each template of a text to QCoreApplication::translate, so the result follows the
 * translators installed at the time of the call.
 */
#include "common/user_text_qt.h"

#include <QCoreApplication>

namespace korvala {

QString Translated(const UserText& text) {
    return QString::fromStdString(text.Render([](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    }));
}

QString Translated(const UserText& text, const std::string& english) {
    return text.empty() ? QString::fromStdString(english) : Translated(text);
}

} // namespace korvala
