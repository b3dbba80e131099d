/*
 * Prints what is known about the drives, the layout of a disc and its looked-up names. Each
 * command gathers its data through the session and then writes either one JSON object, when --json
 * is given, or text in columns. The two that need a disc call ReadDisc before they touch the
 * engine's disc and track table, and hand back its status when it gives no drive. Warnings go to
 * the session's dialogs and do not change the exit status, except for a lookup without a
 * connection, which has a status of its own.
 */
#include "cli/disc_commands.h"

#include "cddb/cddb_reply.h"
#include "cli/cli_text.h"
#include "cli/disc_lookup.h"
#include "cli/help_text.h"
#include "cli/stored_settings.h"
#include "common/user_text_qt.h"
#include "core/disc_metadata.h"
#include "core/session.h"
#include "drives/drives.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace korvala::cli {

namespace {

// Latin-1 maps each byte to the character of the same number, so no input can fail to decode.
// UTF-8 bytes must go through QUtf8 instead, or each letter of two bytes would turn into two wrong
// letters.
QString Q(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QString QUtf8(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void PrintJson(Session& session, const QJsonObject& object) {
    session.out() << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// The buffer holds 255 characters and the closing zero; snprintf cuts off what goes beyond that.
// The values travel as C varargs, so their types and order must match the conversions in the
// format.
std::string Format(const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Gives eight digits with leading zeros: 0x1a2b becomes 00001a2b.
std::string HexId(uint32_t value) {
    return Format("%08x", value);
}

// Widths in characters, not bytes: a translated label may be longer than the column and hold
// letters of several bytes, which printf's widths would count.
int Width(const QString& text) {
    // QString counts UTF-16 units, so a character outside the basic plane counts as two.
    return static_cast<int>(text.size());
}

// Pads while the text is still a QString and encodes it afterwards, so letters of several bytes do
// not upset the column. Text longer than the width comes back whole, not cut.
std::string PadLeft(const QString& text, int width) {
    return Say(text.rightJustified(width));
}

} // namespace

// Joins lists by position: the engine's labels and ids and the entries of ListDrives are all read
// at index i, so they have to be in the same order.
int RunDrives(Session& session, const ParsedCommand& command) {
    const int count = session.DriveCount();
    int readerCount = 0;
    const std::vector<std::string>& ids = session.engine().CDRip().GetDriveList(readerCount);
    const std::vector<std::string>* labels = nullptr;
    session.engine().CDControl().GetDriveLabels(labels);
    const std::vector<drives::DriveInfo> listed = drives::ListDrives();

    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string name = DriveName((*labels)[index]);
        // ListDrives may hold fewer entries than the drive count. A drive past its end is shown as
        // physical and with an empty path, and the list is not read out of range.
        const bool isVirtual =
            index < listed.size() && listed[index].kind == drives::DriveKind::Virtual;
        const std::string path = index < listed.size() ? listed[index].path : std::string();
        if (command.Has("json")) {
            array.append(QJsonObject{{"index", i},
                                     {"name", QUtf8(name)},
                                     {"label", QUtf8((*labels)[index])},
                                     {"id", QUtf8(ids[index])},
                                     {"path", QUtf8(path)},
                                     {"kind", isVirtual ? "virtual" : "physical"}});
        } else {
            // The drive box's item text, then where the drive is.
            session.out() << i << "  (" << (*labels)[index] << ids[index] << ")  " << path
                          << (isVirtual ? "  " + Say(Cli::tr("[virtual]")) : std::string()) << '\n';
        }
    }
    // With no drives this still prints an empty array, so a reader of the JSON gets a whole
    // document before the command fails below.
    if (command.Has("json"))
        PrintJson(session, QJsonObject{{"drives", array}});
    // Problems in the file of virtual drives are told after the list and leave the exit status
    // alone; only an empty drive list makes the command fail.
    for (const drives::DriveListProblem& problem : drives::VirtualDriveProblems()) {
        session.dialogs().warning(Cli::tr("%1 line %2: %3")
                                      .arg(Arg(drives::VirtualDrivesFile()))
                                      .arg(problem.line)
                                      .arg(Translated(problem.why)));
    }
    if (count == 0)
        return session.Fail(Say(Cli::tr("Can't Find Any CDROM Device")));
    return kExitOk;
}

// Takes its data from two places: the engine's TrackTable gives number, start, frames, time and
// size of the tracks, while the Disc gives the ids, the lead-out and whether a track holds data.
int RunToc(Session& session, const ParsedCommand& command) {
    int status = kExitOk;
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;
    Engine& engine = session.engine();
    const Disc& disc = engine.Disc();
    const TCddbDiscInfo info = disc.CddbInfo();
    const accuraterip::DiscIds ids = disc.AccurateRipIds();

    if (command.Has("json")) {
        QJsonArray tracks;
        for (int i = 0; i < engine.TrackCount; ++i) {
            const TTrackInfo& track = engine.TrackTable[i];
            // FindTrack can give null for a number in the table; such a track then counts as
            // audio. The text output below uses the same test, so both forms agree.
            const Disc::Track* onDisc = disc.FindTrack(track.Number);
            const bool data = onDisc != nullptr && onDisc->data();
            // The size is rounded by way of text with two decimals and turned back into a number:
            // 41.2367 is written as 41.24.
            tracks.append(QJsonObject{{"number", track.Number},
                                      {"name", QString::fromLatin1(track.Name)},
                                      {"start", track.StartLBA},
                                      {"frames", track.Frames},
                                      {"time", QString::fromLatin1(track.Time)},
                                      {"sizeMB", QString::number(track.SizeMB, 'f', 2).toDouble()},
                                      {"audio", !data}});
        }
        PrintJson(session,
                  QJsonObject{{"drive", *drive},
                              {"discId", QString::fromStdString(HexId(info.DiscId))},
                              {"localKey", QString::fromStdString(disc.LocalDiscSection())},
                              {"firstTrack", disc.FirstTrack()},
                              {"lastTrack", disc.LastTrack()},
                              {"leadOut", disc.LeadOutLba()},
                              {"lengthSeconds", info.LengthSeconds},
                              {"accurateRipId1", QString::fromStdString(HexId(ids.id1))},
                              {"accurateRipId2", QString::fromStdString(HexId(ids.id2))},
                              {"accurateRipAudioTracks", ids.audioTracks},
                              {"accurateRipPath", QString::fromStdString(disc.AccurateRipPath())},
                              {"tracks", tracks}});
        return kExitOk;
    }

    // Each column is as wide as its heading in the user's language, at least as wide as in English.
    const QString headings[] = {Cli::tr("Track"), Cli::tr("Start"), Cli::tr("Frames"),
                                Cli::tr("Time"), Cli::tr("Size(MB)")};
    // One width for each heading, in the same order. The rows use the resulting widths too, so a
    // longer heading widens its whole column: a first heading of 7 letters gives 7 where English
    // has 5.
    constexpr int kEnglishWidths[] = {5, 8, 8, 9, 8};
    int widths[std::size(headings)];
    for (std::size_t c = 0; c < std::size(headings); ++c)
        widths[c] = std::max(kEnglishWidths[c], Width(headings[c]));
    std::ostream& out = session.out();
    // Time is the one column set flush left, with two spaces before it. The format of the rows
    // below repeats this with %-*s, so the two have to change together.
    out << PadLeft(headings[0], widths[0]) << ' ' << PadLeft(headings[1], widths[1]) << ' '
        << PadLeft(headings[2], widths[2]) << "  " << Say(headings[3].leftJustified(widths[3]))
        << ' ' << PadLeft(headings[4], widths[4]) << '\n';
    const std::string dataMark = "  " + Say(Cli::tr("data"));
    for (int i = 0; i < engine.TrackCount; ++i) {
        const TTrackInfo& track = engine.TrackTable[i];
        const Disc::Track* onDisc = disc.FindTrack(track.Number);
        const bool data = onDisc != nullptr && onDisc->data();
        // Each * takes its width from the int just before the value, so widths and values must
        // stay in pairs and in column order.
        out << Format("%*d %*d %*d  %-*s %*.2f", widths[0], track.Number, widths[1], track.StartLBA,
                      widths[2], track.Frames, widths[3], track.Time, widths[4],
                      static_cast<double>(track.SizeMB))
            << (data ? dataMark : std::string()) << '\n';
    }
    // The position is shown as a frame number and as minutes and seconds, at a CD's 75 frames a
    // second. For 200000 the division gives 2666 seconds, printed as 44:26; the 50 frames left
    // over are dropped.
    const int leadOut = disc.LeadOutLba();
    out << Say(Cli::tr("Lead-out %1, %2")
                   .arg(QString::number(leadOut),
                        Arg(Format("%d:%02d", leadOut / 75 / 60, leadOut / 75 % 60))))
        << '\n';
    out << Say(Cli::tr("CDDB disc id %1, cdplayer.ini section [%2]")
                   .arg(Arg(HexId(info.DiscId)), Arg(disc.LocalDiscSection())))
        << '\n';
    out << Say(Cli::tr("AccurateRip ids %1 (%2 audio), result %3")
                   .arg(Arg(HexId(ids.id1) + '-' + HexId(ids.id2) + '-' + HexId(ids.cddb)),
                        QString::number(ids.audioTracks), Arg(disc.AccurateRipPath())))
        << '\n';
    return kExitOk;
}

// Works in a fixed order: stored settings, options laid over a copy of them, checks, reading the
// disc, lookup, printing. The options change only the copy in page, so they hold for this one
// call. A result that was found gives kExitOk even if it could not be stored.
int RunLookup(Session& session, const ParsedCommand& command) {
    std::string error;
    const auto stored = LoadStoredSettings(error);
    if (!stored)
        return session.Fail(error);
    CddbTagSettings page = stored->cddb;
    if (const auto server = command.Value("server"))
        page.server = QUtf8(*server);
    if (const auto cgi = command.Value("cgi"))
        page.cgi = QUtf8(*cgi);
    // The address is tested here only when it comes from the option; without the option the stored
    // one stays in page.
    if (const auto email = command.Value("email")) {
        if (!IsUsableHelloEmail(*email))
            return session.UsageError(
                command, Say(Cli::tr("'%1' is not an e-mail address").arg(Arg(*email))));
        page.email = QUtf8(*email);
    }
    if (const auto port = command.Value("port")) {
        const std::optional<int> number = ParseServerPort(*port);
        if (!number)
            return session.UsageError(command,
                                      Say(Cli::tr("'%1' is not a TCP port").arg(Arg(*port))));
        page.port = *number;
    }
    // The module's texts are ISO-8859-1; an option that does not fit cannot be sent.
    const std::pair<const char*, QString> texts[] = {
        {"--server", page.server}, {"--cgi", page.cgi}, {"--email", page.email}};
    // page also holds the stored values where no option was given, so those are checked as well. A
    // letter such as U+00E9 passes, while the euro sign, U+20AC, is above 0xFF and ends the
    // command.
    for (const auto& [name, text] : texts) {
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return session.UsageError(
                    command,
                    Say(Cli::tr("%1 '%2' is not ISO-8859-1 text").arg(QLatin1String(name), text)));
        }
    }
    const auto settings = LookupSettingsOf(page, error);
    if (!settings)
        return session.Fail(error);
    const auto sources = SourceSettingsOf(*settings, command.Value("source"), error);
    // Without --source the order came from the stored settings, so the command line is not to
    // blame and the failure is a plain one.
    if (!sources)
        return command.Value("source") ? session.UsageError(command, error) : session.Fail(error);

    int status = kExitOk;
    // The disc is read only once the options and settings have passed, so a mistyped option costs
    // no access to the drive.
    const auto drive = session.ReadDisc(command, status);
    if (!drive)
        return status;
    Engine& engine = session.engine();
    // The local database alone is CDDB's; the sources are asked otherwise.
    const LookupResult outcome = command.Has("local-only") ? session.core().LookUp(*settings, true)
                                                           : session.core().LookUpSources(*sources);
    // This test has to come before found(), which would turn a missing connection into an ordinary
    // failure and lose its separate exit status.
    if (outcome.status == LookupStatus::NoConnection) {
        session.dialogs().warning(outcome.message);
        return kExitNoConnection;
    }
    if (!outcome.found())
        return session.Fail(outcome.message.toStdString());
    // Found, but the next lookup would have to ask the server again.
    if (!outcome.storeProblem.isEmpty())
        session.dialogs().warning(outcome.storeProblem);

    // A result from CD-Text is neither of the two: it takes the !cddb branch when texts are
    // escaped, and the branch without release ids in the JSON.
    const bool musicBrainz = outcome.source == MetadataSource::MusicBrainz;
    const bool cddb = outcome.source == MetadataSource::Cddb;
    // A server's titles may hold escape sequences a terminal would obey; JSON escapes its own.
    DiscMetadata metadata = outcome.metadata;
    if (!command.Has("json") && cddb)
        metadata = DiscMetadata::FromDiscRecord(WithControlsEscaped(outcome.record));
    // Here the fields are escaped one by one, whereas a CDDB result is built anew from its escaped
    // record.
    if (!command.Has("json") && !cddb) {
        // The loop runs over pointers so that it changes the fields themselves and not copies.
        for (QString* text : {&metadata.artist, &metadata.album, &metadata.year})
            *text = Printable(*text);
        for (TrackMetadata& track : metadata.tracks) {
            // The title is optional and must not be read when absent. Left absent, it lets the
            // track keep its name from the track list further down.
            if (track.title)
                track.title = Printable(*track.title);
            track.artist = Printable(track.artist);
        }
    }
    const bool local = outcome.local();
    if (command.Has("json")) {
        QJsonArray tracks;
        for (int i = 0; i < engine.TrackCount; ++i) {
            // The position follows from the track's number, not from i, and may lie past the end
            // of metadata.tracks. That is why the size is tested before an element is read.
            const std::size_t index = MetadataIndex(engine.TrackTable[i].Number);
            const bool titled = index < metadata.tracks.size() && metadata.tracks[index].title;
            // A track without a title gets a JSON null, which a reader can tell from an empty
            // title.
            QJsonObject track{
                {"number", engine.TrackTable[i].Number},
                {"title", titled ? QJsonValue(*metadata.tracks[index].title) : QJsonValue()}};
            if (musicBrainz) {
                track.insert("artist", metadata.TrackArtist(index));
                track.insert("recordingId", index < metadata.tracks.size()
                                                ? metadata.tracks[index].recordingId
                                                : QString());
            }
            tracks.append(track);
        }
        // These keys are present for every source. A CDDB result is named local or server by where
        // the answer came from, the others by their source name.
        QJsonObject object{{"drive", *drive},
                           {"source", !cddb   ? QString::fromUtf8(SourceName(outcome.source))
                                      : local ? "local"
                                              : "server"},
                           {"artist", metadata.artist},
                           {"album", metadata.album},
                           {"year", metadata.year},
                           {"genre", metadata.genre.text},
                           {"tracks", tracks},
                           {"matches", MatchesJson(outcome.matches)}};
        // The last keys depend on the source: a reader should look at source before it expects
        // releaseId or category. The ids of a CDDB entry come from the match, not from the
        // metadata.
        if (musicBrainz) {
            object.insert("releaseId", metadata.releaseId);
            object.insert("musicBrainzDiscId", metadata.musicBrainzDiscId);
            object.insert("discNumber", metadata.discNumber);
            object.insert("discTotal", metadata.discTotal);
        } else {
            object.insert("category", Q(outcome.match.Category));
            object.insert("discId", Q(outcome.match.DiscId));
        }
        PrintJson(session, object);
        return kExitOk;
    }
    // The values line up after the longest label in the user's language.
    enum Label { kArtist, kAlbum, kYear, kGenre, kSource, kDisc, kLabels };
    // The order must be that of the Label values, because line() uses the value as an index.
    // kLabels stands last in the enum and so gives the count.
    const QString labels[kLabels] = {Cli::tr("Artist:"), Cli::tr("Album:"),  Cli::tr("Year:"),
                                     Cli::tr("Genre:"),  Cli::tr("Source:"), Cli::tr("Disc:")};
    // The added 1 leaves a space after the longest label. In English that is Artist: or Source:
    // with 7 characters, so the values start after 8.
    int labelWidth = 0;
    for (const QString& label : labels)
        labelWidth = std::max(labelWidth, Width(label) + 1);
    const auto line = [&labels, labelWidth](Label label, const QString& value) {
        return Say(labels[label].leftJustified(labelWidth) + value) + '\n';
    };
    // The server's category and disc id are ISO-8859-1 like its titles.
    const QString source =
        musicBrainz ? Cli::tr("MusicBrainz release %1 on %2")
                          .arg(metadata.releaseId, Arg(sources->musicBrainz.baseUrl))
        : outcome.source == MetadataSource::CdText ? Cli::tr("the disc's CD-Text")
        : local ? "cdplayer.ini [" + Printable(Q(outcome.match.DiscId)) + "]"
                : Cli::tr("%1 %2 on %3")
                      .arg(Printable(Q(outcome.match.Category)), Printable(Q(outcome.match.DiscId)),
                           Q(settings->server));
    std::ostream& out = session.out();
    out << line(kArtist, metadata.artist) << line(kAlbum, metadata.album)
        << line(kYear, metadata.year) << line(kGenre, metadata.genre.text) << line(kSource, source);
    // A release of one disc gets no such line; the second disc of three prints 2 of 3.
    if (musicBrainz && metadata.discTotal > 1)
        out << line(kDisc, Cli::tr("%1 of %2")
                               .arg(QString::number(metadata.discNumber),
                                    QString::number(metadata.discTotal)));
    for (int i = 0; i < engine.TrackCount; ++i) {
        // A track without a title keeps the name the track list gives it.
        const std::size_t index = MetadataIndex(engine.TrackTable[i].Number);
        const QString caption =
            metadata.TrackCaption(index, QString::fromLatin1(engine.TrackTable[i].Name));
        out << Format("%5d  ", engine.TrackTable[i].Number) << caption.toStdString();
        // Reads the track's own artist field, not TrackArtist as the JSON does, so a track whose
        // field is empty gets no dash and no name.
        if (index < metadata.tracks.size() && !metadata.tracks[index].artist.isEmpty())
            out << " - " << metadata.tracks[index].artist.toStdString();
        out << '\n';
    }
    // With a single match there is nothing else to pick, so the list is left out. The 0 puts the
    // star on the first match.
    if (outcome.matches.size() > 1) {
        out << Say(Cli::tr("Matches (korvala-cli rip --match N uses another):")) << '\n';
        PrintMatches(out, outcome.matches, 0);
    }
    return kExitOk;
}

} // namespace korvala::cli
