// The CD-reading library: the drives of korvala::drives read through libcdio, behind the C
// entry points of cdread_abi.h. Physical drives and disc images (BIN/CUE, cdrdao TOC, NRG)
// go through the same libcdio calls; a virtual drive also follows its shared tray.

#include "cdread/cdread_abi.h"
#include "cdread/cdtext_read.h"
#include "cdread/disc_sessions.h"
#include "cdread/secure_read.h"
#include "drives/drives.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#define KORVALA_CDREAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using korvala::drives::DriveInfo;
using korvala::drives::DriveKind;

struct CdioDeleter {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioDeleter>;

// One open handle. Its own mutex serialises the reads of one drive; reads of different drives
// run side by side.
struct Drive {
    std::mutex mutex;
    DriveInfo info;
    CdioPtr cdio;            // the open disc; empty while there is none
    unsigned generation = 0; // virtual tray generation the disc was opened at
    bool msf = false;        // TOC address form chosen with ModifyCDParms
    korvala::cdread::FrameReader reader;
    std::atomic<const int32_t*> abort{nullptr}; // SetCDAbortFlag's flag, seen by `reader`
};

// The library's lock guards the drive list and the handle table only; it is never held during
// a disc access.
struct Library {
    std::mutex mutex;
    std::vector<DriveInfo> found; // drives of the last GetCDList, indexed by CDREC::tgt
    std::map<HCDROM, std::shared_ptr<Drive>> handles;
    HCDROM nextHandle = 1;
};

Library& State() {
    static Library library;
    return library;
}

// The handle's drive, kept alive for the caller even if the handle is closed meanwhile.
std::shared_ptr<Drive> FindDrive(HCDROM handle) {
    std::lock_guard lock(State().mutex);
    const auto it = State().handles.find(handle);
    return it == State().handles.end() ? nullptr : it->second;
}

driver_id_t DriverFor(const std::string& image) {
    std::string ext = std::filesystem::path(image).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".cue")
        return DRIVER_BINCUE;
    if (ext == ".toc")
        return DRIVER_CDRDAO;
    if (ext == ".nrg")
        return DRIVER_NRG;
    return DRIVER_UNKNOWN;
}

CdioPtr OpenSource(const DriveInfo& info) {
    // Its warnings (short tracks in an image, probing) are not the user's business, and its
    // errors must not end the process.
    korvala::drives::InitCdio();
    const driver_id_t driver =
        info.kind == DriveKind::Physical ? DRIVER_DEVICE : DriverFor(info.Source());
    const std::lock_guard openLock(korvala::drives::CdioOpenMutex());
    CdioPtr cdio(cdio_open(info.Source().c_str(), driver));
    korvala::drives::TakeCdioError();
    return cdio;
}

// The drive's disc, opened on demand. `fresh` reopens it, so a physical drive's new disc is
// seen (libcdio keeps the TOC of the disc it opened). Empty when there is no disc.
CdIo_t* Disc(Drive& drive, bool fresh) {
    if (drive.info.kind == DriveKind::Virtual) {
        const unsigned generation = korvala::drives::VirtualMediaGeneration(drive.info.path);
        if (generation != drive.generation)
            drive.cdio.reset();
        drive.generation = generation;
        // The image is looked for when the disc is opened, not on every read: an open disc
        // stays readable until its tray moves, which changes the generation.
        if (!drive.cdio || fresh) {
            if (!korvala::drives::VirtualDiscPresent(drive.info.path)) {
                drive.cdio.reset();
                return nullptr;
            }
        } else if (korvala::drives::VirtualTrayOpen(drive.info.path)) {
            drive.cdio.reset();
            return nullptr;
        }
    }
    if (fresh)
        drive.cdio.reset();
    if (!drive.cdio) {
        drive.cdio = OpenSource(drive.info);
        // A drive's addresses are the disc's; a sheet's sessions move the image's to them. The
        // sheet is the listed one: libcdio may read it through a private link.
        const bool sheet = drive.info.kind == DriveKind::Virtual &&
                           DriverFor(drive.info.Source()) == DRIVER_BINCUE;
        drive.reader.SetSessions(
            drive.cdio && sheet ? korvala::cdread::ImageSessions(drive.cdio.get(), drive.info.path)
                                : korvala::cdread::SessionLayout{});
    }
    return drive.cdio.get();
}

