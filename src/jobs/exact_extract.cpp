/*
 * Rips tracks through ExtractTracks while checking them, then writes the proof of the rip beside
 * the files. TrackVerifier listens to the reads and computes checksums; its first track starts a
 * BackgroundLookup, so the AccurateRip database is asked while the disc is still being read. When
 * a test pass is wanted it runs before the copy. Once the copy has ended, the checksums, the
 * lookup's answer and the test pass are joined into a RipLog, from which the log, the CUE sheet,
 * the playlist and the lines added to the job's message are made. If no track was written, none of
 * that happens.
 */
#include "accuraterip/track_checksum.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "common/user_text_qt.h"
#include "files/atomic_file.h"
#include "jobs/cue_sheet.h"
#include "jobs/extract_job.h"
#include "jobs/output_file.h"
#include "jobs/rip_log.h"
#include "jobs/test_pass.h"
#include "tags/id3_genres.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace korvala {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// One CD audio sector: 588 stereo samples of 4 bytes, 588 * 4 = 2352.
constexpr int kFrameBytes = 2352;

// Takes each track's checksums from the reads as they come off the disc. The first and the
// last audio track of the disc leave out the samples drives cannot agree on. Reads come from the
// reader's thread; a track's end may come from an encoder's, after later tracks have started.
class TrackVerifier final : public TrackObserver {
public:
    // `firstTrack` runs when the first track starts: a job that fails before it asks nobody.
    TrackVerifier(const Disc& disc, const TCDRip& reader, std::function<void()> firstTrack)
        : disc_(disc), reader_(reader), firstTrack_(std::move(firstTrack)) {}

    // Finds the track's place among the disc's audio tracks in one pass over the TOC. On a disc
    // with audio tracks 1 and 2 and data track 3, track 2 gets first = 0, last = 1 and index = 1,
    // so it counts as the last one although a data track follows. A number the TOC lacks keeps
    // index -1 and is neither first nor last.
    void TrackStarted(int row, const TTrackInfo& track, const QString& /*file*/) override {
        const std::lock_guard lock(mutex_);
        // Runs once and is then dropped. It is called with mutex_ held, so it must not call back
        // into the verifier.
        if (firstTrack_) {
            firstTrack_();
            firstTrack_ = nullptr;
        }
        int first = -1, last = -1, index = -1, audio = 0;
        bool data = false;
        for (std::size_t i = 0; i < disc_.Tracks().size(); ++i) {
            const Disc::Track& t = disc_.Tracks()[i];
            if (t.data()) {
                data = data || t.number == track.Number;
                continue;
            }
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            if (t.number == track.Number)
                index = audio;
            ++audio;
        }
        const bool isFirst =
            index >= 0 && disc_.Tracks()[static_cast<std::size_t>(first)].number == track.Number;
        const bool isLast =
            index >= 0 && disc_.Tracks()[static_cast<std::size_t>(last)].number == track.Number;
        // A row that starts again begins afresh: the track is reset here and emplace replaces any
        // checksum left from before.
        Pending& pending = pending_[row];
        pending.track = Track{};
        pending.track.number = track.Number;
        pending.track.audioIndex = index;
        pending.track.data = data;
        // The length has to be known now, because the last track leaves out samples counted from
        // its end. A negative frame count is raised to 0 first, as the cast to unsigned would make
        // it a huge length.
        pending.checksum.emplace(static_cast<uint64_t>(std::max(track.Frames, 0)) *
                                     accuraterip::kSamplesPerFrame,
                                 isFirst, isLast);
        // A std::map keeps its elements in place, so this pointer holds while other rows are added
        // or erased.
        reading_ = &pending;
    }

    // Reads carry no row, so they are credited to the track that started last.
    void AudioRead(int /*lba*/, int framesAsked, const uint8_t* data, std::size_t bytes) override {
        const std::lock_guard lock(mutex_);
        if (reading_ == nullptr || !reading_->checksum)
            return;
        if (data != nullptr && bytes > 0) {
            reading_->checksum->Update(data, bytes);
            // The reader answers for its latest read alone, so it must be asked now, before the
            // next read replaces the number.
            reading_->track.unconfirmed += reader_.LastReadUnconfirmedFrames();
        }
        // What was asked for and did not come. If 26 frames were asked and 47040 bytes came, that
        // is 20 frames and 6 are unreadable; a failed read of 0 bytes counts in full, and a part
        // of a frame counts as missing.
        reading_->track.unreadable += framesAsked - static_cast<int>(bytes / kFrameBytes);
    }

