#include "core/engine.h"

#include "core/hidden_track.h"

namespace korvala {

Engine::Engine(UserDialogs& dialogs, const char* cdReadLibrary, const char* encoderLibrary)
    : cdRip_(std::make_unique<TCDRip>(dialogs, cdReadLibrary)),
      lameEnc_(std::make_unique<TLameEnc>(encoderLibrary)),
      cdControl_(std::make_unique<TCDControl>()) {}

Engine::~Engine() {
    // Explicit resets keep reader, encoder, controller order; members alone would go in reverse
    // order of declaration.
    cdRip_.reset();
    lameEnc_.reset();
    cdControl_.reset();
}

void Engine::ReadTrackTable() {
    disc_ = ReadDisc(*cdRip_, CurrentDrive);
    rows_ = TrackInfoTable(disc_);
    TrackCount = static_cast<int>(rows_.size());
    // Refreshed after each read, because assigning rows_ can move its storage.
    TrackTable = rows_.empty() ? nullptr : rows_.data();
}

Disc ReadDisc(TCDRip& reader, int drive) {
    TOC toc{};
    if (reader.ReadToc(drive, toc) != static_cast<int>(kCdReadOk))
        return {};
    // The drive's sessions end the last audio track before a later session's gap; a library
    // that cannot tell them leaves the list empty.
    std::vector<int> sessionFirstTracks;
    reader.ReadSessions(drive, sessionFirstTracks);
    Disc disc = Disc::FromToc(toc, TocAddressForm::Lba, sessionFirstTracks);
    if (DISCCODES codes{}; !disc.Empty() && reader.ReadCodes(drive, codes))
        disc.AddCodes(codes);
    if (const int gap = disc.GapBeforeTrackOne(); gap > 0 && GapHoldsAudio(reader, drive, gap))
        disc.SetHiddenTrackFrames(gap);
    return disc;
}

} // namespace korvala
