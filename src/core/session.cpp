/*
 * Runs the disc lookups and keeps their outcome for a front end. A Session reads the disc through
 * its Engine and hands a copy to a LookupTask, whose worker thread runs RunDiscLookup for CDDB
 * alone or RunSourcesLookup for an order of sources. The LookupResult comes back through Result,
 * and Apply makes it the session's metadata and match list, from which ChooseMatch can later pick
 * another entry. The CDDB module keeps its options between calls, so the lookups set them before
 * they query.
 */
#include "core/session.h"

#include "cddb/cddb_module.h"
#include "cddb/cddb_reply.h"
#include "cddb/disc_query.h"
#include "cddb/local_disc_db.h"
#include "core/cd_text.h"
#include "core/musicbrainz_disc.h"
#include "settings/rip_settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <vector>

namespace korvala {

namespace {

// Builds a failed result with its text. `settings` serves the Unreachable text, which names the
// server and port; a status without a case of its own gets the not-found text.
LookupResult Failed(LookupStatus status, const CddbLookupSettings& settings) {
    LookupResult result;
    result.status = status;
    switch (status) {
    case LookupStatus::NoConnection:
        result.message = QCoreApplication::translate("Session", kNoConnectionMessage);
        break;
    case LookupStatus::Unreachable:
        result.message =
            QCoreApplication::translate(
                "Session", "The CDDB server %1:%2 refused the connection or could not be "
                           "reached.")
                .arg(QString::fromLatin1(settings.server))
                .arg(settings.port);
        break;
    default:
        result.message = QCoreApplication::translate("Session", kNotFoundMessage);
        break;
    }
    return result;
}

// Codes other than these three, such as a reply that could not be used, count as not found.
LookupStatus StatusOf(int code) {
    switch (code) {
    case kCddbSuccess:
        return LookupStatus::Found;
    case kCddbNoConnection:
        return LookupStatus::NoConnection;
    case kCddbUnreachable:
        return LookupStatus::Unreachable;
    default:
        return LookupStatus::NotFound;
    }
}

} // namespace

// The limit of five characters keeps the sum at 99999 or less, so it cannot overflow an int.
// Leading zeros are accepted: "00080" gives 80, while "70000" passes the digit test and fails the
// range test.
std::optional<int> ParseServerPort(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int port = 0;
    for (const char c : text)
        port = port * 10 + (c - '0');
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// The first test wants exactly one "@" with something on both sides of it.
bool IsUsableHelloEmail(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == email.size() ||
        email.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::all_of(email.begin(), email.end(), [](char c) {
        // char may be signed; without the cast, the bytes of a non-ASCII UTF-8 character could
        // compare as negative numbers.
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '+' && c != '&' && c != '=' && c != '%';
    });
}

// The port is checked first, so its text is the one given when both are bad. `message` is left as
// it was on success.
std::optional<CddbLookupSettings> CddbLookupSettingsOf(const CddbTagSettings& cddb,
                                                       QString& message) {
    if (cddb.port < 1 || cddb.port > 65535) {
        message = kBadPortMessage;
        return std::nullopt;
    }
    if (!IsUsableHelloEmail(cddb.email.toStdString())) {
        message = kBadEmailMessage;
        return std::nullopt;
    }
    CddbLookupSettings settings;
    settings.server = cddb.server.toLatin1().toStdString();
    settings.cgi = cddb.cgi.toLatin1().toStdString();
    // Having passed the check above, the address is plain ASCII and the conversion loses nothing.
    settings.email = cddb.email.toLatin1().toStdString();
    settings.port = cddb.port;
    settings.useLocalDatabase = cddb.useCdPlayerIni;
    return settings;
}

LookupResult RunDiscLookup(const Disc& disc, int trackCount, const CddbLookupSettings& settings,
                           bool localOnly) {
    // These must come before the query and the entry read below, which take no server settings as
    // arguments.
    SetCddbOption(TCddbOption::ServerHost, settings.server, 0);
    SetCddbOption(TCddbOption::CgiPath, settings.cgi, 0);
    SetCddbOption(TCddbOption::HelloEmail, settings.email, 0);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 0);
    SetCddbOption(TCddbOption::ServerPort, "", settings.port);
    // A local-only lookup turns the database on even when the settings have it off, as it has no
    // other place to ask. The option stays that way until it is next set.
    SetCddbOption(TCddbOption::UseLocalDatabase, "",
                  localOnly || settings.useLocalDatabase ? 1 : 0);

    const TCddbDiscInfo info = disc.CddbInfo();
    TCddbMatchList list{kCddbMatchesKept, std::vector<TCddbMatch>(kCddbMatchesKept)};
    const int query = localOnly ? FindLocalDisc(info, &list) : QueryDisc(info, &list);
    // A query can succeed and still list no match, which counts as not found; other codes go
    // through StatusOf.
    if (query != kCddbSuccess || list.Count < 1)
        return Failed(query == kCddbSuccess ? LookupStatus::NotFound : StatusOf(query), settings);

    std::vector<char> entry(kCddbReplySize, '\0');
    std::string storeProblem;
    // Just the first match is read here. A problem with storing the entry is reported beside the
    // result and does not fail the lookup.
    const int read = ReadDiscEntry(&list.Matches[0], entry.data(), entry.size(), &storeProblem);
    if (read != kCddbSuccess)
        return Failed(StatusOf(read), settings);
    LookupResult result;
    result.status = LookupStatus::Found;
    result.match = list.Matches[0];
    result.record = ParseDiscEntry(entry.data(), trackCount);
    result.metadata = DiscMetadata::FromDiscRecord(result.record);
    result.storeProblem = QString::fromStdString(storeProblem);
    // Bounded by the list's capacity as well as Count, so the index stays inside Matches.
    for (int i = 0; i < list.Count && i < kCddbMatchesKept; ++i) {
        const TCddbMatch& match = list.Matches[static_cast<std::size_t>(i)];
        MetadataMatch offered;
        offered.source = MetadataSource::Cddb;
        offered.cddb = match;
        offered.artist = QString::fromLatin1(match.Artist);
        offered.title = QString::fromLatin1(match.Title);
        // The further matches keep an empty `metadata`, which tells ChooseMatch to read their
        // entry when one is picked. Of three matches, the second and third carry artist and title
        // alone.
        if (i == 0) {
            offered.metadata = result.metadata;
            offered.year = result.metadata.year;
        }
        result.matches.push_back(std::move(offered));
    }
    return result;
}

// Sets the options again, since another lookup may have changed them after the one that found
// `match`. A storing problem is dropped here, as the return value has no room for it.
std::optional<DiscMetadata> ReadCddbMatch(const TCddbMatch& match, int trackCount,
                                          const CddbLookupSettings& settings) {
    SetCddbOption(TCddbOption::ServerHost, settings.server, 0);
    SetCddbOption(TCddbOption::CgiPath, settings.cgi, 0);
    SetCddbOption(TCddbOption::HelloEmail, settings.email, 0);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 0);
    SetCddbOption(TCddbOption::ServerPort, "", settings.port);
    SetCddbOption(TCddbOption::UseLocalDatabase, "", settings.useLocalDatabase ? 1 : 0);
    std::vector<char> entry(kCddbReplySize, '\0');
    std::string storeProblem;
    if (ReadDiscEntry(&match, entry.data(), entry.size(), &storeProblem) != kCddbSuccess)
        return std::nullopt;
    return DiscMetadata::FromDiscRecord(ParseDiscEntry(entry.data(), trackCount));
}

