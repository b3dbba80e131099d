/*
 * Finds the tracks that open a disc's later sessions and, for an image, maps between its own frame
 * addresses and those of a pressed disc. ImageSessions drives the image side: it loads the sheet,
 * SheetSessions parses it, and OfImage checks the result against the open image and builds a list
 * of moves. DiscLsn and Read rely on that list being sorted by address. DriveSessions asks a drive
 * and has FullTocSessions decode the reply. In the track lists an empty one means a single
 * session, while nullopt means no usable answer.
 */
#include "cdread/disc_sessions.h"

#include "files/atomic_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cdio/mmc.h>
#include <cdio/mmc_util.h>
#include <charconv>
#include <cstring>
#include <map>
#include <string>

namespace korvala::cdread {

namespace {

// A sheet is a few kilobytes; libcdio has read this one whole already.
constexpr std::size_t kSheetReadLimit = std::size_t{1} << 20;

// A track or session number: one to three digits, 1 to 99.
std::optional<int> SmallNumber(std::string_view text) {
    // Leading zeros are fine, so "01" and "001" both give 1, while "0" and "100" miss the range.
    // With at most three digits the value cannot overflow, so the result of from_chars needs no
    // check.
    int value = 0;
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > 99)
        return std::nullopt;
    return value;
}

// Ignores case in `word` only; `upper` has to be passed in capitals.
bool SameWord(std::string_view word, std::string_view upper) {
    return word.size() == upper.size() &&
           std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// The first `max` words of a line, split at spaces, tabs and CRs.
std::vector<std::string_view> Words(std::string_view line, std::size_t max) {
    // The words are views into `line` and are valid only while its text lives.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (words.size() < max) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace

// Session i + 2 is pushed back by i + 1 gaps: later sessions at image frames 20000 and 30000 get
// disc addresses 31400 (shift 11400) and 52800 (shift 22800). One unusable track discards the
// whole layout, so the caller gets all the sessions or none.
SessionLayout SessionLayout::OfImage(CdIo_t* cdio, const std::vector<int>& firstTracks) {
    SessionLayout layout;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (firstTracks.empty() || first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return layout;
    int previous = first;
    lsn_t previousLsn = cdio_get_track_lsn(cdio, first);
    for (std::size_t i = 0; i < firstTracks.size(); ++i) {
        const int track = firstTracks[i];
        if (track <= previous || track >= first + count)
            return {};
        const lsn_t lsn = cdio_get_track_lsn(cdio, static_cast<track_t>(track));
        if (lsn == CDIO_INVALID_LSN || previousLsn == CDIO_INVALID_LSN || lsn <= previousLsn)
            return {};
        const auto shift = static_cast<lsn_t>(i + 1) * kCdSessionGapFrames;
        layout.moves_.push_back({lsn + shift, shift});
        previous = track;
        previousLsn = lsn;
    }
    layout.firstTracks_ = firstTracks;
    return layout;
}

// `discLsn - shift` is the image address where a session starts, so the last move at or below
// `imageLsn` decides. With later sessions at image frames 20000 and 30000, 19999 stays as it is
// and 20000 becomes 31400.
lsn_t SessionLayout::DiscLsn(lsn_t imageLsn) const {
    lsn_t shift = 0;
    for (const Move& move : moves_)
        if (imageLsn >= move.discLsn - move.shift)
            shift = move.shift;
    return imageLsn + shift;
}

// Cuts the request into stretches that each lie in one session or one gap. With a later session at
// image frame 20000 (disc 31400), three frames from 19999 on are one frame of the image and two of
// silence. Without moves the request goes through in one call.
bool SessionLayout::Read(ImageReadFn read, CdIo_t* cdio, uint8_t* data, lsn_t start,
                         uint32_t count) const {
    bool ok = true;
    while (count > 0) {
        // The stretch of the disc that `start` lies in: its end, its shift, or a gap.
        lsn_t shift = 0;
        lsn_t end = start + static_cast<lsn_t>(count);
        bool gap = false;
        for (const Move& move : moves_) {
            // `shift` is still that of the session before, so the difference is the one gap
            // between the two. For moves to 31400 and 52800 the gaps run from 20000 and from
            // 41400.
            const lsn_t gapStart = move.discLsn - (move.shift - shift);
            if (start < gapStart) {
                end = std::min(end, gapStart);
                break;
            }
            if (start < move.discLsn) {
                end = std::min(end, move.discLsn);
                gap = true;
                break;
            }
            shift = move.shift;
        }
        const auto n = static_cast<uint32_t>(end - start);
        // The read stands before `&& ok`, so later stretches are still read after one has failed,
        // while the result stays false.
        if (gap)
            std::memset(data, 0, std::size_t{n} * kCdFrameBytes);
        else
            ok = read(cdio, data, start - shift, n) && ok;
        data += std::size_t{n} * kCdFrameBytes;
        start += static_cast<lsn_t>(n);
        count -= n;
    }
    return ok;
}

// A session line sets `waiting`, and the next TRACK line clears it and supplies the session's
// first track: tracks 1 to 10, REM SESSION 02, then TRACK 11 gives {11}. A bad number on a TRACK
// line also gives nullopt, even in a sheet without session lines.
std::optional<std::vector<int>> SheetSessions(std::string_view sheet) {
    std::vector<int> firstTracks;
    int session = 1;
    int tracksInSession = 0;
    int highestTrack = 0;
    bool named = false;   // a REM SESSION line was seen
    bool waiting = false; // a session began and has no track yet
    for (std::size_t at = 0; at < sheet.size();) {
        const std::size_t end = std::min(sheet.find('\n', at), sheet.size());
        // Four words are enough: a session line must have exactly three, and a fourth shows that
        // something follows the number.
        const std::vector<std::string_view> words = Words(sheet.substr(at, end - at), 4);
        at = end + 1;
        if (words.size() >= 2 && SameWord(words[0], "TRACK")) {
            const std::optional<int> number = SmallNumber(words[1]);
            if (!number)
                return std::nullopt;
            if (waiting) {
                // A session begins after every track of the ones before it.
                if (*number <= highestTrack)
                    return std::nullopt;
                firstTracks.push_back(*number);
            }
            waiting = false;
            highestTrack = std::max(highestTrack, *number);
            ++tracksInSession;
        } else if (words.size() >= 2 && SameWord(words[0], "REM") &&
                   SameWord(words[1], "SESSION")) {
            const std::optional<int> number =
                words.size() == 3 ? SmallNumber(words[2]) : std::nullopt;
            if (!number)
                return std::nullopt;
            // REM SESSION 01 is accepted once, before the first track. Anywhere else it reaches
            // the test below, where 1 can never equal session + 1.
            if (!named && *number == 1 && tracksInSession == 0) {
                named = true;
                continue;
            }
            if (*number != session + 1 || tracksInSession == 0)
                return std::nullopt;
            named = true;
            session = *number;
            tracksInSession = 0;
            waiting = true;
        }
    }
    if (waiting)
        return std::nullopt;
    return firstTracks;
}

std::optional<std::vector<int>> FullTocSessions(const uint8_t* reply, std::size_t size) {
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kDescriptor = 11;
    if (reply == nullptr || size < kHeader)
        return std::nullopt;
    // The length field leaves out its own two bytes, hence the + 2: a value of 46 means 48 bytes,
    // the header and four descriptors. The min keeps the loop inside the buffer when the reply
    // claims more.
    const std::size_t length = std::min(size, (std::size_t{reply[0]} << 8 | reply[1]) + 2);
    std::map<int, std::pair<int, int>> tracksOfSession; // its first and last track
    for (std::size_t at = kHeader; at + kDescriptor <= length; at += kDescriptor) {
        const uint8_t* d = reply + at;
        const int session = d[0];
        const int adr = d[1] >> 4;
        const int point = d[3];
        // Track entries only: the A0..C1 points describe the session, not a track.
        if (session == 0 || adr != 1 || point < 1 || point > 99)
            continue;
        const auto it = tracksOfSession.try_emplace(session, point, point).first;
        it->second.first = std::min(it->second.first, point);
        it->second.second = std::max(it->second.second, point);
    }
    if (tracksOfSession.empty())
        return std::nullopt;
    // Sessions follow each other, each after the tracks of the one before.
    std::vector<int> firstTracks;
    // The map yields the sessions in number order, whatever order the descriptors came in. A
    // session without track entries leaves a hole in the numbers, and the reply is refused.
    int expected = tracksOfSession.begin()->first;
    int previousLast = 0;
    for (const auto& [session, tracks] : tracksOfSession) {
        if (session != expected++ || tracks.first <= previousLast)
            return std::nullopt;
        if (previousLast != 0)
            firstTracks.push_back(tracks.first);
        previousLast = tracks.second;
    }
    return firstTracks;
}

// The full TOC is asked for first because it names all the sessions; the fallback yields one track
// at most.
std::optional<std::vector<int>> DriveSessions(CdIo_t* cdio) {
    // Zeroed, so a reply the drive never filled in reads as length 0, holds no descriptors and
    // leads to the fallback.
    std::array<uint8_t, 4 + 11 * 200> reply{};
    mmc_cdb_t cdb{};
    CDIO_MMC_SET_COMMAND(cdb.field, CDIO_MMC_GPCMD_READ_TOC);
    cdb.field[1] = 0x02; // addresses as minute, second, frame
    cdb.field[2] = CDIO_MMC_READTOC_FMT_FULTOC;
    cdb.field[6] = 1; // from the first session on
    CDIO_MMC_SET_READ_LENGTH16(cdb.field, reply.size());
    if (mmc_run_cmd(cdio, mmc_timeout_ms, &cdb, SCSI_MMC_DATA_READ,
                    static_cast<unsigned>(reply.size()), reply.data()) == DRIVER_OP_SUCCESS)
        if (std::optional<std::vector<int>> sessions = FullTocSessions(reply.data(), reply.size()))
            return *sessions;
    // Without the full TOC, the last session is all a drive tells: its first track is the first
    // that starts in it.
    lsn_t last = 0;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (cdio_get_last_session(cdio, &last) != DRIVER_OP_SUCCESS || first == CDIO_INVALID_TRACK ||
        count == CDIO_INVALID_TRACK)
        return std::nullopt;
    // A single-session disc gives its own start.
    for (int track = first + 1; last > 0 && track < first + count; ++track) {
        const lsn_t lsn = cdio_get_track_lsn(cdio, static_cast<track_t>(track));
        if (lsn != CDIO_INVALID_LSN && lsn >= last)
            return std::vector<int>{track};
    }
    return std::vector<int>{};
}

// `cdio` must be the image that `sheetPath` describes, since the sheet's track numbers are looked
// up in it.
SessionLayout ImageSessions(CdIo_t* cdio, const std::string& sheetPath) {
    std::string sheet;
    bool missing = false;
    if (!files::ReadWholeFile(sheetPath, sheet, missing, kSheetReadLimit) || missing)
        return {};
    const std::optional<std::vector<int>> firstTracks = SheetSessions(sheet);
    return firstTracks ? SessionLayout::OfImage(cdio, *firstTracks) : SessionLayout{};
}

} // namespace korvala::cdread
