#pragma once

// The two identifiers of a disc: the CDDB disc id and the key of its cdplayer.ini section.

#include "cddb/cddb_types.h"

namespace korvala {

// Sum of the decimal digits of `value` (0 for 0).
int DigitSum(int value);

// Track entries the TOC describes: last - first + 1, kept within 0..99 so that the entry after
// the last (the lead-out) is inside the record whatever the drive reported.
int TocTrackCount(const TCddbToc& toc);

// The CDDB disc id, offsets and length of an MSF TOC. Writes a recent-disc table entry.
TCddbDiscInfo ComputeDiscId(const TCddbToc& toc);

// Sum of the big-endian addresses of the audio tracks (data tracks and lead-out left out).
uint32_t ComputeLocalDiscKey(const TCddbToc& toc);

// The section name of a key: upper-case hexadecimal without leading zeros.
std::string LocalDiscSection(uint32_t localKey);

} // namespace korvala
