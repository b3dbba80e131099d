#include "cli/offset_command.h"

#include "accuraterip/database_client.h"
#include "cd/cd_rip.h"
#include "cli/help_text.h"
#include "cli/stored_settings.h"
#include "core/offset_find.h"
#include "settings/read_offsets.h"

#include <string>

namespace korvala::cli {

namespace {

std::string Signed(int samples) {
    return (samples > 0 ? "+" : "") + std::to_string(samples);
}

int FindOffset(Session& session, const ParsedCommand& command) {
    accuraterip::DatabaseServer server;
    if (const auto host = command.Value("server"))
        server.host = *host;
    if (const auto port = command.Value("port")) {
        const auto number = ParseInteger(*port, 1, 65535);
        if (!number)
            return session.UsageError(command, "'" + *port + "' is not a TCP port");
        server.port = *number;
    }
    std::string error;
    const auto stored = LoadStoredSettings(session.engine().LameEnc(), error);
    if (!stored)
        return session.Fail(error);
    int status = kExitOk;
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;
    Engine& engine = session.engine();
    const Disc disc = engine.Disc();
    TCDRip& reader = engine.CDRip();
    reader.SetSecureReading(stored->rip.secureReading);
    const std::string model = reader.DriveModel(*drive);

    const accuraterip::DiscIds ids = disc.AccurateRipIds();
    const accuraterip::Lookup lookup = accuraterip::FetchResults(ids, server);
    if (lookup.status != accuraterip::LookupStatus::Found)
        return session.Fail(
            "offset find needs a disc the AccurateRip database knows: " +
            (lookup.detail.empty() ? std::string("it does not know this one") : lookup.detail));
    const OffsetFindResult found = FindReadOffset(reader, *drive, disc, lookup);
    if (found.status != OffsetFindResult::Status::Found)
        return session.Fail(found.message);
    const int compared = found.compared;
    for (const OffsetCandidate& tally : found.matches)
        session.out() << "Read offset " << Signed(tally.offset) << ": " << tally.tracks << " of "
                      << compared << (compared == 1 ? " track" : " tracks") << " match (confidence "
                      << tally.confidence << ")\n";
    const int best = found.matches.front().offset;
    if (!command.Has("store")) {
        session.out() << "Best: " << Signed(best) << " samples (--store keeps it for " << model
                      << ")\n";
        return kExitOk;
    }
    const SettingsResult result = StoreReadOffset(QString::fromStdString(model), best);
    if (!result)
        return session.Fail(result.error.toStdString());
    session.out() << "Read offset of " << model << " set to " << Signed(best) << " samples\n";
    return kExitOk;
}

} // namespace

std::optional<int> UseStoredReadOffset(Session& session, int drive) {
    TCDRip& reader = session.engine().CDRip();
    const QString model = QString::fromStdString(reader.DriveModel(drive));
    QString error;
    const std::optional<int> offset = StoredReadOffset(model, &error);
    if (!offset) {
        session.Fail(error.toStdString());
        return std::nullopt;
    }
    if (!reader.SetReadOffset(drive, *offset)) {
        session.Fail("The reader refuses the read offset " + Signed(*offset) + " of " +
                     model.toStdString());
        return std::nullopt;
    }
    return offset;
}

int RunOffset(Session& session, const ParsedCommand& command) {
    const std::vector<std::string>& words = command.operands;
    const std::string action = words.empty() ? "show" : words[0];
    if (action != "show" && action != "set" && action != "find")
        return session.UsageError(command, "'" + action + "' is not an offset action");
    if (action != "find" && (command.Has("store") || command.Has("server") || command.Has("port")))
        return session.UsageError(command, "--store, --server and --port go with find");
    if (action == "find")
        return words.size() == 1 ? FindOffset(session, command)
                                 : session.UsageError(command, "find takes no operand");
    if ((action == "show" && words.size() > 1) || (action == "set" && words.size() != 2))
        return session.UsageError(command, action == "set" ? "set takes one number of samples"
                                                           : "show takes no operand");
    int status = kExitOk;
    const auto drive = session.SelectDrive(command, status);
    if (!drive)
        return status;
    const std::string model = session.engine().CDRip().DriveModel(*drive);
    if (action == "set") {
        const auto samples = ParseInteger(words[1], -kMaxStoredReadOffset, kMaxStoredReadOffset);
        if (!samples)
            return session.UsageError(command, "'" + words[1] +
                                                   "' is not a number of samples from -" +
                                                   std::to_string(kMaxStoredReadOffset) + " to " +
                                                   std::to_string(kMaxStoredReadOffset));
        const SettingsResult stored = StoreReadOffset(QString::fromStdString(model), *samples);
        if (!stored)
            return session.Fail(stored.error.toStdString());
        session.out() << "Read offset of " << model << " set to " << Signed(*samples)
                      << " samples\n";
        return kExitOk;
    }
    const auto offset = UseStoredReadOffset(session, *drive);
    if (!offset)
        return kExitFailure;
    session.out() << "Read offset of " << model << ": " << Signed(*offset) << " samples\n";
    return kExitOk;
}

} // namespace korvala::cli
