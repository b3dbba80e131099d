#pragma once

// What both front ends drive: the engine with its drives, the current disc and what it is
// called, and the CDDB lookup of that disc (its checks, query, read, the entry applied, the
// local store), written once with the texts the window shows.

#include "cddb/cddb_types.h"
#include "core/disc.h"
#include "core/disc_metadata.h"
#include "core/engine.h"
#include "core/metadata_sources.h"
#include "musicbrainz/web_service.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvala {

struct CddbTagSettings;

// The lookup's texts, as the window shows them.
inline constexpr char kInsertDiscMessage[] =
    QT_TRANSLATE_NOOP("Session", "Insert a Audio CD,Then Try Again!");
inline constexpr char kBadPortMessage[] =
    "The HTTP port is not valid. Enter a number from 1 to 65535.";
// A server refuses a hello without a usable address, and would only say it failed.
inline constexpr char kBadEmailMessage[] = "Your e-mail address is not valid. CDDB servers need "
                                           "one of the form name@example.org, without spaces.";
inline constexpr char kNoConnectionMessage[] =
    QT_TRANSLATE_NOOP("Session", "Don't have a internet connection currently!");
inline constexpr char kNotFoundMessage[] =
    QT_TRANSLATE_NOOP("Session", "Can't get current CD's infomation from CDDB");

// The server settings of a lookup; texts are the module's ISO-8859-1 bytes.
struct CddbLookupSettings {
    std::string server;
    int port = 80;
    std::string cgi;
    std::string email;
    bool useLocalDatabase = true;
};

// The "HTTP Port" text as a port: decimal digits only, 1 to 65535.
std::optional<int> ParseServerPort(std::string_view text);

// Whether `email` (UTF-8) can stand in the hello of a CDDB command: printable ASCII with one
// "@" between non-empty parts, and none of " ", "+", "&", "=" or "%", which would change the
// command's words or parameters (a server answers such a hello with an error).
bool IsUsableHelloEmail(std::string_view email);

// The lookup settings of the CDDB page's settings; nothing, with the window's text in
// `message`, when its port or e-mail address cannot work.
std::optional<CddbLookupSettings> CddbLookupSettingsOf(const CddbTagSettings& cddb,
                                                       QString& message);

enum class LookupStatus {
    Found,
    NotFound,     // the disc is not known, or the reply could not be used
    NoConnection, // certainly no route: the front end warns
    Unreachable,  // the server refused the connection, could not be reached or said nothing
};

struct LookupResult {
    LookupStatus status = LookupStatus::NotFound;
    TCddbMatch match;
    TCddbDiscRecord record; // one title slot per track of the disc
    DiscMetadata metadata;  // made from `record`
    // The text for a failed lookup; empty when found.
    QString message;
    // Why the entry read from the server could not be kept in the local database; a lookup
    // that found the disc still reports it.
    QString storeProblem;

    bool found() const { return status == LookupStatus::Found; }
    bool local() const { return match.Category == kLocalCategory; }

    // The source that found the disc, and every entry it offered, the applied one first.
    MetadataSource source = MetadataSource::Cddb;
    std::vector<MetadataMatch> matches;
};

// A lookup through the sources in their order; the first that finds the disc answers.
struct SourceLookupSettings {
    SourceOrder order = kDefaultSourceOrder;
    CddbLookupSettings cddb;
    musicbrainz::ServiceOptions musicBrainz;
    // The release's front cover fetched with a MusicBrainz match, on the lookup's own thread, for
    // a front end that must not wait for it later. A missing or unreadable cover is no failure.
    bool fetchCover = false;
    // The disc's own CD-Text, the CdText source's answer; the session fills it from the disc.
    std::optional<DiscMetadata> cdText{};
};

// The entries of CDDB matches after the first, at most this many listed.
inline constexpr int kCddbMatchesKept = 10;

// RunDiscLookup's answer when the sources are the order's. The local database, when used and
// holding the disc, answers before any source, as it does for CDDB; what MusicBrainz finds is
// stored in it.
LookupResult RunSourcesLookup(const Disc& disc, int trackCount,
                              const SourceLookupSettings& settings, bool localOnly = false);

// Reads the entry of a further CDDB match; nothing when it cannot be read.
std::optional<DiscMetadata> ReadCddbMatch(const TCddbMatch& match, int trackCount,
                                          const CddbLookupSettings& settings);

// One lookup, run on any thread: sets the module's settings, asks the local database (when
// used) and then the server, and reads the first match. With `localOnly` only the local
// database is asked and nothing goes to the network.
LookupResult RunDiscLookup(const Disc& disc, int trackCount, const CddbLookupSettings& settings,
                           bool localOnly = false);

