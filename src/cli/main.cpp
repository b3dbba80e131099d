/*
 * Sets up the Qt application object and passes the arguments and standard streams to
 * RunCommandLine, whose result becomes the exit status.
 */
#include "cli/cli_main.h"
#include "common/app_info.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(korvala::kAppTitle);
    QCoreApplication::setApplicationVersion(korvala::kAppVersion);
    std::vector<std::string> args(argv + 1, argv + argc);
    return korvala::cli::RunCommandLine(args, std::cout, std::cerr);
}