namespace {

LookupResult LookUpMusicBrainz(const Disc& disc, int trackCount,
                               const SourceLookupSettings& settings) {
    const musicbrainz::MbLookup lookup =
        musicbrainz::LookUpToc(MusicBrainzToc(disc), settings.musicBrainz);
    LookupResult result;
    result.source = MetadataSource::MusicBrainz;
    // Found with an empty release list is treated as not found, so front() below has an element.
    // The service's own message is passed on.
    if (lookup.status != musicbrainz::MbStatus::Found || lookup.releases.empty()) {
        result.status = lookup.status == musicbrainz::MbStatus::NoConnection
                            ? LookupStatus::Unreachable
                            : LookupStatus::NotFound;
        result.message = lookup.message;
        return result;
    }
    result.status = LookupStatus::Found;
    for (const musicbrainz::MbRelease& release : lookup.releases)
        result.matches.push_back(MatchOfRelease(release, disc));
    result.metadata = *result.matches.front().metadata;
    // One slot per disc track: with trackCount 12, a list of 11 gains an empty slot and a list of
    // 13 loses its last. The max keeps a negative count from turning into a huge size.
    result.metadata.tracks.resize(static_cast<std::size_t>(std::max(trackCount, 0)));
    // With the names stored, a later RunSourcesLookup for this disc can answer from the local
    // database before it asks a source. A failed store leaves the status at Found.
    if (settings.cddb.useLocalDatabase)
        result.storeProblem = QString::fromStdString(
            StoreLocalNames(disc.LocalDiscKey(), RecordOfMetadata(result.metadata)));
    return result;
}

} // namespace

