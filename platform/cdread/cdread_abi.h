#pragma once

// The binary interface of the CD-reading library (libkorvala_cdread.so): its records, byte for
// byte, and the C entry points the reader binds at run time. Records are packed and
// little-endian except where a field says otherwise; TOC addresses are big-endian.

#include <cstddef>
#include <cstdint>

// A drive handle; 0 is never a valid handle.
using HCDROM = uint32_t;

inline constexpr int kCdListCapacity = 8; // entries a CDLIST can hold
inline constexpr int kCdFrameBytes = 2352;
inline constexpr int kTocMaxEntries = 100;        // 99 tracks and the lead-out
inline constexpr uint8_t kTocLeadOutTrack = 0xAA; // track number of the lead-out entry
// Control bits, the low nibble of a TOC entry's ADR/control byte.
inline constexpr uint8_t kTocPreEmphasisBit = 0x01;
inline constexpr uint8_t kTocCopyPermittedBit = 0x02;
inline constexpr uint8_t kTocDataTrackBit = 0x04;
inline constexpr uint8_t kTocFourChannelBit = 0x08;
// Lead-out, lead-in and pre-gap between two sessions: a later session's first track starts this
// many frames after the end of the track before it.
inline constexpr int kCdSessionGapFrames = 11400;
inline constexpr int kCdParmAddressForm = 36; // ModifyCDParms: 0 = LBA, 1 = MSF
// ModifyCDParms: the drive's read offset correction in samples (an int32_t passed as its bits):
// a read of frame f delivers the disc's samples from f * 588 + correction on, silence where
// that lies outside the disc. At most kMaxReadOffsetCorrection either way.
inline constexpr int kCdParmReadOffset = 37;
inline constexpr int kMaxReadOffsetCorrection = 5 * 588;
inline constexpr uint32_t kCdReadOk = 1; // results of the entry points
inline constexpr uint32_t kCdReadError = 4;

extern "C" {

#pragma pack(push, 1)

// One drive found by GetCDList. (ha, tgt, lun) name the drive to GetCDHandle.
struct CDREC {
    uint8_t ha;
    uint8_t tgt;
    uint8_t lun;
    char id[118]; // the drive's identification, zero-terminated (informative only)
};

struct CDLIST {
    uint8_t max; // capacity, set by the caller (at most kCdListCapacity)
    uint8_t num; // drives found, at most `max`
    CDREC cd[kCdListCapacity];
};

struct GETCDHAND {
    uint8_t size; // sizeof(GETCDHAND)
    uint8_t ver;  // 1
    uint8_t ha;
    uint8_t tgt;
    uint8_t lun;
    uint8_t readType;   // drive command set; 0 = whatever the drive speaks
    uint8_t jitterCorr; // non-zero: secure reading (every frame read until two reads agree)
    uint8_t numJitter;  // secure reading: extra reads of a disagreeing frame; 0 = default
    uint8_t numOverlap; // unused
    uint8_t reserved[3];
};

struct TOCTRACK {
    uint8_t rsvd;
    uint8_t adrControl;  // ADR in the high nibble, control in the low one
    uint8_t trackNumber; // kTocLeadOutTrack for the lead-out
    uint8_t rsvd2;
    uint8_t addr[4]; // LBA most significant byte first, or 0, minute, second, frame
};

struct TOC {
    uint8_t tocLen[2]; // big-endian: bytes that follow this field
    uint8_t firstTrack;
    uint8_t lastTrack;
    TOCTRACK tracks[kTocMaxEntries];
};

// Header of a read buffer; `maxLen` bytes of data follow it directly.
struct TRACKBUF {
    uint32_t startFrame; // LBA of the first frame to read
    uint32_t numFrames;  // frames asked for
    uint32_t maxLen;     // capacity of the data area in bytes
    uint32_t len;        // bytes actually read
    uint32_t status;     // result of the last read: see TrackBufStatus
    int32_t startOffset; // offset of the data within the data area; always 0
};

// A track's codes as ReadCDCodes gives them.
struct TRACKCODES {
    uint8_t trackNumber;
    char isrc[13];        // zero-terminated; empty when the disc has none for the track
    int32_t pregapFrames; // INDEX 00 to INDEX 01 in frames; 0 when there is none or it is unknown
};

// The disc's codes, beside its TOC: the media catalog number and each track's ISRC and pregap.
struct DISCCODES {
    char mcn[14];  // zero-terminated; empty when the disc has none
    uint8_t count; // entries used in `tracks`, in track order
    TRACKCODES tracks[kTocMaxEntries - 1];
};

// The disc's sessions as ReadCDSessions gives them: the first track of each after the first.
struct CDSESSIONS {
    uint8_t count;                           // sessions after the first; 0 on a single-session disc
    uint8_t firstTracks[kTocMaxEntries - 1]; // in disc order, each above the one before
};

#pragma pack(pop)

} // extern "C"

