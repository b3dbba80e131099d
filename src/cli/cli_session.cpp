/*
 * Holds what the commands share: reporting errors with a matching exit status, and getting from
 * the --drive option to a selected drive and its disc. ReadDisc builds on SelectDrive, and both
 * hand back the drive index or, after printing a message, nothing with the status set. On success
 * they leave the status alone.
 */
#include "cli/cli_session.h"

#include "cli/cli_text.h"
#include "cli/help_text.h"
#include "drives/drives.h"

#include <algorithm>
#include <filesystem>

namespace korvala::cli {

// core_ is built from dialogs_, so dialogs_ must stay declared before it in the class.
Session::Session(std::ostream& out, std::ostream& err)
    : out_(out), err_(err), dialogs_(err), core_(std::make_unique<korvala::Session>(dialogs_)) {}

Session::~Session() = default;

int Session::Fail(const std::string& text) {
    dialogs_.error(QString::fromStdString(text));
    return kExitFailure;
}

int Session::UsageError(const ParsedCommand& command, const std::string& text) {
    err_ << "korvala-cli: " << command.command << ": " << text << '\n'
         << Say(Cli::tr("Try 'korvala-cli %1 --help'.").arg(Arg(command.command))) << '\n';
    return kExitUsage;
}

int Session::DriveCount() {
    return core_->DriveCount();
}

namespace {

bool SamePath(const std::string& a, const std::string& b) {
    // Equal text matches without touching the file system. The error_code overload gives false
    // instead of throwing when a path can't be examined.
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

} // namespace

std::optional<int> Session::SelectDrive(const ParsedCommand& command, int& status) {
    const int count = DriveCount();
    if (count <= 0) {
        status = Fail(Say(Cli::tr("Can't Find Any CDROM Device")));
        return std::nullopt;
    }
    int drive = 0;
    if (const auto value = command.Value("drive")) {
        // Whole numbers from 0 to 1048576 are taken as an index; any other text, "-1" included, is
        // compared as a path.
        if (const auto index = ParseInteger(*value, 0, 1 << 20)) {
            drive = *index;
        } else {
            // A device node or image path names the drive that lists it.
            const std::vector<drives::DriveInfo> listed = drives::ListDrives();
            const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& info) {
                return SamePath(info.path, *value);
            });
            // The position in the list becomes the drive index, so a match at or beyond the usable
            // count is refused too.
            if (it == listed.end() || it - listed.begin() >= count) {
                status =
                    Fail(Say(Cli::tr("no drive '%1' (see 'korvala-cli drives')").arg(Arg(*value))));
                return std::nullopt;
            }
            drive = static_cast<int>(it - listed.begin());
        }
    }
    // Only a typed index can fail here: with 2 drives, 1 passes and 2 is refused.
    if (drive >= count) {
        status = Fail(Say(
            (count == 1 ? Cli::tr("no drive %1: there is 1 drive (see 'korvala-cli drives')")
                        : Cli::tr("no drive %1: there are %2 drives (see 'korvala-cli drives')"))
                .arg(drive)
                .arg(count)));
        return std::nullopt;
    }
    core_->SelectDrive(drive);
    return drive;
}

std::optional<int> Session::ReadDisc(const ParsedCommand& command, int& status) {
    const auto drive = SelectDrive(command, status);
    if (!drive)
        return std::nullopt;
    if (!core_->ReadDisc()) {
        status = Fail(Say(Cli::tr("%1 (no disc in drive %2)")
                              .arg(QCoreApplication::translate("Session", kInsertDiscMessage))
                              .arg(*drive)));
        return std::nullopt;
    }
    return drive;
}

std::string DriveName(const std::string& label) {
    std::string name = label;
    // Needs both the colon and the space: "sr0:" stays as it is.
    if (name.ends_with(": "))
        name.resize(name.size() - 2);
    return name;
}

} // namespace korvala::cli