// The entry the local database holds for `disc`, when the module's last settings use it;
// nothing is shown and nothing goes to the network.
std::optional<DiscMetadata> LocalDiscMetadata(const Disc& disc, int trackCount);

// A lookup on a worker thread. Done is emitted from the worker and so reaches receivers on
// their own thread (queued); connect before start(), or a quick lookup's Done is missed. A
// front end without an event loop starts it and waits.
class LookupTask final : public QThread {
    Q_OBJECT

public:
    // Not started: start() it once connected. Delete only once the thread has finished.
    LookupTask(Disc disc, int trackCount, CddbLookupSettings settings, bool localOnly);
    // Through the sources in their order.
    LookupTask(Disc disc, int trackCount, SourceLookupSettings settings, bool localOnly);
    ~LookupTask() override;

    // Once Done has come, or Wait has returned true.
    LookupResult Result() const;
    // Waits at most `limit` for the result.
    bool Wait(std::chrono::milliseconds limit);
    // Done is no longer emitted; an exchange under way runs on to its own bound.
    void Abandon() { abandoned_ = true; }
    bool Abandoned() const { return abandoned_; }

signals:
    void Done();

protected:
    void run() override;

private:
    const Disc disc_;
    const int trackCount_;
    const SourceLookupSettings settings_;
    const bool localOnly_;
    // Written by the worker before Done. Its own lock, because the hand-over through QThread's
    // wait or a queued signal happens inside Qt, where a thread checker cannot see it.
    mutable std::mutex resultMutex_;
    LookupResult result_;
    std::atomic<bool> abandoned_{false};
};

// The session of one front end.
class Session {
public:
    explicit Session(UserDialogs& dialogs, const char* cdReadLibrary = kCdReadLibraryName,
                     const char* encoderLibrary = LAME_ENC_LIBRARY_NAME);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Engine& engine() const { return *engine_; }

    // The usable drives: those both the reader and the drive controller list.
    int DriveCount() const;
    // Makes `drive` the current one of the reader and the controller.
    void SelectDrive(int drive);
    // Reads the current drive's disc; its metadata starts empty. False when there is none.
    bool ReadDisc();
    const Disc& CurrentDisc() const { return engine_->Disc(); }
    int TrackCount() const { return engine_->TrackCount; }

    DiscMetadata& Metadata() { return metadata_; }
    const DiscMetadata& Metadata() const { return metadata_; }
    // The CD-Text the disc read found; a source of names when no database knows the disc.
    const std::optional<DiscMetadata>& CdText() const { return cdText_; }

    // The lookup of the current disc, ready to be connected and started; nothing, with the text
    // to show in `message`, when there is no disc.
    std::unique_ptr<LookupTask> PrepareLookup(const CddbLookupSettings& settings, bool localOnly,
                                              QString& message) const;
    // PrepareLookup, started: for a caller that waits rather than connects.
    std::unique_ptr<LookupTask> StartLookup(const CddbLookupSettings& settings, bool localOnly,
                                            QString& message) const;
    // The lookup on the worker, waited for. A found entry becomes the disc's metadata.
    LookupResult LookUp(const CddbLookupSettings& settings, bool localOnly = false);
    // Takes a found lookup's metadata as the disc's, and keeps its matches.
    void Apply(const LookupResult& result);

    // The lookup through the sources, prepared as PrepareLookup's.
    std::unique_ptr<LookupTask> PrepareSourcesLookup(const SourceLookupSettings& settings,
                                                     QString& message) const;
    LookupResult LookUpSources(const SourceLookupSettings& settings);

    // The matches of the last lookup applied, the applied one first.
    const std::vector<MetadataMatch>& Matches() const { return matches_; }
    // Applies match `index` instead (a further CDDB match is read first, from `cddb`'s server).
    // False, with the reason in `message`, when there is no such match or it cannot be read.
    bool ChooseMatch(std::size_t index, const CddbLookupSettings& cddb, QString& message);
    // Fills the metadata's front cover from the Cover Art Archive when it names a release and
    // has none yet: once per rip. Why it could not be fetched goes to `problem`; a release
    // without a cover is none.
    void FetchFrontCover(const musicbrainz::ServiceOptions& options, QString& problem);

private:
    std::unique_ptr<Engine> engine_;
    DiscMetadata metadata_;
    std::vector<MetadataMatch> matches_;
    std::optional<DiscMetadata> cdText_;
};

} // namespace korvala
