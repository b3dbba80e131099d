#pragma once

#include "cdread/cdread_abi.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace korvala {
class UserDialogs;

// How the reader asks the library to fill a TOC record's addresses (ModifyCDParms' address form).
enum class TocAddressForm { Lba, Msf };

// The program's only path to CD audio: binds the CD-reading library at run time.
// A library that cannot be loaded, or lacks an entry point that is called, is reported once
// through `dialogs` with an "ERROR" box; the reader then has no drives.
class TCDRip {
public:
    explicit TCDRip(UserDialogs& dialogs, const char* libraryName = kCdReadLibraryName);
    ~TCDRip();
    TCDRip(const TCDRip&) = delete;
    TCDRip& operator=(const TCDRip&) = delete;

    // Identification texts, one per drive in the library's order; owned by the reader and
    // empty when `driveCount` comes back 0.
    const std::vector<std::string>& GetDriveList(int& driveCount);

    // Reads `frames` frames from `startLba`; `data` points into the reader's buffer, valid until
    // the next read. Returns the bytes the library reported as read. The buffer is sized by the
    // first read and never grows: a later read asks for at most that many frames.
    int ReadAudio(int drive, int startLba, int frames, const uint8_t*& data);

    // Reads the TOC of `drive` with addresses in `form` into the caller's (zeroed) record, which
    // a failed read leaves alone. The record is decoded by the core's Disc, nowhere else.
    int ReadToc(int drive, TOC& toc, TocAddressForm form = TocAddressForm::Lba);

    // The disc's media catalog number and its tracks' ISRCs and pregaps into `codes`; false, and
    // `codes` untouched, when the library cannot tell them.
    bool ReadCodes(int drive, DISCCODES& codes);

    // The first track of each session after the first into `firstTracks` (empty for a
    // single-session disc); false, and `firstTracks` untouched, when the library cannot tell.
    bool ReadSessions(int drive, std::vector<int>& firstTracks);

    // Sizes the read buffer for `frames` frames when no read has sized it yet.
    void ReserveFrames(int frames);

    // While `*flag` is non-zero, a read under way gives up between two attempts (a secure
    // re-read, a verification pass) and returns what it has. nullptr removes it. Any thread may
    // set the flag; the reader's owner sets the pointer.
    void SetAbortFlag(const std::atomic<int32_t>* flag);

    // Writes the 44-byte PCM header for `audioBytes` bytes of CD audio at the stream's position.
    // False, and nothing written, when the stream has no open file.
    static bool WriteWavHeader(std::ofstream& stream, int audioBytes);

    int DriveCount() const { return driveCount_; }

    // Secure reading (on unless switched off): every frame is read until two reads agree.
    // Switching reopens the drive handles.
    void SetSecureReading(bool secure);
    bool SecureReading() const { return secure_; }

    // The drive's read offset correction in samples (kMaxReadOffsetCorrection either way):
    // later reads deliver the disc's samples that many later than the drive gives them, with
    // silence where that lies outside the disc. False, and nothing changed, when the library
    // refuses it. Kept when secure reading reopens the handles.
    bool SetReadOffset(int drive, int samples);
    int ReadOffset(int drive) const;
    // The drive's vendor and model (no firmware revision), what a stored read offset is kept
    // by; the identification of GetDriveList when the library cannot say.
    std::string DriveModel(int drive);
    // The disc's CD-Text as the library's lines (GetCDTextFn); empty when it has none or the
    // library cannot say.
    std::string CdText(int drive);

    // Frames of the last ReadAudio that secure reading could not confirm; their data is the
    // reader's best guess.
    int LastReadUnconfirmedFrames() const;

private:
    struct Library;
    std::unique_ptr<Library> lib_;
    void OpenHandles();
    void CloseHandles();
    void ApplyAbortFlag();
    const std::atomic<int32_t>* abortFlag_ = nullptr;

    int driveCount_ = 0;
    bool secure_ = true;
    CDLIST list_{};
    std::vector<HCDROM> handles_;
    std::vector<int> readOffsets_; // per drive
    std::vector<std::string> driveIds_;
    std::vector<uint8_t> readBuffer_; // a TRACKBUF: header, then the data
};

} // namespace korvala
