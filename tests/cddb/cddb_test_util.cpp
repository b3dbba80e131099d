/*
 * Builds MSF tables of contents for the CDDB tests and points the CDDB module at a test server.
 * Every TOC goes through MakeMsfToc: frame addresses are split into minute, second and frame
 * first, and DiscInfo turns the result into what a query sends. UseServer changes the module's
 * settings, so they last beyond the call.
 */
#include "cddb_test_util.h"

#include "cddb/cddb_module.h"
#include "core/disc.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvala::test {

namespace {
void Fill(TOCTRACK& e, const MsfTrack& t, int number) {
    e.adrControl = t.data ? 0x14 : 0x10;
    e.trackNumber = static_cast<uint8_t>(number);
    e.addr[0] = 0;
    e.addr[1] = static_cast<uint8_t>(t.minute);
    e.addr[2] = static_cast<uint8_t>(t.second);
    e.addr[3] = static_cast<uint8_t>(t.frame);
}
} // namespace

TOC MakeMsfToc(const std::vector<MsfTrack>& tracks, MsfTrack leadOut, int firstTrack) {
    TOC toc{};
    toc.firstTrack = static_cast<uint8_t>(firstTrack);
    toc.lastTrack = static_cast<uint8_t>(firstTrack + static_cast<int>(tracks.size()) - 1);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        Fill(toc.tracks[i], tracks[i], firstTrack + static_cast<int>(i));
    // The lead-out sits right after the last track under number 0xAA, so the tracks must leave one
    // slot of toc.tracks free.
    Fill(toc.tracks[tracks.size()], leadOut, 0xAA);
    return toc;
}

TOC MakeTocFromFrames(const std::vector<int>& starts, int leadOut) {
    // 75 frames make a second and 4500 a minute: 16150 gives 16150 / 4500 = 3, 215 % 60 = 35 and
    // 16150 % 75 = 25, that is 03:35:25.
    auto msf = [](int frames) { return MsfTrack{frames / 4500, frames / 75 % 60, frames % 75}; };
    std::vector<MsfTrack> tracks;
    for (int s : starts)
        tracks.push_back(msf(s));
    return MakeMsfToc(tracks, msf(leadOut));
}

TOC WorkedExampleToc() {
    return MakeMsfToc({{0, 2, 0}, {3, 35, 25}}, {7, 10, 40});
}

TCddbDiscInfo DiscInfo(const TOC& toc) {
    return Disc::FromToc(toc, TocAddressForm::Msf).CddbInfo();
}

void UseServer(const std::string& host, int port, bool useLocalDatabase) {
    SetCddbOption(TCddbOption::ServerHost, host, 0);
    SetCddbOption(TCddbOption::CgiPath, "/~cddb/cddb.cgi", 0);
    SetCddbOption(TCddbOption::HelloEmail, "user@host", 0);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 0);
    SetCddbOption(TCddbOption::ServerPort, "", port);
    SetCddbOption(TCddbOption::UseLocalDatabase, "", useLocalDatabase ? 1 : 0);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace korvala::test