    // Moves the row from pending_ to tracks_, which is therefore in the order tracks finish. A row
    // that was not started here is ignored.
    void TrackFinished(const TrackResult& result) override {
        const std::lock_guard lock(mutex_);
        const auto it = pending_.find(result.row);
        if (it == pending_.end() || !it->second.checksum)
            return;
        Track track = it->second.track;
        track.result = result;
        track.crc32 = it->second.checksum->Crc32();
        track.v1 = it->second.checksum->V1();
        track.v2 = it->second.checksum->V2();
        tracks_.push_back(track);
        // Cleared before the erase, or it would point at a destroyed element. When a later track
        // is already being read, reading_ points at that one and must stay.
        if (reading_ == &it->second)
            reading_ = nullptr;
        pending_.erase(it);
    }

    struct Track {
        int number = 0;
        // This position, not the track number, is what the comparison with the database goes by.
        int audioIndex = -1; // among the disc's audio tracks; -1 when the TOC lacks it
        bool data = false;
        TrackResult result;
        uint32_t crc32 = 0, v1 = 0, v2 = 0;
        int unconfirmed = 0, unreadable = 0;
    };
    // Once the job has ended.
    const std::vector<Track>& Tracks() const { return tracks_; }

private:
    struct Pending {
        Track track;
        // Optional because the map creates the entry first, and the checksum can be built only
        // once the track's length and place are known.
        std::optional<accuraterip::TrackChecksum> checksum;
    };
    // Held by reference, like the reader: both must outlive the verifier.
    const Disc& disc_;
    const TCDRip& reader_;
    std::function<void()> firstTrack_;
    std::mutex mutex_;
    std::map<int, Pending> pending_; // by row: read, or being read, and not yet finished
    // Points into pending_, or null between tracks.
    Pending* reading_ = nullptr;
    std::vector<Track> tracks_;
};

// One lookup on a thread of its own. Its state is shared with the thread, so a lookup that
// outlives the wait is left to finish alone without touching the job.
class BackgroundLookup {
public:
    // The thread gets copies of the ids, the server and the shared pointer, and nothing that
    // refers to this object, so it can go on after this object is gone.
    BackgroundLookup(const accuraterip::DiscIds& ids, const accuraterip::DatabaseServer& server)
        : state_(std::make_shared<State>()), started_(Clock::now()) {
        thread_ = std::thread([state = state_, ids, server] {
            accuraterip::Lookup lookup = accuraterip::FetchResults(ids, server);
            // Locked after the exchange has ended, so that Wait and Ready are not blocked while
            // the network is slow.
            const std::lock_guard lock(state->mutex);
            state->lookup = std::move(lookup);
            state->done = true;
            state->changed.notify_all();
        });
    }
    // A std::thread that is still joinable when destroyed ends the process, so it is joined or
    // detached here. Joining is kept for a lookup that is done, where it takes next to no time.
    // One that finishes just after the check is detached too, and still holds its own share of the
    // state.
    ~BackgroundLookup() {
        bool done = false;
        {
            const std::lock_guard lock(state_->mutex);
            done = state_->done;
        }
        if (done)
            thread_.join();
        else
            thread_.detach();
    }
    BackgroundLookup(const BackgroundLookup&) = delete;
    BackgroundLookup& operator=(const BackgroundLookup&) = delete;