LookupResult RunSourcesLookup(const Disc& disc, int trackCount,
                              const SourceLookupSettings& settings, bool localOnly) {
    // Comes first because LocalDiscMetadata below goes by the module's current options.
    SetCddbOption(TCddbOption::UseLocalDatabase, "", settings.cddb.useLocalDatabase ? 1 : 0);
    // LocalDiscMetadata serves here as a test for presence; the local-only lookup then reads the
    // entry again to fill a complete LookupResult.
    if (localOnly || (settings.cddb.useLocalDatabase && LocalDiscMetadata(disc, trackCount)))
        return RunDiscLookup(disc, trackCount, settings.cddb, true);
    // Stands as the answer when the order is empty. Otherwise each source tried overwrites it, so
    // if none finds the disc, the caller sees the last one's failure.
    LookupResult result = Failed(LookupStatus::NotFound, settings.cddb);
    for (const MetadataSource source : settings.order) {
        switch (source) {
        case MetadataSource::MusicBrainz:
            result = LookUpMusicBrainz(disc, trackCount, settings);
            break;
        case MetadataSource::Cddb:
            result = RunDiscLookup(disc, trackCount, settings.cddb, false);
            break;
        // The text was read with the disc and travels in the settings, so the drive is not touched
        // here. It offers no alternatives, and `matches` stays empty.
        case MetadataSource::CdText:
            result = LookupResult{};
            result.source = MetadataSource::CdText;
            result.status = settings.cdText ? LookupStatus::Found : LookupStatus::NotFound;
            result.message =
                settings.cdText
                    ? QString()
                    : QCoreApplication::translate("Session", "The disc has no CD-Text.");
            if (settings.cdText)
                result.metadata = *settings.cdText;
            break;
        }
        // The breaks above leave just the switch; this one ends the loop at the first source that
        // finds the disc.
        if (result.found())
            break;
    }
    // Needs a release id, so names without one skip the fetch. The cover's problem text is not
    // kept, and the status stays Found.
    if (settings.fetchCover && result.found() && !result.metadata.releaseId.isEmpty())
        result.metadata.frontCover =
            musicbrainz::FetchFrontCover(result.metadata.releaseId, settings.musicBrainz).bytes;
    return result;
}

// One match is enough, so the list has room for one. An empty disc is turned away before it is
// queried.
std::optional<DiscMetadata> LocalDiscMetadata(const Disc& disc, int trackCount) {
    TCddbMatchList list{1, {TCddbMatch{}}};
    if (disc.Empty() || FindLocalDisc(disc.CddbInfo(), &list) != kCddbSuccess)
        return std::nullopt;
    std::vector<char> entry(kCddbReplySize);
    if (ReadLocalEntry(&list.Matches[0], entry.data(), entry.size()) != kCddbSuccess)
        return std::nullopt;
    return DiscMetadata::FromDiscRecord(ParseDiscEntry(entry.data(), trackCount));
}

