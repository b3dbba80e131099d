/*
 * Shows, sets or finds the read offset kept for a drive's model. RunOffset checks the words and
 * options first, then either hands over to FindOffset, which compares the disc with the
 * AccurateRip database, or selects a drive and works on the stored value. Offsets are stored by
 * model name and not by drive index, so drives of one model share a value. UseStoredReadOffset
 * moves the stored value into the reader and also serves the rip command, which must call it
 * before its job reads audio.
 */
#include "cli/offset_command.h"

#include "accuraterip/database_client.h"
#include "cd/cd_rip.h"
#include "cli/cli_text.h"
#include "cli/help_text.h"
#include "cli/stored_settings.h"
#include "common/user_text_qt.h"
#include "core/offset_find.h"
#include "settings/read_offsets.h"

#include <string>

namespace korvala::cli {

namespace {

// Writes the plus sign that std::to_string leaves out: 6 gives "+6", -6 gives "-6" and 0 gives
// plain "0".
std::string Signed(int samples) {
    return (samples > 0 ? "+" : "") + std::to_string(samples);
}

// Works from cheap to costly: options, settings, the disc's contents, the database request and
// last the audio reads. A failure at one step spares the user the slower ones after it.
int FindOffset(Session& session, const ParsedCommand& command) {
    accuraterip::DatabaseServer server;
    if (const auto host = command.Value("server"))
        server.host = *host;
    if (const auto port = command.Value("port")) {
        const auto number = ParseInteger(*port, 1, 65535);
        if (!number)
            return session.UsageError(command,
                                      Say(Cli::tr("'%1' is not a TCP port").arg(Arg(*port))));
        server.port = *number;
    }
    std::string error;
    const auto stored = LoadStoredSettings(error);
    if (!stored)
        return session.Fail(error);
    int status = kExitOk;
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;
    Engine& engine = session.engine();
    const Disc disc = engine.Disc();
    TCDRip& reader = engine.CDRip();
    // Only the reading mode is taken from the settings. This function gives the reader no stored
    // offset, because the search is for the drive's whole offset and not for what remains after a
    // correction.
    reader.SetSecureReading(stored->rip.secureReading);
    const std::string model = reader.DriveModel(*drive);

    const accuraterip::DiscIds ids = disc.AccurateRipIds();
    const accuraterip::Lookup lookup = accuraterip::FetchResults(ids, server);
    // Without database results there are no checksums to compare with, so the command ends here
    // before FindReadOffset is called.
    if (lookup.status != accuraterip::LookupStatus::Found)
        return session.Fail(
            Say(Cli::tr("offset find needs a disc the AccurateRip database knows: %1")
                    .arg(lookup.detail.empty() ? Cli::tr("it does not know this one")
                                               : Translated(lookup.why, lookup.detail))));
    const OffsetFindResult found = FindReadOffset(reader, *drive, disc, lookup);
    if (found.status != OffsetFindResult::Status::Found)
        return session.Fail(found.message);
    // The wording follows the number of tracks compared, not the number that matched: one match
    // among two reads "1 of 2 tracks match".
    const int compared = found.compared;
    for (const OffsetCandidate& tally : found.matches)
        session.out() << Say((compared == 1
                                  ? Cli::tr("Read offset %1: %2 of %3 track match (confidence %4)")
                                  : Cli::tr(
                                        "Read offset %1: %2 of %3 tracks match (confidence %4)"))
                                 .arg(Arg(Signed(tally.offset)))
                                 .arg(tally.tracks)
                                 .arg(compared)
                                 .arg(tally.confidence))
                      << '\n';
    // Relies on FindReadOffset: a Found result must hold at least one match, since front() on an
    // empty list is undefined, and the best must come first.
    const int best = found.matches.front().offset;
    if (!command.Has("store")) {
        // Both values go in through one arg call, so a percent sign with a digit in a model name
        // is not taken for a place marker.
        session.out() << Say(Cli::tr("Best: %1 samples (--store keeps it for %2)")
                                 .arg(Arg(Signed(best)), Arg(model)))
                      << '\n';
        return kExitOk;
    }
    const SettingsResult result = StoreReadOffset(QString::fromStdString(model), best);
    if (!result)
        return session.Fail(result.error.toStdString());
    session.out()
        << Say(Cli::tr("Read offset of %1 set to %2 samples").arg(Arg(model), Arg(Signed(best))))
        << '\n';
    return kExitOk;
}

} // namespace

// Reports its own failures through session.Fail and drops the status that returns, so a caller
// only has to return kExitFailure; a second message would repeat the first.
std::optional<int> UseStoredReadOffset(Session& session, int drive) {
    TCDRip& reader = session.engine().CDRip();
    const QString model = QString::fromStdString(reader.DriveModel(drive));
    QString error;
    const std::optional<int> offset = StoredReadOffset(model, &error);
    // Tests whether a value is present, not whether it is zero. An offset of 0 goes on and is set
    // in the reader like any other.
    if (!offset) {
        session.Fail(error.toStdString());
        return std::nullopt;
    }
    if (!reader.SetReadOffset(drive, *offset)) {
        session.Fail(Say(Cli::tr("The reader refuses the read offset %1 of %2")
                             .arg(Arg(Signed(*offset)), model)));
        return std::nullopt;
    }
    return offset;
}

int RunOffset(Session& session, const ParsedCommand& command) {
    const std::vector<std::string>& words = command.operands;
    const std::string action = words.empty() ? "show" : words[0];
    if (action != "show" && action != "set" && action != "find")
        return session.UsageError(command,
                                  Say(Cli::tr("'%1' is not an offset action").arg(Arg(action))));
    // Checked before the branch for find, so show and set refuse these options instead of quietly
    // ignoring them.
    if (action != "find" && (command.Has("store") || command.Has("server") || command.Has("port")))
        return session.UsageError(command,
                                  Say(Cli::tr("--store, --server and --port go with find")));
    if (action == "find")
        return words.size() == 1
                   ? FindOffset(session, command)
                   : session.UsageError(command, Say(Cli::tr("find takes no operand")));
    // The action itself counts as a word: "set 6" has two, a bare "set" has one and is refused.
    // Show may come with one word or none.
    if ((action == "show" && words.size() > 1) || (action == "set" && words.size() != 2))
        return session.UsageError(command,
                                  Say(action == "set" ? Cli::tr("set takes one number of samples")
                                                      : Cli::tr("show takes no operand")));
    int status = kExitOk;
    // Only the drive's model is needed from here on, so this selects a drive and does not call
    // ReadDisc as FindOffset does.
    const auto drive = session.SelectDrive(command, status);
    if (!drive)
        return status;
    const std::string model = session.engine().CDRip().DriveModel(*drive);
    if (action == "set") {
        const auto samples = ParseInteger(words[1], -kMaxStoredReadOffset, kMaxStoredReadOffset);
        if (!samples)
            return session.UsageError(command,
                                      Say(Cli::tr("'%1' is not a number of samples from -%2 to %2")
                                              .arg(Arg(words[1]))
                                              .arg(kMaxStoredReadOffset)));
        const SettingsResult stored = StoreReadOffset(QString::fromStdString(model), *samples);
        if (!stored)
            return session.Fail(stored.error.toStdString());
        session.out() << Say(Cli::tr("Read offset of %1 set to %2 samples")
                                 .arg(Arg(model), Arg(Signed(*samples))))
                      << '\n';
        return kExitOk;
    }
    // Showing the offset also sets it in the reader, so a stored value the reader refuses is
    // reported here and not first during a rip.
    const auto offset = UseStoredReadOffset(session, *drive);
    if (!offset)
        return kExitFailure;
    session.out()
        << Say(Cli::tr("Read offset of %1: %2 samples").arg(Arg(model), Arg(Signed(*offset))))
        << '\n';
    return kExitOk;
}

} // namespace korvala::cli