// Copies `text` into `buf` of `size` bytes, cut at a UTF-8 character boundary.
void CopyCut(const std::string& text, char* buf, std::size_t size) {
    if (size == 0)
        return;
    std::size_t n = std::min(text.size(), size - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// The drive's vendor, model and (with `revision`) firmware revision, as the drive names them.
std::string Identification(Drive& drive, bool revision = true) {
    if (drive.info.kind == DriveKind::Virtual) {
        // The device box's label names the image already; drives of one kind share a model,
        // and every image is a drive of its own kind (its own read offset).
        if (revision)
            return "Virtual CD";
        return "Virtual CD " + std::filesystem::path(drive.info.path).filename().string();
    }
    CdioPtr cdio = OpenSource(drive.info);
    cdio_hwinfo_t hw{};
    if (!cdio || !cdio_get_hwinfo(cdio.get(), &hw))
        return drive.info.path;
    std::string id;
    const char* last = revision ? hw.psz_revision : "";
    for (const char* part :
         {static_cast<const char*>(hw.psz_vendor), static_cast<const char*>(hw.psz_model), last}) {
        std::string field(part);
        const auto last = field.find_last_not_of(' ');
        field.erase(last == std::string::npos ? 0 : last + 1);
        const auto first = field.find_first_not_of(' ');
        field.erase(0, first == std::string::npos ? field.size() : first);
        if (field.empty())
            continue;
        if (!id.empty())
            id += ' ';
        id += field;
    }
    return id.empty() ? drive.info.path : id;
}

void PutAddress(TOCTRACK& entry, lsn_t lsn, bool msf) {
    if (msf) {
        const lba_t lba = lsn + CDIO_PREGAP_SECTORS; // the address form includes the lead-in
        entry.addr[0] = 0;
        entry.addr[1] = static_cast<uint8_t>(lba / (CDIO_CD_FRAMES_PER_SEC * 60));
        entry.addr[2] = static_cast<uint8_t>(lba / CDIO_CD_FRAMES_PER_SEC % 60);
        entry.addr[3] = static_cast<uint8_t>(lba % CDIO_CD_FRAMES_PER_SEC);
    } else {
        const auto value = static_cast<uint32_t>(lsn);
        entry.addr[0] = static_cast<uint8_t>(value >> 24);
        entry.addr[1] = static_cast<uint8_t>(value >> 16);
        entry.addr[2] = static_cast<uint8_t>(value >> 8);
        entry.addr[3] = static_cast<uint8_t>(value);
    }
}

// The track's control bits as the disc (or a CUE sheet's FLAGS line) gives them.
uint8_t ControlNibble(CdIo_t* cdio, track_t track) {
    uint8_t control = 0;
    if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO)
        control |= kTocDataTrackBit;
    if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE)
        control |= kTocPreEmphasisBit;
    if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE)
        control |= kTocCopyPermittedBit;
    if (cdio_get_track_channels(cdio, track) == 4)
        control |= kTocFourChannelBit;
    return control;
}

