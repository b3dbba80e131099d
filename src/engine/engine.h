#pragma once

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "encode/lame_enc.h"

#include <memory>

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

    // Reads the TOC of CurrentDrive into TrackTable/TrackCount (0 rows when there is no disc).
    void ReadTrackTable();

    // The same index names the drive in the reader, the controller and the drive box.
    int CurrentDrive = 0;
    TTrackInfo* TrackTable = nullptr; // owned by the reader
    int TrackCount = 0;

private:
    std::unique_ptr<TCDRip> cdRip_;
    std::unique_ptr<TLameEnc> lameEnc_;
    std::unique_ptr<TCDControl> cdControl_;
};

} // namespace korvala
