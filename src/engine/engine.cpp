/*
 * Owns the reader, encoder binding and drive controller, and keeps the current drive's track
 * table.
 */
#include "engine/engine.h"

namespace korvala {

Engine::Engine(UserDialogs& dialogs, const char* cdReadLibrary, const char* encoderLibrary)
    : cdRip_(std::make_unique<TCDRip>(dialogs, cdReadLibrary)),
      lameEnc_(std::make_unique<TLameEnc>(encoderLibrary)),
      cdControl_(std::make_unique<TCDControl>()) {}

Engine::~Engine() {
    // Members would otherwise be destroyed in reverse order of declaration, controller first.
    cdRip_.reset();
    lameEnc_.reset();
    cdControl_.reset();
}

void Engine::ReadTrackTable() {
    TrackTable = nullptr;
    TrackCount = 0;
    if (CurrentDrive >= 0 && CurrentDrive < cdRip_->DriveCount())
        cdRip_->ReadTrackTable(CurrentDrive, TrackTable, TrackCount);
    // A count without a table, or a table without rows, is cleared to no disc.
    if (TrackCount <= 0 || TrackTable == nullptr) {
        TrackTable = nullptr;
        TrackCount = 0;
    }
}

} // namespace korvala