// Fills `toc` from the open disc, its tracks where `sessions` puts them; false, and `toc`
// untouched, when the disc has no readable TOC.
bool FillToc(CdIo_t* cdio, const korvala::cdread::SessionLayout& sessions, bool msf, TOC& toc) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t tracks = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || tracks == CDIO_INVALID_TRACK || tracks == 0)
        return false;
    const int count = std::min<int>(tracks, kTocMaxEntries - 1);
    TOC out{};
    const int length = 2 + 8 * (count + 1);
    out.tocLen[0] = static_cast<uint8_t>(length >> 8);
    out.tocLen[1] = static_cast<uint8_t>(length);
    out.firstTrack = first;
    out.lastTrack = static_cast<uint8_t>(first + count - 1);
    for (int i = 0; i <= count; ++i) {
        const bool leadOut = i == count;
        const auto track =
            static_cast<track_t>(leadOut ? int{CDIO_CDROM_LEADOUT_TRACK} : first + i);
        const lsn_t lsn = cdio_get_track_lsn(cdio, track);
        if (lsn == CDIO_INVALID_LSN)
            return false;
        TOCTRACK& entry = out.tracks[i];
        entry.trackNumber = leadOut ? kTocLeadOutTrack : track;
        entry.adrControl = static_cast<uint8_t>(0x10 | (leadOut ? 0 : ControlNibble(cdio, track)));
        PutAddress(entry, sessions.DiscLsn(lsn), msf);
    }
    toc = out;
    return true;
}

} // namespace

KORVALA_CDREAD_EXPORT uint32_t GetCDList(CDLIST* list) {
    if (list == nullptr)
        return kCdReadError;
    std::lock_guard lock(State().mutex);
    State().found = korvala::drives::ListDrives();
    const std::size_t capacity = std::min<std::size_t>(list->max, kCdListCapacity);
    const std::size_t count = std::min(capacity, State().found.size());
    list->num = static_cast<uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        CDREC& rec = list->cd[i];
        std::memset(&rec, 0, sizeof rec);
        rec.ha = State().found[i].kind == DriveKind::Physical ? 0 : 1;
        rec.tgt = static_cast<uint8_t>(i);
        rec.lun = 0;
        CopyCut(State().found[i].label, rec.id, sizeof rec.id);
    }
    return kCdReadOk;
}

KORVALA_CDREAD_EXPORT HCDROM GetCDHandle(GETCDHAND* request) {
    if (request == nullptr || request->size != sizeof(GETCDHAND))
        return 0;
    std::lock_guard lock(State().mutex);
    if (State().found.empty())
        State().found = korvala::drives::ListDrives();
    if (request->tgt >= State().found.size() || request->lun != 0)
        return 0;
    const DriveInfo& info = State().found[request->tgt];
    if (request->ha != (info.kind == DriveKind::Physical ? 0 : 1))
        return 0;
    const HCDROM handle = State().nextHandle++;
    auto drive = std::make_shared<Drive>();
    drive->info = info;
    drive->reader = korvala::cdread::FrameReader(*request, info);
    drive->reader.SetAbortSlot(&drive->abort);
    State().handles.emplace(handle, std::move(drive));
    return handle;
}

KORVALA_CDREAD_EXPORT uint32_t CloseCDHandle(HCDROM handle) {
    std::lock_guard lock(State().mutex);
    return State().handles.erase(handle) != 0 ? kCdReadOk : kCdReadError;
}

KORVALA_CDREAD_EXPORT uint32_t GetCDId(HCDROM handle, char* buf, int maxLen) {
    if (buf == nullptr || maxLen <= 0)
        return kCdReadError;
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr) {
        buf[0] = '\0';
        return kCdReadError;
    }
    std::lock_guard lock(drive->mutex);
    CopyCut(Identification(*drive), buf, static_cast<std::size_t>(maxLen));
    return kCdReadOk;
}

KORVALA_CDREAD_EXPORT uint32_t GetCDDriveModel(HCDROM handle, char* buf, int maxLen) {
    if (buf == nullptr || maxLen <= 0)
        return kCdReadError;
    buf[0] = '\0';
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr)
        return kCdReadError;
    std::lock_guard lock(drive->mutex);
    CopyCut(Identification(*drive, false), buf, static_cast<std::size_t>(maxLen));
    return kCdReadOk;
}

