// The installed shell completion scripts, run in a real bash against the command table they
// were written from: every command, every option, values and operands.
#include "cli/command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace korvala::cli {
namespace {

// Sources the bash completion script in a real shell, sets the variables bash would set, calls the
// completion function and compares its offers with Commands(). The zsh script is checked as text
// instead, then parsed by zsh where that is installed. Both scripts are read from this folder, so
// a change to the command table fails here until they follow it.
const QString kDir = QStringLiteral(KORVALA_COMPLETION_DIR);

// What bash offers for the words typed so far (the last one being completed), sorted.
QStringList BashOffers(const QStringList& words, const QString& folder = {}) {
    // A script that cannot be sourced ends with status 3, which the exit code check reports;
    // otherwise it could pass for an empty list of offers.
    QString script = QStringLiteral("source '%1/korvala-cli' || exit 3\n").arg(kDir);
    if (!folder.isEmpty())
        script += QStringLiteral("cd '%1' || exit 3\n").arg(folder);
    script += QStringLiteral("COMP_WORDS=(");
    // The single quotes keep an empty last word as an array element of its own. A word may not
    // contain a single quote itself.
    for (const QString& word : words)
        script += QStringLiteral("'%1' ").arg(word);
    // COMP_CWORD is the zero-based index of the word being completed: for korvala-cli rip --output
    // m it is 3.
    script += QStringLiteral(")\nCOMP_CWORD=%1\n_korvala_cli\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                  .arg(words.size() - 1);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    EXPECT_TRUE(bash.waitForFinished(10000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    // With no offers printf still prints one empty line; skipping empty parts turns that into an
    // empty list, which the isEmpty() check below relies on.
    QStringList offers =
        QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    offers.sort();
    return offers;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

TEST(ShellCompletionTest, BashOffersEveryCommandAndEachCommandsOwnOptions) {
    QStringList commands{"help", "--help", "--version"};
    for (const CommandEntry& command : Commands())
        commands << QString::fromUtf8(command.name.data(), static_cast<int>(command.name.size()));
    EXPECT_EQ(BashOffers({"korvala-cli", ""}), Sorted(commands));
    // An option ahead of the command does not take the command's place, so the offers stay the
    // same.
    EXPECT_EQ(BashOffers({"korvala-cli", "--version", ""}), Sorted(commands));

    for (const CommandEntry& command : Commands()) {
        const QString name =
            QString::fromUtf8(command.name.data(), static_cast<int>(command.name.size()));
        SCOPED_TRACE(name.toStdString());
        // --help is expected for every command although it is added here and not taken from the
        // table.
        QStringList options{"--help"};
        for (const OptionEntry& option : command.options)
            options << "--" + QString::fromUtf8(option.name.data(),
                                                static_cast<int>(option.name.size()));
        EXPECT_EQ(BashOffers({"korvala-cli", name, "--"}), Sorted(options));
        EXPECT_EQ(BashOffers({"korvala-cli", "help", name, "--"}), Sorted(options));
        // A value option's value is not another option.
        for (const OptionEntry& option : command.options) {
            // A switch without a value has nothing to complete after it, and output offers
            // folders, which the next test covers.
            if (!option.takesValue || option.name == "output")
                continue;
            const QString flag =
                "--" + QString::fromUtf8(option.name.data(), static_cast<int>(option.name.size()));
            EXPECT_TRUE(BashOffers({"korvala-cli", name, flag, ""}).isEmpty())
                << flag.toStdString();
        }
    }
}

TEST(ShellCompletionTest, BashCompletesFoldersForOutputAndFilesForOperands) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("music"));
    QFile wav(dir.path() + "/mix.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    // "m" begins both names in the folder, but only the directory may be offered.
    EXPECT_EQ(BashOffers({"korvala-cli", "rip", "--output", "m"}, dir.path()),
              QStringList{"music"});
    EXPECT_EQ(BashOffers({"korvala-cli", "convert", "m"}, dir.path()),
              (QStringList{"mix.wav", "music"}));
    // A command without operands offers its options instead of files.
    EXPECT_EQ(BashOffers({"korvala-cli", "drives", ""}, dir.path()),
              (QStringList{"--help", "--json"}));
}

TEST(ShellCompletionTest, ZshScriptNamesEveryOptionAndParses) {
    QFile file(kDir + "/_korvala-cli");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("#compdef korvala-cli\n"));
    for (const CommandEntry& command : Commands()) {
        const QString name =
            QString::fromUtf8(command.name.data(), static_cast<int>(command.name.size()));
        // The line break, indent and closing parenthesis match the command's case branch, not a
        // mention of its name elsewhere.
        const qsizetype branch = text.indexOf("\n    " + name + ")\n");
        ASSERT_GE(branch, 0) << name.toStdString();
        // Skipping the leading line break makes the branch label section 0, so section 1 is the
        // line below it. All of a command's options must stand on that single line.
        const QString line = text.mid(branch + 1).section('\n', 1, 1);
        for (const OptionEntry& option : command.options)
            EXPECT_TRUE(
                line.contains("'--" + QString::fromUtf8(option.name.data(),
                                                        static_cast<int>(option.name.size()))))
                << name.toStdString() << ": " << line.toStdString();
        EXPECT_EQ(line.contains("'*:file:_files'"), command.takesOperands) << name.toStdString();
    }
    // The text checks above need no zsh, so they have already run when the test is skipped here.
    if (QStandardPaths::findExecutable("zsh").isEmpty())
        GTEST_SKIP() << "zsh is not installed; its syntax check is skipped";
    QProcess zsh;
    // -n makes zsh read the script for syntax without executing it.
    zsh.start("zsh", {"-n", kDir + "/_korvala-cli"});
    ASSERT_TRUE(zsh.waitForFinished(10000));
    EXPECT_EQ(zsh.exitCode(), 0) << zsh.readAllStandardError().toStdString();
}

} // namespace
} // namespace korvala::cli