    // Waits until the lookup is done, `bound` has passed since it started or Stop is pressed.
    std::optional<accuraterip::Lookup> Wait(const JobControl& control, JobObserver& observer,
                                            std::chrono::milliseconds bound) {
        // Counted from the start of the lookup, not from this call. With a bound of 30 seconds and
        // a rip that took five minutes, the deadline has long passed and the loop makes a single
        // pass.
        const auto deadline = started_ + bound;
        bool labelled = false;
        for (;;) {
            {
                std::unique_lock lock(state_->mutex);
                // Stop does not notify this condition, so the wait is cut into short pieces. The
                // answer is looked at before the deadline, so one that has arrived is used however
                // late this is called.
                state_->changed.wait_for(lock, 20ms, [&] { return state_->done; });
                if (state_->done)
                    return state_->lookup;
            }
            const auto now = Clock::now();
            if (now >= deadline)
                return std::nullopt;
            if (control.StopRequested())
                return std::nullopt;
            // A lookup that answers at once leaves the dialog as the last track left it.
            if (!labelled && now - started_ > 500ms) {
                observer.Activity(QCoreApplication::translate(
                    "ExtractJob", "Asking the AccurateRip database..."));
                labelled = true;
            }
        }
    }

    // The answer when it is already there.
    std::optional<accuraterip::Lookup> Ready() {
        // Used after a Stop, when the user should not be kept waiting.
        const std::lock_guard lock(state_->mutex);
        if (!state_->done)
            return std::nullopt;
        return state_->lookup;
    }

private:
    // Owned jointly by the object and its thread; the mutex guards done and lookup.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        accuraterip::Lookup lookup;
    };
    std::shared_ptr<State> state_;
    Clock::time_point started_;
    std::thread thread_;
};

// `why` is a QT_TRANSLATE_NOOP of the "ExtractJob" context.
accuraterip::Lookup NoAnswer(const char* why) {
    // Gives a lookup that did not take place the form of one that failed, so the log and the row
    // verdicts need no separate case for it.
    accuraterip::Lookup lookup;
    lookup.status = accuraterip::LookupStatus::Unreachable;
    lookup.SetDetail(UserText::Format("ExtractJob", why));
    return lookup;
}

// A track's AccurateRip verdict as the window's row shows it: the log's words
// (accuraterip::Describe), in the user's language.
QString RowVerdict(const accuraterip::TrackResult& result, const accuraterip::Lookup& lookup) {
    // The texts reach translate as a variable, which Qt's string extraction cannot see;
    // QT_TRANSLATE_NOOP at each use marks them for it.
    const auto say = [](const char* text) {
        return QCoreApplication::translate("ExtractJob", text);
    };
    // Used by the last two texts, where no verdict could be given. It stays empty when the lookup
    // has nothing to add.
    const QString detail = lookup.detail.empty()
                               ? QString()
                               : QStringLiteral(" (%1)").arg(Translated(lookup.why, lookup.detail));
    switch (result.verdict) {
    case accuraterip::Verdict::Match:
        // A confidence of 12 with a total of 40 on a v2 match reads "Accurately ripped (confidence
        // 12 of 40, v2)".
        return (result.v2 ? say(QT_TRANSLATE_NOOP("ExtractJob",
                                                  "Accurately ripped (confidence %1 of %2, v2)"))
                          : say(QT_TRANSLATE_NOOP("ExtractJob",
                                                  "Accurately ripped (confidence %1 of %2, v1)")))
            .arg(result.confidence)
            .arg(result.totalConfidence);
    case accuraterip::Verdict::Mismatch:
        return say(QT_TRANSLATE_NOOP("ExtractJob",
                                     "Not accurately ripped: the database holds other "
                                     "checksums (%1 submissions)"))
            .arg(result.totalConfidence);
    case accuraterip::Verdict::NotInDatabase:
        return say(QT_TRANSLATE_NOOP("ExtractJob", "Not in the AccurateRip database"));
    // Leaves the switch: the lookup's status, not the track, then decides between a reply that
    // could not be read and no reply.
    case accuraterip::Verdict::Unavailable:
        break;
    }
    if (lookup.status == accuraterip::LookupStatus::BadReply)
        return say(QT_TRANSLATE_NOOP("ExtractJob",
                                     "The AccurateRip database's reply could not be read")) +
               detail;
    return say(QT_TRANSLATE_NOOP("ExtractJob", "AccurateRip database not reachable")) + detail;
}

