#include "cli/cli_main.h"
#include "common/app_info.h"
#include "common/translators.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(korvala::kAppTitle);
    QCoreApplication::setApplicationVersion(korvala::kAppVersion);
    // The same language as the window: the messages and the help follow the user's locale.
    // Numbers and listings for scripts stay in the C locale.
    korvala::UiTranslators translators;
    translators.Install(korvala::UserLocale(), QCoreApplication::applicationDirPath());
    std::vector<std::string> args(argv + 1, argv + argc);
    return korvala::cli::RunCommandLine(args, std::cout, std::cerr);
}
