#include "cli/cli_main.h"
#include "common/app_info.h"
#include "common/process_memory.h"
#include "common/translators.h"

#include <QCoreApplication>
#include <clocale>
#include <iostream>

int main(int argc, char* argv[]) {
    korvala::ReturnLargeBuffersWhenFreed();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(korvala::kAppTitle);
    QCoreApplication::setApplicationVersion(korvala::kAppVersion);
    // QCoreApplication took the session's locale for the C library too; the listings' numbers
    // ("%8.2f" sizes) keep the C locale's decimal point under any of them.
    std::setlocale(LC_NUMERIC, "C");
    // The same language as the window: the messages and the help follow the user's locale.
    korvala::UiTranslators translators;
    translators.Install(korvala::UserLocale(), QCoreApplication::applicationDirPath());
    std::vector<std::string> args(argv + 1, argv + argc);
    return korvala::cli::RunCommandLine(args, std::cout, std::cerr);
}