KORVALA_CDREAD_EXPORT uint32_t ModifyCDParms(HCDROM handle, int which, uint32_t value) {
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr)
        return kCdReadError;
    if (which == kCdParmReadOffset) {
        const auto samples = static_cast<int32_t>(value);
        if (samples < -kMaxReadOffsetCorrection || samples > kMaxReadOffsetCorrection)
            return kCdReadError;
        std::lock_guard lock(drive->mutex);
        drive->reader.SetReadOffset(samples);
        return kCdReadOk;
    }
    if (which != kCdParmAddressForm || value > 1)
        return kCdReadError;
    std::lock_guard lock(drive->mutex);
    drive->msf = value == 1;
    return kCdReadOk;
}

namespace {

// Runs `read` on the disc of `handle` under the drive's lock, `refresh` as Disc takes it. An idle
// handle on a physical drive counts as a user of it, and the kernel refuses to eject a drive that
// has more than one, so it is let go after; the next read opens it again.
template <typename Read> uint32_t ReadFromDisc(HCDROM handle, bool refresh, Read&& read) {
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr)
        return kCdReadError;
    std::lock_guard lock(drive->mutex);
    CdIo_t* cdio = Disc(*drive, refresh);
    if (cdio == nullptr)
        return kCdReadError;
    const bool ok = read(*drive, cdio);
    if (drive->info.kind == DriveKind::Physical)
        drive->cdio.reset();
    return ok ? kCdReadOk : kCdReadError;
}

} // namespace

KORVALA_CDREAD_EXPORT uint32_t ReadTOC(HCDROM handle, TOC* toc) {
    if (toc == nullptr)
        return kCdReadError;
    return ReadFromDisc(handle, true, [&](Drive& drive, CdIo_t* cdio) {
        drive.reader.Forget();
        return FillToc(cdio, drive.reader.Sessions(), drive.msf, *toc);
    });
}

KORVALA_CDREAD_EXPORT uint32_t SetCDAbortFlag(HCDROM handle, const int32_t* flag) {
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr)
        return kCdReadError;
    // Not under the drive's mutex: a read under way is what the flag is for.
    drive->abort.store(flag);
    return kCdReadOk;
}

KORVALA_CDREAD_EXPORT uint32_t ReadCDAudioLBA(HCDROM handle, TRACKBUF* buf) {
    if (buf == nullptr)
        return kCdReadError;
    buf->len = 0;
    buf->startOffset = 0;
    const std::shared_ptr<Drive> drive = FindDrive(handle);
    if (drive == nullptr)
        return buf->status = kCdReadError;
    std::lock_guard lock(drive->mutex);
    CdIo_t* cdio = Disc(*drive, false);
    if (cdio == nullptr)
        return buf->status = kCdReadError;

    // Never past the buffer's capacity, nor past the end of the disc.
    const lsn_t start = static_cast<lsn_t>(buf->startFrame);
    lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut != CDIO_INVALID_LSN)
        leadOut = drive->reader.Sessions().DiscLsn(leadOut);
    uint32_t frames = std::min<uint32_t>(buf->numFrames, buf->maxLen / kCdFrameBytes);
    if (leadOut == CDIO_INVALID_LSN || start < 0 || start >= leadOut)
        frames = 0;
    else
        frames = std::min<uint32_t>(frames, static_cast<uint32_t>(leadOut - start));

    uint32_t unconfirmed = 0;
    const uint32_t done =
        drive->reader.Read(cdio, leadOut, TrackBufData(buf), start, frames, unconfirmed);
    drive->reader.Drift(TrackBufData(buf), start, done);
    buf->len = done * kCdFrameBytes;
    return buf->status =
               TrackBufStatus(done == buf->numFrames ? kCdReadOk : kCdReadError, unconfirmed);
}

