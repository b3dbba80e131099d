#pragma once

#include "cddb/cddb_types.h"
#include "cdread/cdread_abi.h"
#include "loopback_cddb_server.h" // CrLf

#include <string>
#include <string_view>
#include <vector>

namespace korvala::test {

struct MsfTrack {
    int minute = 0;
    int second = 0;
    int frame = 0;
    bool data = false;
};

// An MSF TOC as the reader fills it: tracks first..first+N-1, then the lead-out.
TOC MakeMsfToc(const std::vector<MsfTrack>& tracks, MsfTrack leadOut, int firstTrack = 1);

// The same from frame addresses that include the 150-frame lead-in.
TOC MakeTocFromFrames(const std::vector<int>& starts, int leadOut);

// Two tracks at 00:02:00 and 03:35:25, lead-out 07:10:40: disc id 0a01ac02, key 32519.
TOC WorkedExampleToc();

// What a query sends for the disc of an MSF TOC, as the core's Disc gives it.
TCddbDiscInfo DiscInfo(const TOC& toc);

// Points the module at a server, with hello e-mail user@host and the program's client name.
void UseServer(const std::string& host, int port, bool useLocalDatabase = true);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view text);

} // namespace korvala::test