// The order of Cddb alone is also what makes run() choose RunDiscLookup.
LookupTask::LookupTask(Disc disc, int trackCount, CddbLookupSettings settings, bool localOnly)
    : LookupTask(std::move(disc), trackCount,
                 SourceLookupSettings{{MetadataSource::Cddb}, std::move(settings), {}}, localOnly) {
}

// The task owns its disc and settings as constants, so a new disc read in the session does not
// change a lookup under way.
LookupTask::LookupTask(Disc disc, int trackCount, SourceLookupSettings settings, bool localOnly)
    : disc_(std::move(disc)), trackCount_(trackCount), settings_(std::move(settings)),
      localOnly_(localOnly) {}

// Blocks until run() has returned, as a QThread must not be destroyed while running. With a
// network exchange under way, that can take as long as the exchange does.
LookupTask::~LookupTask() {
    wait();
    // The thread checker cannot see QThread::wait's hand-over; this lock shows it the worker's end.
    const std::lock_guard lock(resultMutex_);
}

// A limit of 0 just asks whether the thread has finished. QThread also answers true for a thread
// not yet started, when Result still holds its default.
bool LookupTask::Wait(std::chrono::milliseconds limit) {
    return wait(QDeadlineTimer(limit.count()));
}

// Returns a copy made under the lock. Before the worker has stored its outcome, this is a default
// result with status NotFound.
LookupResult LookupTask::Result() const {
    const std::lock_guard lock(resultMutex_);
    return result_;
}

void LookupTask::run() {
    // CDDB alone is the described lookup, untouched by the order's local-first rule.
    LookupResult result = settings_.order == SourceOrder{MetadataSource::Cddb}
                              ? RunDiscLookup(disc_, trackCount_, settings_.cddb, localOnly_)
                              : RunSourcesLookup(disc_, trackCount_, settings_, localOnly_);
    bool announce = false;
    {
        const std::lock_guard lock(resultMutex_);
        result_ = std::move(result);
        // Read after the lookup, so an Abandon made meanwhile silences Done, while the result is
        // still stored.
        announce = !abandoned_;
    }
    // Emitted with the lock released: a receiver connected directly would run on this thread, and
    // its call to Result would otherwise block on the mutex.
    if (announce)
        emit Done();
    // Taken last so that the worker's final step is to release this mutex, which the destructor
    // then locks after its wait.
    const std::lock_guard lock(resultMutex_);
}

Session::Session(UserDialogs& dialogs, const char* cdReadLibrary, const char* encoderLibrary)
    : engine_(std::make_unique<Engine>(dialogs, cdReadLibrary, encoderLibrary)) {}

Session::~Session() = default;

// Both sides use the same index, so the smaller count bounds the indices valid for both: 3 drives
// in the reader and 2 in the controller give 2.
int Session::DriveCount() const {
    int readerCount = 0;
    engine_->CDRip().GetDriveList(readerCount);
    const std::vector<std::string>* labels = nullptr;
    return std::min(readerCount, engine_->CDControl().GetDriveLabels(labels));
}

// The disc and its names stay those of the earlier drive until ReadDisc is called.
void Session::SelectDrive(int drive) {
    engine_->CurrentDrive = drive;
    engine_->CDControl().SelectDrive(drive);
}

// The track table is read first, as the CD-Text read needs its disc. The old names and matches are
// dropped even when no disc is found, so they cannot be shown for another one.
bool Session::ReadDisc() {
    engine_->ReadTrackTable();
    metadata_ = DiscMetadata{};
    matches_.clear();
    cdText_ = engine_->TrackCount > 0
                  ? ReadCdText(engine_->CDRip(), engine_->CurrentDrive, engine_->Disc())
                  : std::nullopt;
    return engine_->TrackCount > 0;
}

std::unique_ptr<LookupTask> Session::StartLookup(const CddbLookupSettings& settings, bool localOnly,
                                                 QString& message) const {
    std::unique_ptr<LookupTask> task = PrepareLookup(settings, localOnly, message);
    if (task)
        task->start();
    return task;
}

