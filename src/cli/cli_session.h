#pragma once

#include "cli/command_line.h"
#include "cli/terminal_dialogs.h"
#include "core/engine.h"
#include "core/session.h"

#include <memory>
#include <optional>
#include <ostream>

namespace korvala::cli {

// What one run of a command works with: its streams, the message seam and the core session.
class Session {
public:
    Session(std::ostream& out, std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    UserDialogs& dialogs() { return dialogs_; }
    Engine& engine() { return core_->engine(); }
    korvala::Session& core() { return *core_; }

    // Prints "korvala-cli: error: <text>" and gives kExitFailure.
    int Fail(const std::string& text);
    // Prints "korvala-cli: <command>: <text>" and gives kExitUsage.
    int UsageError(const ParsedCommand& command, const std::string& text);

    // Makes the drive of --drive (an index or a device/image path; 0 when absent) the engine's
    // current drive and the controller's selected one. Nothing, after a message, when there is
    // no such drive; `status` then holds the exit status.
    std::optional<int> SelectDrive(const ParsedCommand& command, int& status);

    // The usable drives: those both the reader and the drive controller list.
    int DriveCount();

    // Selects the drive and reads its track table. Nothing, after the message, when it holds no
    // disc; `status` then holds the exit status.
    std::optional<int> ReadDisc(const ParsedCommand& command, int& status);

private:
    std::ostream& out_;
    std::ostream& err_;
    TerminalDialogs dialogs_;
    std::unique_ptr<korvala::Session> core_;
};

// "sr0: " -> "sr0"
std::string DriveName(const std::string& label);

} // namespace korvala::cli