KORVALA_CDREAD_EXPORT uint32_t GetCDText(HCDROM handle, char* buf, int maxLen) {
    if (buf == nullptr || maxLen <= 0)
        return kCdReadError;
    std::string lines;
    if (ReadFromDisc(handle, false, [&](Drive&, CdIo_t* cdio) {
            lines = korvala::cdread::CdTextLines(cdio);
            return true;
        }) != kCdReadOk)
        return kCdReadError;
    // Whole lines only: a cut text would name a track wrongly.
    if (lines.size() >= static_cast<std::size_t>(maxLen)) {
        const std::size_t end = lines.rfind('\n', static_cast<std::size_t>(maxLen) - 2);
        lines.resize(end == std::string::npos ? 0 : end + 1);
    }
    std::memcpy(buf, lines.data(), lines.size());
    buf[lines.size()] = '\0';
    return kCdReadOk;
}

// The disc's codes: kept apart from the TOC, since a physical drive reads each ISRC from the
// subchannel, which is slow enough that only a caller that wants them should pay for it.
namespace {

// libcdio's string, copied if it is `size` letters and digits, then freed.
void TakeCode(char* text, char* out, std::size_t size) {
    std::string code = text != nullptr ? text : "";
    cdio_free(text);
    const bool plain =
        code.size() == size && std::all_of(code.begin(), code.end(), [](unsigned char c) {
            return std::isdigit(c) != 0 || (c >= 'A' && c <= 'Z');
        });
    // A drive reports a disc without an MCN as all zeros.
    const bool zeros = std::all_of(code.begin(), code.end(), [](char c) { return c == '0'; });
    if (plain && !zeros)
        std::memcpy(out, code.data(), size);
}

bool FillCodes(CdIo_t* cdio, DISCCODES& codes) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t tracks = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || tracks == CDIO_INVALID_TRACK || tracks == 0)
        return false;
    DISCCODES out{};
    TakeCode(cdio_get_mcn(cdio), out.mcn, sizeof out.mcn - 1);
    const int count = std::min<int>(tracks, kTocMaxEntries - 1);
    out.count = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        const auto track = static_cast<track_t>(first + i);
        TRACKCODES& entry = out.tracks[i];
        entry.trackNumber = track;
        if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO)
            continue;
        TakeCode(cdio_get_track_isrc(cdio, track), entry.isrc, sizeof entry.isrc - 1);
        const lsn_t start = cdio_get_track_lsn(cdio, track);
        const lsn_t pregap = cdio_get_track_pregap_lsn(cdio, track);
        // Not every source knows pregaps: an unknown one reads as invalid, or as the start.
        if (start != CDIO_INVALID_LSN && pregap != CDIO_INVALID_LSN && pregap >= 0 &&
            pregap < start)
            entry.pregapFrames = start - pregap;
    }
    codes = out;
    return true;
}

} // namespace

KORVALA_CDREAD_EXPORT uint32_t ReadCDCodes(HCDROM handle, DISCCODES* codes) {
    if (codes == nullptr)
        return kCdReadError;
    return ReadFromDisc(handle, false,
                        [&](Drive&, CdIo_t* cdio) { return FillCodes(cdio, *codes); });
}

KORVALA_CDREAD_EXPORT uint32_t ReadCDSessions(HCDROM handle, CDSESSIONS* sessions) {
    if (sessions == nullptr)
        return kCdReadError;
    return ReadFromDisc(handle, false, [&](Drive& drive, CdIo_t* cdio) {
        std::optional<std::vector<int>> firstTracks;
        if (drive.info.kind == DriveKind::Physical)
            firstTracks = korvala::cdread::DriveSessions(cdio);
        else if (DriverFor(drive.info.Source()) == DRIVER_BINCUE)
            firstTracks = drive.reader.Sessions().FirstTracks();
        if (!firstTracks)
            return false; // an image kind whose sessions libcdio does not tell
        CDSESSIONS out{};
        const std::size_t count = std::min(firstTracks->size(), std::size(out.firstTracks));
        out.count = static_cast<uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i)
            out.firstTracks[i] = static_cast<uint8_t>((*firstTracks)[i]);
        *sessions = out;
        return true;
    });
}