// The controller's label followed by the reader's text for the same index. The two lists have
// lengths of their own, so each is checked by itself; an index found in neither, say 2, gives
// "drive 2".
QString DriveText(const JobDevices& devices, int drive) {
    int count = 0;
    const std::vector<std::string>& ids = devices.reader.GetDriveList(count);
    const std::vector<std::string>* labels = nullptr;
    const int labelCount = devices.control.GetDriveLabels(labels);
    QString text;
    if (drive >= 0 && drive < labelCount && labels != nullptr)
        text += QString::fromStdString((*labels)[static_cast<std::size_t>(drive)]);
    if (drive >= 0 && drive < count && static_cast<std::size_t>(drive) < ids.size())
        text += QString::fromStdString(ids[static_cast<std::size_t>(drive)]);
    return text.isEmpty() ? QStringLiteral("drive %1").arg(drive) : text;
}

// The CUE sheet and the playlist of the audio tracks written, named as the log with their own
// extensions; empty when both were written, else what went wrong.
QString WriteCueAndPlaylist(const ExtractRequest& request, const RipLog& log,
                            const QString& logPath) {
    CueSheet sheet;
    sheet.folder = QFileInfo(logPath).absolutePath();
    sheet.title = request.album;
    sheet.performer = request.artist;
    sheet.discId = log.ids.cddb;
    sheet.catalog = QString::fromStdString(log.toc.Mcn());
    for (const RipLogTrack& t : log.tracks) {
        // A failed, skipped or stopped track has no file to name, and a data track has no place in
        // an audio sheet.
        if (t.outcome != TrackOutcome::Written || t.data)
            continue;
        // The hidden track goes into fields of its own and not into sheet.tracks, since it belongs
        // to track 1 in the sheet.
        if (t.hidden) {
            sheet.hiddenFile = t.file;
            sheet.hiddenFrames = t.frames;
            const auto asked =
                std::find_if(request.tracks.begin(), request.tracks.end(),
                             [&](const ExtractTrack& e) { return e.number == t.number; });
            sheet.hiddenTitle = asked == request.tracks.end() ? QString() : asked->name;
            continue;
        }
        const Disc::Track* disc = log.toc.FindTrack(t.number);
        const auto asked =
            std::find_if(request.tracks.begin(), request.tracks.end(),
                         [&](const ExtractTrack& e) { return e.number == t.number; });
        CueTrack track;
        track.number = t.number;
        track.file = t.file;
        track.frames = t.frames;
        if (asked != request.tracks.end()) {
            const TTagFields& fields = asked->tags.fields;
            track.title = asked->tags.title.isEmpty() ? asked->name : asked->tags.title;
            track.performer = fields.Artist.isEmpty() ? request.artist : fields.Artist;
            // The sheet has one date, genre and comment for the disc: the first track that has a
            // value supplies it, and later ones do not replace it.
            if (sheet.date.isEmpty())
                sheet.date = fields.Year;
            // The genre is used as an index into ID3GenreNames, so it must lie from 0 to
            // kGenreCount - 1; outside that range the next track gets its chance.
            if (sheet.genre.isEmpty() && fields.Genre && *fields.Genre >= 0 &&
                *fields.Genre < kGenreCount)
                sheet.genre =
                    QString::fromLatin1(ID3GenreNames[static_cast<std::size_t>(*fields.Genre)]);
            if (sheet.comment.isEmpty())
                sheet.comment = fields.Comment;
        }
        // Null when the TOC has no such track; the flags, ISRC and pregap then keep their
        // defaults.
        if (disc != nullptr) {
            track.preEmphasis = disc->preEmphasis();
            track.copyPermitted = (disc->control & kTocCopyPermittedBit) != 0;
            track.fourChannel = (disc->control & kTocFourChannelBit) != 0;
            track.isrc = QString::fromStdString(disc->isrc);
            track.pregapFrames = disc->pregapFrames;
        }
        sheet.tracks.push_back(track);
    }
    // A rip of the hidden track alone ends here too. The empty text means no problem, and neither
    // file is written.
    if (sheet.tracks.empty())
        return {};
    QString problems;
    // The three files share one stem: "/m/Album.log" gives "/m/Album.cue" and "/m/Album.m3u".
    const QString base = logPath.left(logPath.size() - 4); // less ".log"
    for (const auto& [ext, text] :
         {std::pair{".cue", FormatCueSheet(sheet)}, std::pair{".m3u", FormatPlaylist(sheet)}}) {
        const QString file = base + QLatin1String(ext);
        const files::FileResult done =
            files::WriteFileAtomically(file.toStdString(), text.toStdString());
        // A failure is noted and the loop goes on, so a sheet that cannot be written does not cost
        // the playlist.
        if (!done)
            problems += (problems.isEmpty() ? QString() : QStringLiteral("\n")) +
                        QCoreApplication::translate("ExtractJob", "%1 could not be written: %2")
                            .arg(file, Translated(done.Why()));
    }
    return problems;
}

} // namespace

