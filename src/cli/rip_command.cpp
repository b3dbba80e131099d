/*
 * Turns a rip command line into an ExtractRequest and runs it as a job. RunRip settles the format,
 * folders and naming scheme, reads the disc, picks rows of the engine's track table, and names
 * them from a lookup, the disc's CD-Text or the table itself. It then sets up the reader and lets
 * ExtractJob write the files while a stop signal is polled. Captions and chosen tracks are both
 * tied to the table's row index, which differs from the track number, so the two must not be
 * mixed. Most failures return before the job exists.
 */
#include "cli/rip_command.h"

#include "cli/cli_text.h"
#include "cli/disc_commands.h"
#include "cli/disc_lookup.h"
#include "cli/format_options.h"
#include "cli/help_text.h"
#include "cli/offset_command.h"
#include "cli/stop_signal.h"
#include "cli/stored_settings.h"
#include "cli/terminal_progress.h"
#include "core/disc_metadata.h"
#include "jobs/extract_job.h"
#include "jobs/file_naming.h"
#include "jobs/output_file.h"
#include "settings/exact_options.h"
#include "settings/naming_settings.h"
#include "tags/id3_genres.h"
#include "tags/track_tags.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <iostream>
#include <set>
#include <unistd.h>

namespace korvala::cli {

namespace {
// A match's number as given: 1 to 99.
std::optional<int> ParseSourceNumber(const std::string& text) {
    // The length limit keeps std::stoi far from overflow, and the digit test keeps out signs and
    // spaces. "07" gives 7, while "0", "00", "100" and "-1" give nothing.
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(text);
    return number >= 1 ? std::optional<int>(number) : std::nullopt;
}
} // namespace

int RunRip(Session& session, const ParsedCommand& command) {
    Engine& engine = session.engine();
    OutputFormat format = OutputFormat::Mp3;
    // A format given on the command line is parsed before the settings are loaded, so a mistyped
    // one fails at once. The stored format is used further down, only when the option is absent.
    if (const auto value = command.Value("format")) {
        const std::optional<OutputFormat> parsed = ParseOutputFormat(*value, true);
        if (!parsed)
            return session.UsageError(
                command,
                Say(Cli::tr("format '%1' is not mp3, wav, flac or opus").arg(Arg(*value))));
        format = *parsed;
    }
    std::optional<std::vector<int>> wanted;
    if (const auto value = command.Value("tracks")) {
        wanted = ParseTrackList(*value);
        if (!wanted)
            return session.UsageError(
                command, Say(Cli::tr("'%1' is not a list of tracks").arg(Arg(*value))));
    }
    if (!engine.LameEnc().IsLoaded())
        return session.Fail(engine.LameEnc().LastFailure().message.toStdString());

    std::string error;
    const auto stored = LoadStoredSettings(error);
    if (!stored)
        return session.Fail(error);
    if (!command.Has("format"))
        format = stored->rip.format.value_or(OutputFormat::Mp3);
    const std::optional<int> opusBitrate =
        OpusBitrateOption(command, stored->rip.opusBitrate, error);
    if (!opusBitrate)
        return session.UsageError(command, error);
    // Stored folders end in "/"; clean ones make the printed paths plain.
    QString mp3Folder = QDir::cleanPath(stored->rip.mp3Folder);
    QString wavFolder = QDir::cleanPath(stored->rip.wavFolder);
    if (const auto output = command.Value("output")) {
        // One --output replaces both folders, so the files land there whichever of the two the
        // format uses. The folder has to exist already; it is not created here.
        mp3Folder = wavFolder = QDir::cleanPath(QString::fromStdString(*output));
        const QFileInfo info(mp3Folder);
        if (info.exists() && !info.isDir())
            return session.Fail(
                Say(Cli::tr("the output path %1 is not a folder").arg(Arg(*output))));
        if (!info.isDir())
            return session.Fail(
                Say(Cli::tr("the output folder %1 does not exist").arg(Arg(*output))));
    }

    QString scheme;
    if (const auto value = command.Value("name")) {
        scheme = QString::fromStdString(*value);
    } else {
        QString schemeError;
        // This inner `stored` hides the settings of the same name until the block ends.
        const auto stored =
            StoredNamingScheme(QString::fromLatin1(kDefaultNamingScheme), &schemeError);
        if (!stored)
            return session.Fail(schemeError.toStdString());
        scheme = *stored;
    }

    int status = kExitOk;
    // The options handled so far need no disc, so their errors appear before the drive is read.
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;

    // The rows to tick: the listed tracks, else every audio track.
    const Disc& disc = engine.Disc();
    // A set keeps the rows unique and in table order, so the order in which --tracks names them
    // does not change the order of the rip.
    std::set<int> rows;
    for (int row = 0; row < engine.TrackCount; ++row) {
        const int number = engine.TrackTable[row].Number;
        const Disc::Track* onDisc = disc.FindTrack(number); // none for a hidden track
        const bool data = onDisc != nullptr && onDisc->data();
        // binary_search needs the list from ParseTrackList in ascending order. With a list, naming
        // a data track is an error; without one, data tracks are passed over. A hidden track has
        // no entry in the disc's contents, counts as audio and is taken by default.
        if (wanted ? std::ranges::binary_search(*wanted, number) : !data) {
            if (data)
                return session.Fail(
                    Say(Cli::tr("track %1 is a data track, not audio").arg(number)));
            rows.insert(row);
        }
    }
    // The loop above only meets numbers that have a row. This one catches the others: "1,15" on a
    // disc of 12 tracks fails at 15 instead of ripping track 1 alone.
    if (wanted) {
        for (const int number : *wanted) {
            const bool onDisc =
                std::any_of(engine.TrackTable, engine.TrackTable + engine.TrackCount,
                            [&](const TTrackInfo& t) { return t.Number == number; });
            if (!onDisc)
                return session.Fail(Say(Cli::tr("the disc has no track %1").arg(number)));
        }
    }
    // all_of is true for an empty list, so the test for empty keeps a disc without tracks from
    // being reported as one with only data.
    if (rows.empty() && !disc.Tracks().empty() &&
        std::ranges::all_of(disc.Tracks(), [](const Disc::Track& t) { return t.data(); }))
        return session.Fail(Say(Cli::tr("the disc holds no audio tracks, only data")));
    if (rows.empty())
        return session.Fail(Say(Cli::tr("No tracks selected,please seleced some then try")));

    // Holds a caption for every row, not just the chosen ones, because it is indexed by row later
    // on.
    std::vector<QString> captions;
    for (int row = 0; row < engine.TrackCount; ++row)
        captions.push_back(QString::fromLatin1(engine.TrackTable[row].Name));
    TTagFields fields;
    QByteArray fetchedCover;
    DiscMetadata metadata;
    // The disc's own text names the tracks when no database does.
    const auto useCdText = [&] {
        // Returns before changing anything when the disc has no CD-Text. Otherwise it fills
        // metadata, fields and captions, which it captures by reference.
        if (!session.core().CdText())
            return false;
        metadata = *session.core().CdText();
        metadata.ApplyTo(fields);
        for (std::size_t i = 0; i < captions.size(); ++i)
            captions[i] = metadata.TrackCaption(
                MetadataIndex(engine.TrackTable[static_cast<int>(i)].Number), captions[i]);
        return true;
    };
    // The result is ignored on purpose of --no-lookup: without CD-Text the tracks keep the names
    // from the table.
    if (command.Has("no-lookup"))
        useCdText();
    if (!command.Has("no-lookup")) {
        const auto settings = LookupSettingsOf(stored->cddb, error);
        if (!settings)
            return session.Fail(error);
        // The same error has two meanings: a bad list given with --source is a usage error, a bad
        // stored one a plain failure.
        const auto sources = SourceSettingsOf(*settings, command.Value("source"), error);
        if (!sources)
            return command.Value("source") ? session.UsageError(command, error)
                                           : session.Fail(error);
        std::optional<int> matchNumber;
        // Checked before the lookup, so a malformed number costs no request.
        if (const auto match = command.Value("match")) {
            const auto number = ParseSourceNumber(*match);
            if (!number)
                return session.UsageError(
                    command, Say(Cli::tr("'%1' is not a match number").arg(Arg(*match))));
            matchNumber = *number;
        }
        const LookupResult outcome = session.core().LookUpSources(*sources);
        if (!outcome.storeProblem.isEmpty())
            session.dialogs().warning(outcome.storeProblem);
        if (outcome.found()) {
            std::optional<std::size_t> chosen;
            // --match wins over --choose. Users count from 1 and the matches from 0, so 3 becomes
            // index 2.
            if (matchNumber)
                chosen = static_cast<std::size_t>(*matchNumber - 1);
            else if (command.Has("choose")) {
                chosen = AskForMatch(session.core().Matches(), std::cin, session.err(),
                                     ::isatty(STDIN_FILENO) == 1, error);
                if (!chosen)
                    return session.Fail(error);
            }
            QString message;
            // Index 0 needs no call, since the lookup already stands on its first match.
            if (chosen && *chosen != 0 && !session.core().ChooseMatch(*chosen, *settings, message))
                return session.Fail(message.toStdString());
            // Fetched once per rip, for the writers that embed or save it.
            QString coverProblem;
            // Must follow ChooseMatch, so that the cover belongs to the chosen release, and
            // precede the copy of the metadata, which carries the cover along. A cover that cannot
            // be fetched only gives a warning.
            session.core().FetchFrontCover(sources->musicBrainz, coverProblem);
            if (!coverProblem.isEmpty())
                session.dialogs().warning(coverProblem);
            metadata = session.core().Metadata();
            metadata.ApplyTo(fields);
            fetchedCover = metadata.frontCover;
            for (std::size_t i = 0; i < captions.size(); ++i)
                captions[i] = metadata.TrackCaption(
                    MetadataIndex(engine.TrackTable[static_cast<int>(i)].Number), captions[i]);
        } else if (useCdText()) {
            session.dialogs().warning(
                Cli::tr("%1; the tracks are named from the disc's CD-Text").arg(outcome.message));
        } else {
            // --match 1 asks for what would be used anyway, so the rip goes on with the table's
            // names. A higher number asked for a particular match, and ripping without it would
            // name the files wrongly.
            if (matchNumber && *matchNumber != 1)
                return session.Fail(Say(Cli::tr("the lookup found no match %1").arg(*matchNumber)));
            // The tracks keep their names, as in the window after a failed lookup.
            session.dialogs().warning(
                Cli::tr("%1; the tracks keep their names").arg(outcome.message));
        }
    }

    ExtractRequest request;
    request.drive = *drive;
    request.disc = disc;
    request.format = format;
    request.mp3 = stored->rip.mp3;
    request.flacLevel = stored->rip.flacLevel;
    request.opusBitrate = *opusBitrate;
    QString coverWarning;
    // fetchedCover is still empty after --no-lookup or a lookup that found nothing, which leaves
    // --cover and the file beside a disc image as sources.
    request.cover = RipCover(command, *drive, fetchedCover, coverWarning);
    if (!coverWarning.isEmpty())
        session.dialogs().warning(coverWarning);
    request.replayGain = stored->rip.replayGain;
    request.mp3Folder = mp3Folder;
    request.wavFolder = wavFolder;
    request.useID3v2 = stored->cddb.useId3v2;
    request.useID3v1 = stored->cddb.useId3v1;
    std::vector<ChosenTrack> chosen;
    for (const int row : rows) {
        const TTrackInfo& record = engine.TrackTable[row];
        chosen.push_back({row, record.Number, record.StartLBA, record.Frames,
                          captions[static_cast<std::size_t>(row)]});
    }
    AddChosenTracks(request, chosen, fields, scheme, metadata);
    request.accurateRipLookup = stored->rip.accurateRip;
    QString exactError;
    const std::optional<ExactOptions> exact = StoredExactOptions(&exactError);
    if (!exact)
        return session.Fail(exactError.toStdString());
    // The option can only switch the test pass on; a stored setting that is on stays on.
    request.testAndCopy = command.Has("test-and-copy") || exact->testAndCopy;
    request.deEmphasis = exact->deEmphasis;
    engine.CDRip().SetSecureReading(stored->rip.secureReading);
    // The reader needs its offset before the job starts. The message has been written by then, so
    // only the status is returned.
    if (!UseStoredReadOffset(session, *drive))
        return kExitFailure;

    // Declared outside the block so that it outlives the job, the progress display and the stop
    // handler, which are gone before the outcome is printed.
    JobResult result;
    {
        const StopSignal stop;
        // Takes the track count now, because the request is moved into the job on the next
        // statement and must not be read afterwards.
        TerminalProgress progress(session.err(), session.out(), StderrIsTerminal(),
                                  static_cast<int>(request.tracks.size()));
        ExtractJob job(std::move(request), {engine.CDRip(), engine.CDControl(), engine.LameEnc()});
        // The signal only leaves a request behind; this callback polls for it and calls Stop, so
        // the job winds down by itself and RunJob still returns a result.
        result = RunJob(job, progress, [&job] {
            if (StopSignal::Requested())
                job.Stop();
        });
    }
    switch (result.status) {
    case JobStatus::Succeeded:
        // The outcome: AccurateRip's verdict and where the rip log went.
        session.err() << result.message.toStdString() << '\n';
        return kExitOk;
    // A stop is no failure: it returns the status of the signal received, 130 for SIGINT or 143
    // for SIGTERM.
    case JobStatus::Stopped:
        if (!result.message.isEmpty())
            session.dialogs().error(result.message);
        session.dialogs().information("stopped");
        return StopSignal::ExitStatus();
    case JobStatus::Failed:
    case JobStatus::EncoderFailed:
        break;
    }
    return session.Fail(result.message.toStdString());
}

} // namespace korvala::cli
