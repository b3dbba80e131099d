#pragma once

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/disc.h"
#include "encode/lame_enc.h"

#include <memory>
#include <vector>

namespace korvala {

class UserDialogs;

// The program's core, shared by the window and the command line: the CD reader, the encoder
// binding and the drive controller, created in that order and destroyed reader first, then
// encoder, then controller. It shows nothing and never ends the process; a front end checks
// `LameEnc().IsLoaded()` and decides.
class Engine {
public:
    explicit Engine(UserDialogs& dialogs, const char* cdReadLibrary = kCdReadLibraryName,
                    const char* encoderLibrary = LAME_ENC_LIBRARY_NAME);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TCDRip& CDRip() const { return *cdRip_; }
    TLameEnc& LameEnc() const { return *lameEnc_; }
    TCDControl& CDControl() const { return *cdControl_; }

    // Reads the TOC of CurrentDrive into the disc, and TrackTable/TrackCount as its view (0 rows
    // when there is no disc).
    void ReadTrackTable();
    // The disc of the last ReadTrackTable (empty when it found none).
    const korvala::Disc& Disc() const { return disc_; }

    // The same index names the drive in the reader, the controller and the drive box.
    int CurrentDrive = 0;
    TTrackInfo* TrackTable = nullptr; // owned by the engine, valid until the next read
    int TrackCount = 0;

private:
    korvala::Disc disc_;
    std::vector<TTrackInfo> rows_;
    std::unique_ptr<TCDRip> cdRip_;
    std::unique_ptr<TLameEnc> lameEnc_;
    std::unique_ptr<TCDControl> cdControl_;
};

// The disc in `drive` as the reader's TOC gives it; empty when there is none.
Disc ReadDisc(TCDRip& reader, int drive);

} // namespace korvala