static_assert(sizeof(CDSESSIONS) == 100);
static_assert(offsetof(CDSESSIONS, firstTracks) == 1);
static_assert(sizeof(TRACKCODES) == 18);
static_assert(sizeof(DISCCODES) == 15 + 18 * 99);
static_assert(sizeof(CDREC) == 121);
static_assert(sizeof(CDLIST) == 970);
static_assert(offsetof(CDLIST, cd) == 2);
static_assert(sizeof(GETCDHAND) == 12);
static_assert(offsetof(GETCDHAND, ha) == 2 && offsetof(GETCDHAND, lun) == 4);
static_assert(sizeof(TOCTRACK) == 8);
static_assert(offsetof(TOCTRACK, adrControl) == 1 && offsetof(TOCTRACK, addr) == 4);
static_assert(sizeof(TOC) == 804);
static_assert(offsetof(TOC, firstTrack) == 2 && offsetof(TOC, lastTrack) == 3);
static_assert(offsetof(TOC, tracks) == 4);
static_assert(sizeof(TRACKBUF) == 24);
static_assert(offsetof(TRACKBUF, numFrames) == 4 && offsetof(TRACKBUF, maxLen) == 8);
static_assert(offsetof(TRACKBUF, len) == 12);

inline constexpr std::size_t kTrackBufHeaderBytes = sizeof(TRACKBUF);

// The data area that follows a TRACKBUF header.
inline uint8_t* TrackBufData(TRACKBUF* buf) {
    return reinterpret_cast<uint8_t*>(buf) + kTrackBufHeaderBytes;
}

// A read's status: kCdReadOk when every frame asked for was delivered, else kCdReadError;
// bits 8 and up count the delivered frames that secure reading never confirmed (their data is
// the best guess). ReadCDAudioLBA returns the same value.
inline constexpr uint32_t TrackBufStatus(uint32_t result, uint32_t unconfirmed) {
    return result | unconfirmed << 8;
}
inline constexpr uint32_t TrackBufResult(uint32_t status) {
    return status & 0xFF;
}
inline constexpr uint32_t TrackBufUnconfirmed(uint32_t status) {
    return status >> 8;
}

extern "C" {

// Entry points. Each returns kCdReadOk or kCdReadError unless it says otherwise.
using GetCDListFn = uint32_t (*)(CDLIST* list);                   // fills up to list->max drives
using GetCDIdFn = uint32_t (*)(HCDROM cd, char* buf, int maxLen); // zero-terminated, cut to fit
using ReadTOCFn = uint32_t (*)(HCDROM cd, TOC* toc);              // leaves `toc` alone on failure
using ReadCDAudioLBAFn = uint32_t (*)(HCDROM cd, TRACKBUF* buf);  // buf->len = bytes really read
using ModifyCDParmsFn = uint32_t (*)(HCDROM cd, int which, uint32_t value);
using GetCDHandleFn = HCDROM (*)(GETCDHAND* request); // 0 when the drive cannot be named
using CloseCDHandleFn = uint32_t (*)(HCDROM cd);
// Optional. While `*flag` (read atomically) is non-zero, a read gives up between two attempts
// and returns what it has; nullptr removes the flag. The flag must outlive its use.
using SetCDAbortFlagFn = uint32_t (*)(HCDROM cd, const int32_t* flag);
// Optional. The drive's vendor and model, zero-terminated and cut to fit: what drives of one
// kind share (a read offset), without the firmware revision GetCDId adds.
using GetCDDriveModelFn = uint32_t (*)(HCDROM cd, char* buf, int maxLen);
// Optional. The disc's CD-Text: "<track>\t<field>\t<text>\n" lines (track 0 the disc, field
// TITLE or PERFORMER, text UTF-8), zero-terminated, whole lines cut to fit; empty without it.
using GetCDTextFn = uint32_t (*)(HCDROM cd, char* buf, int maxLen);
// Optional. The disc's media catalog number and its tracks' ISRCs and pregaps, as far as the
// drive (or the image's sheet) tells them; `codes` is left alone on failure.
using ReadCDCodesFn = uint32_t (*)(HCDROM cd, DISCCODES* codes);
// Optional. The disc's sessions, as the drive's TOC (or the image's sheet) tells them; `sessions`
// is left alone on failure. The TOC gives a later session's tracks at their places on the disc,
// kCdSessionGapFrames or more after the session before ends, an image's included.
using ReadCDSessionsFn = uint32_t (*)(HCDROM cd, CDSESSIONS* sessions);

} // extern "C"

inline constexpr const char* kCdReadLibraryName = "libkorvala_cdread.so";
