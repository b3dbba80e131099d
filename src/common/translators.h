#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace korvala {

// The locale the user asked for: the session's (LC_ALL, LC_MESSAGES, LANG, LANGUAGE), unless
// KORVALA_LOCALE names another one (as "de_DE") for this program alone.
QLocale UserLocale();

// The user's languages in the user's order, as "de_DE", up to the first English one: the texts
// are written in English, so a language after it is never used. Empty for the C locale.
QStringList PreferredLanguages(const QLocale& locale);

// The folders that may hold korvala_<lang>.qm for the program in `programDir`: translations/
// beside it (the build tree), then ../share/korvala/translations (an installation).
QStringList TranslationFolders(const QString& programDir);

// The window's language, chosen from `locale`'s languages in the user's order: the first that
// is English or has a translation wins, so C and English locales keep the original texts. Qt's
// own translation of the same language (qtbase_<lang>) comes along when the system has it.
class UiTranslators final {
public:
    UiTranslators() = default;
    ~UiTranslators();
    UiTranslators(const UiTranslators&) = delete;
    UiTranslators& operator=(const UiTranslators&) = delete;

    // Installs the translators in the application; returns the language used (as "de_DE"), or an
    // empty string when the texts stay as written.
    QString Install(const QLocale& locale, const QString& programDir);

private:
    void Remove();

    QTranslator program_;
    QTranslator qt_;
    bool programInstalled_ = false;
    bool qtInstalled_ = false;
};

} // namespace korvala