// The status and message of ExtractTracks are the starting point; what follows can turn Succeeded
// into Failed, but does not turn a failure into a success.
JobResult ExtractTracksExactly(const ExtractRequest& request, const JobDevices& devices,
                               JobControl& control, JobObserver& observer) {
    const Disc& disc = request.disc;
    const accuraterip::DiscIds ids = disc.AccurateRipIds();
    // Declared before the verifier, whose callback fills it by reference. It stays empty when the
    // lookup is switched off or the disc has no audio track.
    std::optional<BackgroundLookup> lookup;
    TrackVerifier verifier(disc, devices.reader, [&] {
        if (request.accurateRipLookup && ids.audioTracks > 0)
            lookup.emplace(ids, request.server);
    });
    // Runs before the copy and without the verifier, so the checksums collected below come from
    // the copy's reads alone.
    std::optional<TestPass> testPass;
    if (request.testAndCopy)
        testPass = RunTestPass(request, devices, control, observer);
    JobResult result = ExtractTracks(request, devices, control, observer, &verifier);

    // The job has ended, so the list no longer changes, and firstWritten stays valid down to where
    // the folder is taken from it.
    const auto& verified = verifier.Tracks();
    const auto firstWritten = std::find_if(verified.begin(), verified.end(), [](const auto& t) {
        return t.result.outcome == TrackOutcome::Written;
    });
    if (firstWritten == verified.end())
        return result;

    RipLog log;
    log.when = QDateTime::currentDateTime();
    log.drive = DriveText(devices, request.drive);
    log.secureReading = devices.reader.SecureReading();
    log.readOffset = devices.reader.ReadOffset(request.drive);
    log.testAndCopy = testPass.has_value();
    log.deEmphasised = request.deEmphasis && request.format == OutputFormat::Mp3;
    log.lookupEnabled = request.accurateRipLookup;
    // A WAV rip leaves the field at its default. Otherwise it tells three cases apart: switched
    // off, the album's values, or switched on without album values.
    if (request.format != OutputFormat::Wav)
        log.replayGain = !request.replayGain ? QStringLiteral("off")
                         : !result.replayGain.isEmpty()
                             ? result.replayGain
                             : QStringLiteral("on; no album values, "
                                              "the rip did not complete");
    log.toc = disc;
    log.ids = ids;
    if (!lookup) {
        log.lookup = NoAnswer(ids.audioTracks > 0
                                  ? QT_TRANSLATE_NOOP("ExtractJob", "not asked")
                                  : QT_TRANSLATE_NOOP("ExtractJob", "the disc has no audio track"));
    } else if (result.status == JobStatus::Stopped) {
        // Takes the answer if it is already there and does not wait, because the user has asked to
        // stop.
        log.lookup = lookup->Ready().value_or(
            NoAnswer(QT_TRANSLATE_NOOP("ExtractJob", "Stop was pressed before it answered")));
    } else {
        // The longest the lookup may take, counted from its start, so most or all of it may have
        // passed during the rip.
        const auto bound = request.server.stepTimeout + request.server.exchangeTimeout;
        // The object value_or is called on is evaluated before its argument, so StopRequested is
        // asked after the wait has ended and tells a Stop from a timeout.
        log.lookup =
            lookup->Wait(control, observer, bound)
                .value_or(NoAnswer(
                    control.StopRequested()
                        ? QT_TRANSLATE_NOOP("ExtractJob", "Stop was pressed before it answered")
                        : QT_TRANSLATE_NOOP("ExtractJob", "no answer in time")));
    }
    log.artist = request.artist;
    log.album = request.album;
    for (const auto& t : verified) {
        RipLogTrack track;
        track.number = t.number;
        track.data = t.data;
        // The number alone is not enough: the disc must also have audio before track 1.
        track.hidden = t.number == kHiddenTrackNumber && disc.HiddenTrackFrames() > 0;
        track.file = t.result.file;
        track.frames = t.result.frames;
        track.outcome = t.result.outcome;
        track.crc32 = t.crc32;
        track.v1 = t.v1;
        track.v2 = t.v2;
        track.unconfirmedFrames = t.unconfirmed;
        track.unreadableFrames = t.unreadable;
        track.startLba = t.result.startLba;
        track.unconfirmed = t.result.unconfirmed;
        track.unreadable = t.result.unreadable;
        track.sameNameAs = t.result.sameNameAs;
        track.nameAsked = t.result.nameAsked;
        // Matched by track number. A track the test pass did not cover gets no test checksum,
        // which leaves nothing to compare.
        if (testPass)
            if (const TestPassTrack* tested = testPass->Find(t.number); tested != nullptr)
                track.testCrc32 = tested->crc32;
        for (const Disc::Track& d : disc.Tracks()) {
            if (d.number != t.number)
                continue;
            // Depends on where the track lies on the disc and on the drive's read offset, so it is
            // worked out for each track by itself.
            const FilledSamples filled =
                OffsetFilledSamples(d.startLba, d.frames, disc.LeadOutLba(), log.readOffset);
            track.filledFirst = filled.first;
            track.filledCount = filled.count;
        }
        if (track.hidden) {
            // The hidden track starts at LBA 0 and has its own length, so it is worked out from
            // these and not from a TOC entry.
            const FilledSamples filled =
                OffsetFilledSamples(0, disc.HiddenTrackFrames(), disc.LeadOutLba(), log.readOffset);
            track.filledFirst = filled.first;
            track.filledCount = filled.count;
        }
        if (request.accurateRipLookup && !t.data && !track.hidden) {
            // Hidden and data tracks get no comparison: neither has a place among the disc's audio
            // tracks to look up.
            track.accurateRip = accuraterip::CompareTrack(log.lookup, t.audioIndex, t.v1, t.v2);
            // The verdict travels with the track's result too, for the window's rows.
            for (TrackResult& r : result.tracks)
                if (r.index == t.result.index && r.outcome == TrackOutcome::Written) {
                    // Matched by index, and copied to a written track alone; other rows stay
                    // without a verdict.
                    r.accurateRip = RowVerdict(track.accurateRip, log.lookup);
                    r.accurateRipVerdict = track.accurateRip.verdict;
                }
        }
        // Comes last, as the move empties the track that the lines above still read.
        log.tracks.push_back(std::move(track));
    }

    // Tracks may lie in several folders; the log, sheet and playlist go to that of the first
    // written track to finish.
    const QString folder = QFileInfo(firstWritten->result.file).absolutePath();
    // The log is written under a temporary name that adds ".tmp-<pid>-<n>": the whole of that
    // must fit the folder's name limit too.
    constexpr std::size_t kTemporaryExtra = 32;
    const std::size_t nameMax = FileNameMax(folder);
    // A limit of 255 leaves 255 - 32 = 223 for the log's name. At 40 or less nothing is taken off:
    // the remainder would be too short for a name, and below 32 the unsigned subtraction would
    // wrap round to a huge number.
    const QString path =
        folder + QLatin1Char('/') +
        RipLogFileName(log.artist, log.album, ids.cddb,
                       nameMax > kTemporaryExtra + 8 ? nameMax - kTemporaryExtra : nameMax);
    // The signature covers the formatted text, so the text must be complete before it is signed
    // and may not be changed afterwards.
    const files::FileResult written =
        files::WriteFileAtomically(path.toStdString(), SignRipLog(FormatRipLog(log)).toStdString());
    // Attempted even when the log could not be written. A problem here adds a line to the message
    // and leaves the status alone.
    const QString sheetLine = WriteCueAndPlaylist(request, log, path);
    const QString logLine =
        written
            ? QCoreApplication::translate("ExtractJob", "Rip log: %1").arg(path)
            : QCoreApplication::translate("ExtractJob", "The rip log could not be written: %1\n%2")
                  .arg(path, Translated(written.Why()));
    // Files named otherwise than asked, so the user finds them.
    QString renamed;
    for (const auto& t : verified) {
        // A null nameAsked means the track has the name that was asked for.
        if (t.result.outcome != TrackOutcome::Written || t.result.nameAsked.isNull())
            continue;
        // Each entry starts with its own line break, so the text can be appended to the message as
        // it is, also when it is empty.
        renamed +=
            QLatin1Char('\n') +
            (t.result.sameNameAs > 0
                 ? QCoreApplication::translate(
                       "ExtractJob", "Track %1 was written as %2: track %3 has the same name.")
                       .arg(t.number)
                       .arg(t.result.file)
                       .arg(t.result.sameNameAs)
                 : QCoreApplication::translate(
                       "ExtractJob", "Track %1 was written as %2: its title cannot name a "
                                     "file.")
                       .arg(t.number)
                       .arg(t.result.file));
    }
    // Set only when the file is there, so an empty ripLog means there is no log to open.
    if (written)
        result.ripLog = path;
    // Two passes that read different audio: the copy cannot be trusted, whatever else went well.
    if (const int mismatches = log.TestMismatches();
        mismatches > 0 && result.status == JobStatus::Succeeded) {
        result.status = JobStatus::Failed;
        QStringList numbers;
        for (const RipLogTrack& t : log.tracks)
            if (t.outcome == TrackOutcome::Written && t.TestMismatch())
                numbers << QString::number(t.number);
        // Tracks 3 and 7 give "Test and copy read different audio in 2 tracks: 3, 7."
        result.message =
            (mismatches == 1
                 ? QCoreApplication::translate(
                       "ExtractJob", "Test and copy read different audio in %1 track: %2.")
                 : QCoreApplication::translate(
                       "ExtractJob", "Test and copy read different audio in %1 tracks: %2."))
                .arg(mismatches)
                .arg(numbers.join(QStringLiteral(", ")));
    }
    // A rip whose log is lost is no success: the log is its proof.
    if (!written && result.status == JobStatus::Succeeded) {
        // Reached only if the status is still Succeeded: after a mismatch that message stays, and
        // the lost log is told by logLine instead.
        result.status = JobStatus::Failed;
        result.message = QCoreApplication::translate(
            "ExtractJob", "Every track was read without error, but the rip log is missing.");
    }
    switch (result.status) {
    case JobStatus::Succeeded:
        // Set here and not earlier, because the checks above can still take the success away.
        result.message = QCoreApplication::translate("ExtractJob", kCompleteSuccessMessage);
        break;
    case JobStatus::Failed:
        break;
    case JobStatus::Stopped:
        // Without a message there is no text to extend, so a Stop returns as it is. The log and
        // the sheets have been written by then and ripLog is set.
        if (result.message.isEmpty())
            return result;
        break;
    case JobStatus::EncoderFailed:
        // The encoder's message is left as it stands, with no summary added.
        return result;
    }
    const QString testLines = TestAndCopySummary(log, SummaryFor::User);
    // Puts the lines together in the order the user reads them: what happened, the renamed files,
    // test and copy when there was a test pass, the AccurateRip summary, and where the log is.
    result.message += renamed + QLatin1Char('\n') +
                      (testLines.isEmpty() ? QString() : testLines + QLatin1Char('\n')) +
                      AccurateRipSummary(log, SummaryFor::User) + QLatin1Char('\n') + logLine;
    // Empty when the sheet and playlist were written or not needed, so the message grows only when
    // there is a problem to tell.
    if (!sheetLine.isEmpty())
        result.message += QLatin1Char('\n') + sheetLine;
    return result;
}

} // namespace korvala
