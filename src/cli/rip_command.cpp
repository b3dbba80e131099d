#include "cli/rip_command.h"

#include "cli/disc_commands.h"
#include "cli/disc_lookup.h"
#include "cli/help_text.h"
#include "cli/offset_command.h"
#include "cli/stop_signal.h"
#include "cli/stored_settings.h"
#include "cli/terminal_progress.h"
#include "core/disc_metadata.h"
#include "jobs/extract_job.h"
#include "settings/exact_options.h"
#include "tags/id3_genres.h"
#include "tags/track_tags.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace korvala::cli {

int RunRip(Session& session, const ParsedCommand& command) {
    Engine& engine = session.engine();
    OutputFormat format = OutputFormat::Mp3;
    if (const auto value = command.Value("format")) {
        if (*value == "mp3")
            format = OutputFormat::Mp3;
        else if (*value == "wav" || *value == "wave")
            format = OutputFormat::Wav;
        else if (*value == "flac")
            format = OutputFormat::Flac;
        else
            return session.UsageError(command, "format '" + *value + "' is not mp3, wav or flac");
    }
    std::optional<std::vector<int>> wanted;
    if (const auto value = command.Value("tracks")) {
        wanted = ParseTrackList(*value);
        if (!wanted)
            return session.UsageError(command, "'" + *value + "' is not a list of tracks");
    }
    if (!engine.LameEnc().IsLoaded())
        return session.Fail(engine.LameEnc().LastFailure().message.toStdString());

    std::string error;
    const auto stored = LoadStoredSettings(engine.LameEnc(), error);
    if (!stored)
        return session.Fail(error);
    if (!command.Has("format"))
        format = stored->encode.outputFormat == 1   ? OutputFormat::Wav
                 : stored->encode.outputFormat == 2 ? OutputFormat::Flac
                                                    : OutputFormat::Mp3;
    // Stored folders end in "/"; clean ones make the printed paths plain.
    QString mp3Folder = QDir::cleanPath(stored->encode.mp3Path);
    QString wavFolder = QDir::cleanPath(stored->encode.wavPath);
    if (const auto output = command.Value("output")) {
        mp3Folder = wavFolder = QDir::cleanPath(QString::fromStdString(*output));
        const QFileInfo info(mp3Folder);
        if (info.exists() && !info.isDir())
            return session.Fail("the output path " + *output + " is not a folder");
        if (!info.isDir())
            return session.Fail("the output folder " + *output + " does not exist");
    }

    int status = kExitOk;
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;

    // The rows to tick: the listed tracks, else every audio track.
    const Disc& disc = engine.Disc();
    std::set<int> rows;
    for (int row = 0; row < engine.TrackCount; ++row) {
        const int number = engine.TrackTable[row].Number;
        const Disc::Track* onDisc = disc.FindTrack(number); // none for a hidden track
        const bool data = onDisc != nullptr && onDisc->data();
        if (wanted ? std::ranges::binary_search(*wanted, number) : !data) {
            if (data)
                return session.Fail("track " + std::to_string(number) +
                                    " is a data track, not audio");
            rows.insert(row);
        }
    }
    if (wanted) {
        for (const int number : *wanted) {
            const bool onDisc =
                std::any_of(engine.TrackTable, engine.TrackTable + engine.TrackCount,
                            [&](const TTrackInfo& t) { return t.Number == number; });
            if (!onDisc)
                return session.Fail("the disc has no track " + std::to_string(number));
        }
    }
    if (rows.empty() && !disc.Tracks().empty() &&
        std::ranges::all_of(disc.Tracks(), [](const Disc::Track& t) { return t.data(); }))
        return session.Fail("the disc holds no audio tracks, only data");
    if (rows.empty())
        return session.Fail("No tracks selected,please seleced some then try");

    std::vector<QString> captions;
    for (int row = 0; row < engine.TrackCount; ++row)
        captions.push_back(QString::fromLatin1(engine.TrackTable[row].Name));
    TTagFields fields;
    if (!command.Has("no-lookup")) {
        const auto settings = LookupSettingsOf(stored->cddb, error);
        if (!settings)
            return session.Fail(error);
        const LookupOutcome outcome =
            LookUpDisc(engine.Disc(), engine.TrackCount, *settings, false);
        if (outcome.code == kCddbSuccess) {
            const DiscMetadata metadata = DiscMetadata::FromDiscRecord(outcome.record);
            metadata.ApplyTo(fields);
            for (std::size_t i = 0; i < captions.size(); ++i)
                captions[i] = metadata.TrackCaption(i, captions[i]);
        } else {
            // The tracks keep their names, as in the window after a failed lookup.
            session.dialogs().warning(QString::fromStdString(outcome.message) +
                                      "; the tracks keep their names");
        }
    }

    ExtractRequest request;
    request.drive = *drive;
    request.disc = disc;
    request.format = format;
    request.flacLevel = stored->encode.flacLevel;
    request.replayGain = stored->encode.replayGain;
    request.mp3Folder = mp3Folder;
    request.wavFolder = wavFolder;
    request.useID3v2 = stored->cddb.useId3v2;
    request.useID3v1 = stored->cddb.useId3v1;
    for (const int row : rows) {
        const TTrackInfo& record = engine.TrackTable[row];
        const QString& caption = captions[static_cast<std::size_t>(row)];
        request.tracks.push_back(
            {row, record.Number, record.StartLBA, record.Frames, caption, {fields, caption, row}});
    }
    request.accurateRipLookup = stored->encode.accurateRip;
    QString exactError;
    const std::optional<ExactOptions> exact = StoredExactOptions(&exactError);
    if (!exact)
        return session.Fail(exactError.toStdString());
    request.testAndCopy = command.Has("test-and-copy") || exact->testAndCopy;
    request.deEmphasis = exact->deEmphasis;
    request.artist = fields.Artist;
    request.album = fields.Album;
    engine.CDRip().SetSecureReading(stored->encode.secureReading);
    if (!UseStoredReadOffset(session, *drive))
        return kExitFailure;

    JobResult result;
    {
        const StopSignal stop;
        TerminalProgress progress(session.err(), session.out(), StderrIsTerminal(),
                                  static_cast<int>(request.tracks.size()));
        ExtractJob job(std::move(request), {engine.CDRip(), engine.CDControl(), engine.LameEnc()});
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
