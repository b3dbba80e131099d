#include "core/musicbrainz_disc.h"

namespace korvala {

musicbrainz::MbToc MusicBrainzToc(const Disc& disc) {
    musicbrainz::MbToc toc;
    const auto& tracks = disc.Tracks();
    std::size_t audioEnd = tracks.size();
    while (audioEnd > 0 && tracks[audioEnd - 1].data())
        --audioEnd;
    if (audioEnd == 0)
        return toc;
    toc.first = tracks.front().number;
    toc.last = tracks[audioEnd - 1].number;
    for (std::size_t i = 0; i < audioEnd; ++i)
        toc.offsets.push_back(tracks[i].startLba + kLeadInFrames);
    // The session gap is taken whether or not the drive reported the second session: the
    // service's own reader does the same, so the ids agree.
    toc.leadOut = audioEnd == tracks.size()
                      ? disc.LeadOutLba() + kLeadInFrames
                      : tracks[audioEnd].startLba - kSessionGapFrames + kLeadInFrames;
    return toc;
}

std::string MusicBrainzDiscId(const Disc& disc) {
    return musicbrainz::DiscIdOf(MusicBrainzToc(disc));
}

} // namespace korvala
