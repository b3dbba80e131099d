/*
 * Runs the conversion of WAV files: it checks options and operands, merges them with the stored
 * settings into one ConvertRequest and hands that to a ConvertJob with a list of encoders. The
 * checks come first, so a bad option, an encoder that did not load or a missing folder ends the
 * command before the job exists. The job gets plain pointers to the encoders, while the engine and
 * a local vector own them. RunJob drives the job and reports to a TerminalProgress, whose count of
 * failed files decides the exit status together with the job's own status.
 */
#include "cli/convert_command.h"

#include "cli/cli_text.h"
#include "cli/format_options.h"
#include "cli/help_text.h"
#include "cli/stop_signal.h"
#include "cli/stored_settings.h"
#include "cli/terminal_progress.h"
#include "encode/lame_enc.h"
#include "jobs/convert_job.h"
#include "jobs/wav_list_entry.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace korvala::cli {

namespace {

constexpr int kMaxJobs = 64;

// Keeps the default inside the range --jobs accepts: a processor count of 0 gives 1, one of 96
// gives 64.
int DefaultJobs() {
    return std::clamp(UsableProcessors(), 1, kMaxJobs);
}

} // namespace

int RunConvert(Session& session, const ParsedCommand& command) {
    int jobs = DefaultJobs();
    if (const auto value = command.Value("jobs")) {
        const auto parsed = ParseInteger(*value, 1, kMaxJobs);
        if (!parsed)
            return session.UsageError(command,
                                      Say(Cli::tr("--jobs takes a number from 1 to %1, not '%2'")
                                              .arg(kMaxJobs)
                                              .arg(Arg(*value))));
        jobs = *parsed;
    }
    OutputFormat format = OutputFormat::Mp3;
    if (const auto value = command.Value("format")) {
        // The false shuts out wav and wave, which the parser can otherwise accept as a format.
        const std::optional<OutputFormat> parsed = ParseOutputFormat(*value, false);
        if (!parsed)
            return session.UsageError(
                command, Say(Cli::tr("format '%1' is not mp3, flac or opus").arg(Arg(*value))));
        format = *parsed;
    }
    if (command.operands.empty())
        return session.UsageError(command, Say(Cli::tr("no WAV files given")));

    TLameEnc& encoder = session.engine().LameEnc();
    if (!encoder.IsLoaded())
        return session.Fail(encoder.LastFailure().message.toStdString());
    std::string error;
    const auto stored = LoadStoredSettings(error);
    if (!stored)
        return session.Fail(error);
    // Checked for every format, so a bad --opus-bitrate is a usage error with mp3 too.
    const std::optional<int> opusBitrate =
        OpusBitrateOption(command, stored->rip.opusBitrate, error);
    if (!opusBitrate)
        return session.UsageError(command, error);
    std::string folderText = stored->rip.mp3Folder.toStdString();
    if (const auto output = command.Value("output"))
        folderText = *output;
    // Stored folders end in "/"; a clean one makes the printed paths plain.
    const QString folder = QDir::cleanPath(QString::fromStdString(folderText));
    if (!folderText.empty() && QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return session.Fail(
            Say(Cli::tr("the output path %1 is not a folder").arg(Arg(folderText))));
    // Empty text needs its own test, because QDir takes an empty path for the current folder,
    // which would pass as existing.
    if (folderText.empty() || !QDir(folder).exists())
        return session.Fail(
            Say(Cli::tr("the output folder %1 does not exist").arg(Arg(folderText))));

    ConvertRequest request;
    for (const std::string& operand : command.operands) {
        const QString path = QString::fromStdString(operand);
        QString name = WavOutputName(path);
        // A name that comes back as song.flac goes into the request as song; the test ignores
        // case, and 5 is the length of the ending.
        if (name.endsWith(QStringLiteral(".flac"), Qt::CaseInsensitive))
            name.chop(5);
        request.files.push_back({path, name});
    }
    request.format = format;
    request.mp3 = stored->rip.mp3;
    request.flacLevel = stored->rip.flacLevel;
    request.opusBitrate = *opusBitrate;
    request.folder = folder;
    request.useID3v2 = stored->cddb.useId3v2;
    request.useID3v1 = stored->cddb.useId3v1;
    // A file that fails is reported and the others go on.
    request.endOnOutputFailure = false;
    // Counted before the request is moved into the job, since the progress and the messages below
    // still need the number.
    const std::size_t files = request.files.size();

    // The engine's encoder is the first stream, every other worker gets one of its own; the job
    // configures them all from the request.
    const std::size_t workers = std::min(static_cast<std::size_t>(jobs), files);
    // extra owns the added encoders and encoders only points at them. Both stand outside the job's
    // block, so they outlive the job. With --jobs 8 and 3 files, workers is 3 and two encoders are
    // added.
    std::vector<std::unique_ptr<TLameEnc>> extra;
    std::vector<TLameEnc*> encoders{&encoder};
    while (encoders.size() < workers) {
        auto another = std::make_unique<TLameEnc>();
        if (!another->IsLoaded())
            return session.Fail(another->LastFailure().message.toStdString());
        encoders.push_back(another.get());
        extra.push_back(std::move(another));
    }

    // The window's tag page is not stored: the tags carry each file's name and nothing else.
    JobResult result;
    // Declared outside the block because progress, which does the counting, is gone when the block
    // ends.
    int failed = 0;
    {
        const StopSignal stop;
        TerminalProgress progress(session.err(), session.out(), StderrIsTerminal(),
                                  static_cast<int>(files));
        ConvertJob job(std::move(request), encoders);
        result = RunJob(job, progress, [&job] {
            if (StopSignal::Requested())
                job.Stop();
        });
        failed = progress.Failed();
    }

    // A stop is judged before the failures: files that failed until then are still reported, but
    // the exit status is that of the stop.
    if (result.status == JobStatus::Stopped) {
        if (failed > 0)
            session.dialogs().error(
                Cli::tr("%1 of %2 files could not be converted").arg(failed).arg(files));
        session.dialogs().information(Cli::tr("stopped"));
        return StopSignal::ExitStatus();
    }
    if (failed > 0)
        return session.Fail(
            Say(Cli::tr("%1 of %2 files could not be converted").arg(failed).arg(files)));
    return kExitOk;
}

} // namespace korvala::cli
