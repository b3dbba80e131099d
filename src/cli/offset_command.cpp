#include "cli/offset_command.h"

#include "accuraterip/database_client.h"
#include "accuraterip/offset_search.h"
#include "cd/cd_rip.h"
#include "cli/help_text.h"
#include "cli/stored_settings.h"
#include "settings/read_offsets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace korvala::cli {

namespace {

std::string Signed(int samples) {
    return (samples > 0 ? "+" : "") + std::to_string(samples);
}

// Audio tracks compared: enough to tell a true offset from a chance match.
constexpr int kTracksCompared = 2;
// Frames read at once, as a rip reads.
constexpr int kReadFrames = 5;

struct Tally {
    int tracks = 0;     // tracks a pressing holds this offset's checksum for
    int confidence = 0; // submissions behind those matches
};

// The track's audio as the drive gives it, uncorrected, from `range` samples before its first
// to `range` after its last, silence outside the disc. Empty after the message on a read error.
std::vector<uint8_t> ReadAround(Session& session, int drive, const Disc& disc,
                                const Disc::Track& track, int range) {
    const int margin = (range + 587) / 588;
    const int first = std::max(0, track.startLba - margin);
    const int end = std::min(disc.LeadOutLba(), track.startLba + track.frames + margin);
    std::vector<uint8_t> frames(static_cast<std::size_t>(end - first) * 2352, 0);
    TCDRip& reader = session.engine().CDRip();
    for (int lba = first; lba < end; lba += kReadFrames) {
        const int n = std::min(kReadFrames, end - lba);
        const uint8_t* data = nullptr;
        const int bytes = reader.ReadAudio(drive, lba, n, data);
        if (data == nullptr || bytes != n * 2352) {
            session.Fail("Frame " + std::to_string(lba + bytes / 2352) +
                         " could not be read; offset find needs a clean disc");
            return {};
        }
        std::memcpy(frames.data() + static_cast<std::size_t>(lba - first) * 2352, data,
                    static_cast<std::size_t>(bytes));
    }
    // Cut to the samples asked for; before the disc's start and past its end stays silence.
    const long from = long{track.startLba} * 588 - range;
    const long samples = long{track.frames} * 588 + 2L * range;
    std::vector<uint8_t> audio(static_cast<std::size_t>(samples) * 4, 0);
    for (long i = 0; i < samples; ++i) {
        const long at = from + i - long{first} * 588;
        if (at >= 0 && static_cast<std::size_t>(at) * 4 < frames.size())
            std::memcpy(audio.data() + i * 4, frames.data() + at * 4, 4);
    }
    return audio;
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
    reader.SetSecureReading(stored->encode.secureReading);
    const std::string model = reader.DriveModel(*drive);

    const accuraterip::DiscIds ids = disc.AccurateRipIds();
    const accuraterip::Lookup lookup = accuraterip::FetchResults(ids, server);
    if (lookup.status != accuraterip::LookupStatus::Found)
        return session.Fail(
            "offset find needs a disc the AccurateRip database knows: " +
            (lookup.detail.empty() ? std::string("it does not know this one") : lookup.detail));
    // Uncorrected reads: every candidate is taken from what the drive itself gives.
    const int kept = reader.ReadOffset(*drive);
    reader.SetReadOffset(*drive, 0);
    constexpr int range = kMaxStoredReadOffset;
    std::map<int, Tally> tallies;
    int compared = 0;
    int audioIndex = 0;
    const int audioTracks = ids.audioTracks;
    for (const Disc::Track& track : disc.Tracks()) {
        if (track.data())
            continue;
        const int index = audioIndex++;
        if (compared == kTracksCompared)
            break;
        ++compared;
        const std::vector<uint8_t> audio = ReadAround(session, *drive, disc, track, range);
        if (audio.empty()) {
            reader.SetReadOffset(*drive, kept);
            return kExitFailure;
        }
        const std::vector<uint32_t> sums =
            accuraterip::V1AtEveryOffset(audio.data(), uint64_t(track.frames) * 588, range,
                                         index == 0, index + 1 == audioTracks);
        for (int o = -range; o <= range; ++o) {
            const uint32_t sum = sums[static_cast<std::size_t>(o + range)];
            int confidence = 0;
            for (const accuraterip::Pressing& pressing : lookup.pressings)
                if (static_cast<std::size_t>(index) < pressing.tracks.size() &&
                    pressing.tracks[static_cast<std::size_t>(index)].checksum == sum)
                    confidence += pressing.tracks[static_cast<std::size_t>(index)].confidence;
            if (confidence > 0) {
                Tally& tally = tallies[o];
                ++tally.tracks;
                tally.confidence += confidence;
            }
        }
    }
    reader.SetReadOffset(*drive, kept);
    if (tallies.empty())
        return session.Fail("No read offset from -" + std::to_string(range) + " to +" +
                            std::to_string(range) + " gives the database's checksums");
    std::vector<std::pair<int, Tally>> found(tallies.begin(), tallies.end());
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return std::tie(y.second.tracks, y.second.confidence) <
               std::tie(x.second.tracks, x.second.confidence);
    });
    for (const auto& [offset, tally] : found)
        session.out() << "Read offset " << Signed(offset) << ": " << tally.tracks << " of "
                      << compared << (compared == 1 ? " track" : " tracks") << " match (confidence "
                      << tally.confidence << ")\n";
    const int best = found.front().first;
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