// The task gets its own copy of the disc. `message` is written just when there is no disc.
std::unique_ptr<LookupTask> Session::PrepareLookup(const CddbLookupSettings& settings,
                                                   bool localOnly, QString& message) const {
    if (engine_->TrackCount == 0) {
        message = QCoreApplication::translate("Session", kInsertDiscMessage);
        return nullptr;
    }
    return std::make_unique<LookupTask>(engine_->Disc(), engine_->TrackCount, settings, localOnly);
}

// Blocks the calling thread but needs no event loop, since it waits for the thread instead of
// Done. Without a disc, the result has the default status NotFound and the text to show.
LookupResult Session::LookUp(const CddbLookupSettings& settings, bool localOnly) {
    QString message;
    const std::unique_ptr<LookupTask> task = StartLookup(settings, localOnly, message);
    if (!task) {
        LookupResult result;
        result.message = message;
        return result;
    }
    task->wait();
    LookupResult result = task->Result();
    Apply(result);
    return result;
}

// A failed lookup changes nothing, so names from an earlier one survive a failed retry.
void Session::Apply(const LookupResult& result) {
    if (!result.found())
        return;
    metadata_ = result.metadata;
    matches_ = result.matches;
}

std::unique_ptr<LookupTask> Session::PrepareSourcesLookup(const SourceLookupSettings& settings,
                                                          QString& message) const {
    if (engine_->TrackCount == 0) {
        message = QCoreApplication::translate("Session", kInsertDiscMessage);
        return nullptr;
    }
    // Copied so that the current disc's CD-Text can replace whatever the caller left in that
    // field, even when the disc has none.
    SourceLookupSettings withText = settings;
    withText.cdText = cdText_;
    return std::make_unique<LookupTask>(engine_->Disc(), engine_->TrackCount, std::move(withText),
                                        false);
}

LookupResult Session::LookUpSources(const SourceLookupSettings& settings) {
    QString message;
    const std::unique_ptr<LookupTask> task = PrepareSourcesLookup(settings, message);
    if (!task) {
        LookupResult result;
        result.message = message;
        return result;
    }
    // The prepared task is not running yet; without this, wait would return at once and Result
    // would give the default.
    task->start();
    task->wait();
    LookupResult result = task->Result();
    Apply(result);
    return result;
}

// `problem` is left alone when there is nothing to fetch. If the fetch brings no bytes, the cover
// stays empty and a later call asks again.
void Session::FetchFrontCover(const musicbrainz::ServiceOptions& options, QString& problem) {
    if (metadata_.releaseId.isEmpty() || !metadata_.frontCover.isEmpty())
        return;
    const musicbrainz::CoverArt cover = musicbrainz::FetchFrontCover(metadata_.releaseId, options);
    metadata_.frontCover = cover.bytes;
    problem = cover.problem;
}

// `index` counts from 0 but the message from 1: index 3 in a list of three reports no match 4.
bool Session::ChooseMatch(std::size_t index, const CddbLookupSettings& cddb, QString& message) {
    if (index >= matches_.size()) {
        message = QCoreApplication::translate("Session", "There is no match %1.").arg(index + 1);
        return false;
    }
    // A reference, so an entry read below stays in the list and choosing it again needs no second
    // read.
    MetadataMatch& match = matches_[index];
    if (!match.metadata) {
        match.metadata = ReadCddbMatch(match.cddb, engine_->TrackCount, cddb);
        // The match is left without metadata, so it can be tried again, and the session's current
        // names are untouched.
        if (!match.metadata) {
            message = QCoreApplication::translate("Session", kNotFoundMessage);
            return false;
        }
        match.year = match.metadata->year;
    }
    // A copy: later edits to the session's metadata do not reach the match, and choosing it again
    // brings back the names as they were read.
    metadata_ = *match.metadata;
    metadata_.tracks.resize(static_cast<std::size_t>(std::max(engine_->TrackCount, 0)));
    return true;
}

} // namespace korvala
