/*
 * Adds the pre-emphasis frame to a built ID3v2 tag and corrects its size.
 */
#include "jobs/emphasis_tags.h"

#include "jobs/gain_tags.h"

namespace korvala {

void AppendEmphasisFrame(QByteArray& tag, const WriterSetup& setup) {
    if (!setup.tags.preEmphasis || setup.deEmphasis || tag.size() < 10)
        return;
    const QByteArray frame = Id3TxxxFrame("PRE_EMPHASIS", "1");
    uint32_t size = 0;
    // The size holds seven bits per byte: 00 00 02 01 reads as 257.
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<uint8_t>(tag[i]) & 0x7f);
    size += static_cast<uint32_t>(frame.size());
    for (int i = 9; i >= 6; --i, size >>= 7)
        tag[i] = static_cast<char>(size & 0x7f);
    tag.append(frame);
}

} // namespace korvala
