#pragma once

#include "cdread/cdread_abi.h"
#include "engine/disc_toc.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace korvala {
class UserDialogs;

// One row of the track table, filled from two neighbouring TOC entries.
struct TTrackInfo {
    char Name[32];    // "Track" + number, zero-terminated
    int32_t Number;   // track number
    int32_t StartLBA; // LBA of the first frame, as the TOC gives it
    int32_t Frames;   // next entry's LBA less StartLBA
    float SizeMB;     // Frames * 2352 / 1024 / 1024
    char Time[12];    // "mm:ss:ff", each part at least two digits, zero-terminated
};

// Fills `info` for a track of `frames` frames (Name, Number, StartLBA, Frames, SizeMB, Time).
void FillTrackInfo(TTrackInfo& info, int number, int startLba, int frames);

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

    // `count` = the number of tracks in the TOC (its last track number, as discs start at
    // track 1); record i is the disc's i-th track. The table (owned by the reader) is replaced
    // and `table` set only when that count is above 0; otherwise both are left as they were.
    void ReadTrackTable(int drive, TTrackInfo*& table, int& count);

    // Reads `frames` frames from `startLba`; `data` points into the reader's buffer, valid until
    // the next read. Returns the bytes the library reported as read. The buffer is sized by the
    // first read and never grows: a later read asks for at most that many frames.
    int ReadAudio(int drive, int startLba, int frames, const uint8_t*& data);

    // Sizes the read buffer for `frames` frames when no read has sized it yet.
    void ReserveFrames(int frames);

    // While `*flag` is non-zero, a read under way gives up between two attempts (a secure
    // re-read, a verification pass) and returns what it has. nullptr removes it. Any thread may
    // set the flag; the reader's owner sets the pointer.
    void SetAbortFlag(const std::atomic<int32_t>* flag);

    // Reads the TOC with minute/second/frame addresses into the caller's (zeroed) record.
    int ReadMsfToc(int drive, TOC& toc);

    // Writes the 44-byte PCM header for `audioBytes` bytes of CD audio at the stream's position.
    // False, and nothing written, when the stream has no open file.
    static bool WriteWavHeader(std::ofstream& stream, int audioBytes);

    int DriveCount() const { return driveCount_; }
    // The disc of the last ReadTrackTable that found tracks.
    const DiscToc& Disc() const { return disc_; }

    // Secure reading (on unless switched off): every frame is read until two reads agree.
    // Switching reopens the drive handles.
    void SetSecureReading(bool secure);
    bool SecureReading() const { return secure_; }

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
    std::vector<std::string> driveIds_;
    std::vector<TTrackInfo> trackTable_;
    DiscToc disc_;
    std::vector<uint8_t> readBuffer_; // a TRACKBUF: header, then the data
};

} // namespace korvala
