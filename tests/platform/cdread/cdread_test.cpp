// The CD-reading library through its C entry points, as a client that binds it would call it.

#include "cdread/cdread_abi.h"
#include "cdread/disc_sessions.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "temp_home.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
// These declarations are written out by hand. C linkage carries no parameter types, so a signature
// that no longer matches the library would still link; keep them in step with its definitions.
uint32_t GetCDList(CDLIST* list);
uint32_t GetCDId(HCDROM cd, char* buf, int maxLen);
uint32_t ReadTOC(HCDROM cd, TOC* toc);
uint32_t ReadCDAudioLBA(HCDROM cd, TRACKBUF* buf);
uint32_t ModifyCDParms(HCDROM cd, int which, uint32_t value);
HCDROM GetCDHandle(GETCDHAND* request);
uint32_t CloseCDHandle(HCDROM cd);
uint32_t ReadCDCodes(HCDROM cd, DISCCODES* codes);
uint32_t ReadCDSessions(HCDROM cd, CDSESSIONS* sessions);
}

namespace korvala {
namespace {

// Puts the four address bytes together, highest first: {0, 0, 17, 148} is 17 * 256 + 148 = 4500.
// This holds only while the handle gives frame addresses; in the minute/second/frame form the same
// bytes mean something else.
int EntryLba(const TOCTRACK& e) {
    return e.addr[0] << 24 | e.addr[1] << 16 | e.addr[2] << 8 | e.addr[3];
}

class CdRead : public ::testing::Test {
protected:
    // Counts the drives present before a test adds its discs. Virtual discs are listed after them,
    // so physical_ is the index of the first disc a test adds, whether or not the machine has a
    // drive of its own.
    void SetUp() override {
        const auto all = drives::ListDrives();
        physical_ = static_cast<int>(all.size());
    }
    // Runs before the members are destroyed, so the handles are closed while the temporary home
    // still holds their images.
    void TearDown() override {
        for (HCDROM h : handles_)
            CloseCDHandle(h);
    }

    // Makes one audio track for each entry of `frames`, that many frames long, followed by a data
    // track if dataTrackFrames is not 0. `name` includes the .cue ending. The returned image gives
    // the paths of the sheet and its data file.
    tools::DiscImage AddDisc(const std::string& name, const std::vector<int>& frames,
                             int dataTrackFrames = 0) {
        tools::DiscOptions options;
        options.dataTrackFrames = dataTrackFrames;
        return tools::AddVirtualDisc(home_.path().toStdString() + "/" + name, frames, options);
    }

    // Lists the drives and opens drive `index` as TCDRip would.
    HCDROM Open(int index, bool secure = false) {
        CDLIST list{};
        // An input to GetCDList: the number of entries this list has room for.
        list.max = kCdListCapacity;
        GetCDList(&list);
        // EXPECT rather than ASSERT, here and below, because an ASSERT can only be used in a
        // function that returns void.
        EXPECT_LT(index, list.num);
        GETCDHAND request{};
        request.size = sizeof request;
        request.ver = 1;
        // The address triple is copied from the list entry, so the handle belongs to the drive at
        // that index however the library numbers its drives.
        request.ha = list.cd[index].ha;
        request.tgt = list.cd[index].tgt;
        request.lun = list.cd[index].lun;
        request.jitterCorr = secure ? 1 : 0;
        const HCDROM handle = GetCDHandle(&request);
        EXPECT_NE(handle, 0u);
        // Remembered for TearDown, so a test need not close what it opens here, even when it stops
        // early.
        handles_.push_back(handle);
        return handle;
    }

    test::TempHome home_;
    std::vector<HCDROM> handles_;
    int physical_ = 0;
};

TEST_F(CdRead, DriveListStopsAtTheCallersCapacity) {
    for (int i = 0; i < 10; ++i)
        AddDisc("d" + std::to_string(i) + ".cue", {2});
    // 8 and 3 are below the ten or more drives present, so the caller's limit has to cut the list.
    // 255 is the most the field can hold, and there the size of the structure sets the limit as
    // well.
    for (const int capacity : {8, 3, 255}) {
        SCOPED_TRACE(capacity);
        CDLIST list;
        // Filled with a pattern so that an entry counted but not written shows: its target would
        // read 0xEE instead of its index.
        std::memset(&list, 0xEE, sizeof list);
        list.max = static_cast<uint8_t>(capacity);
        GetCDList(&list);
        // The smallest of three limits wins: what the caller allows, what a CDLIST holds and how
        // many drives there are. With no physical drive and a capacity of 3, that is min(3,
        // kCdListCapacity, 10).
        EXPECT_EQ(list.num, std::min({capacity, kCdListCapacity, physical_ + 10}));
        for (int i = 0; i < list.num; ++i)
            EXPECT_EQ(list.cd[i].tgt, i);
    }
}

TEST_F(CdRead, DriveListReportsOkOrError) {
    AddDisc("d.cue", {2});
    CDLIST list{};
    list.max = kCdListCapacity;
    EXPECT_EQ(GetCDList(&list), kCdReadOk);
    EXPECT_EQ(list.num, physical_ + 1);
    EXPECT_EQ(GetCDList(nullptr), kCdReadError);
}

TEST_F(CdRead, TocCarriesTheWholeControlNibble) {
    tools::DiscOptions options;
    // Four entries for five tracks: one for each flag alone, one with the three together, and none
    // for the last track, which must come out as 0.
    options.trackFlags = {"PRE", "DCP", "4CH", "PRE DCP 4CH"};
    tools::AddVirtualDisc(home_.path().toStdString() + "/f.cue", {10, 10, 10, 10, 10}, options);
    const HCDROM cd = Open(physical_);
    TOC toc{};
    ASSERT_EQ(ReadTOC(cd, &toc), kCdReadOk);
    const uint8_t want[] = {kTocPreEmphasisBit, kTocCopyPermittedBit, kTocFourChannelBit,
                            kTocPreEmphasisBit | kTocCopyPermittedBit | kTocFourChannelBit, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The byte holds two values: the control flags in the low four bits, checked here, and the
        // ADR in the high four, checked on the next line.
        EXPECT_EQ(toc.tracks[i].adrControl & 0x0F, want[i]);
        EXPECT_EQ(toc.tracks[i].adrControl >> 4, 1); // ADR 1: the entry holds a position
    }
}

// Builds a disc on which tracks differ in what they carry, then checks that each code arrives at
// its own track and that missing ones are empty.
TEST_F(CdRead, CodesComeFromTheSheetsCatalogIsrcAndIndexLines) {
    tools::DiscOptions options;
    options.catalog = "0724384960650";
    options.isrcs = {"USABC9900001", "", "GBXYZ0123456"};
    options.pregaps = {0, 0, 33};
    // These frames lie before track 1, so they are expected back as the gap of track 1, although
    // its entry in `pregaps` is 0.
    options.hiddenFrames = 90;
    // Adds a fourth track after the three audio tracks, hence the count of 4 and the last, empty
    // row of `want`.
    options.dataTrackFrames = 20;
    tools::AddVirtualDisc(home_.path().toStdString() + "/c.cue", {40, 50, 30}, options);
    const HCDROM cd = Open(physical_);
    DISCCODES codes;
    // The pattern has no zero bytes, so the string comparisons below pass only if the library
    // writes the terminators itself.
    std::memset(&codes, 0xEE, sizeof codes);
    ASSERT_EQ(ReadCDCodes(cd, &codes), kCdReadOk);
    EXPECT_STREQ(codes.mcn, "0724384960650");
    ASSERT_EQ(codes.count, 4);
    const struct {
        const char* isrc;
        int gap;
    } want[] = {{"USABC9900001", 90}, {"", 0}, {"GBXYZ0123456", 33}, {"", 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(codes.tracks[i].trackNumber, i + 1);
        EXPECT_STREQ(codes.tracks[i].isrc, want[i].isrc);
        EXPECT_EQ(static_cast<int>(codes.tracks[i].pregapFrames), want[i].gap); // packed: by value
    }

    // A sheet without any: empty codes, not garbage; and no handle, no codes.
    AddDisc("plain.cue", {10, 10});
    const HCDROM plain = Open(physical_ + 1);
    // `codes` is reused on purpose: it still holds the first disc's catalog number, which a call
    // that left absent fields alone would hand on to this disc.
    ASSERT_EQ(ReadCDCodes(plain, &codes), kCdReadOk);
    EXPECT_STREQ(codes.mcn, "");
    EXPECT_EQ(static_cast<int>(codes.tracks[1].pregapFrames), 0);
    EXPECT_STREQ(codes.tracks[1].isrc, "");
    // A number far from the handles given out in this test, standing for a handle that is not
    // open.
    EXPECT_EQ(ReadCDCodes(plain + 1000, &codes), kCdReadError);
    EXPECT_EQ(ReadCDCodes(plain, nullptr), kCdReadError);
}

TEST_F(CdRead, HandleRequestsThatNameNoDriveFail) {
    AddDisc("d.cue", {2});
    GETCDHAND request{};
    request.size = sizeof request;
    request.ver = 1;
    request.ha = 1;
    // Targets count from 0, so with physical_ + 1 drives the last valid one is physical_, and this
    // is the first that names nothing.
    request.tgt = static_cast<uint8_t>(physical_ + 1); // one past the last drive
    CDLIST list{};
    list.max = kCdListCapacity;
    GetCDList(&list);
    EXPECT_EQ(GetCDHandle(&request), 0u);
    // The target now names the disc that does exist, so this request is about the size field,
    // which must tell the library the size of the structure it is given.
    request.tgt = static_cast<uint8_t>(physical_);
    request.size = 11;
    EXPECT_EQ(GetCDHandle(&request), 0u);
    EXPECT_NE(CloseCDHandle(12345), kCdReadOk);
}

TEST_F(CdRead, TocInBothAddressForms) {
    // 100 and 4400 audio frames and 30 data frames put the starts at 0, 100 and 4500 and the
    // lead-out at 4530. The lengths are chosen so that the later addresses pass one minute in the
    // other form.
    AddDisc("d.cue", {100, 4400}, 30);
    const HCDROM cd = Open(physical_);
    TOC toc{};
    ASSERT_EQ(ModifyCDParms(cd, kCdParmAddressForm, 0), kCdReadOk);
    ASSERT_EQ(ReadTOC(cd, &toc), kCdReadOk);
    // The length does not count its own two bytes: 2 for the first and last track numbers, then 8
    // for each of the three tracks and the lead-out, 34 in all.
    EXPECT_EQ(toc.tocLen[0] << 8 | toc.tocLen[1], 2 + 8 * 4);
    EXPECT_EQ(toc.firstTrack, 1);
    EXPECT_EQ(toc.lastTrack, 3);
    const int lbas[] = {0, 100, 4500, 4530};
    const int numbers[] = {1, 2, 3, kTocLeadOutTrack};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EntryLba(toc.tracks[i]), lbas[i]);
        EXPECT_EQ(toc.tracks[i].trackNumber, numbers[i]);
        // Only the third entry is the data track; the lead-out that follows it must not carry the
        // data bit.
        EXPECT_EQ(toc.tracks[i].adrControl & kTocDataTrackBit, i == 2 ? kTocDataTrackBit : 0);
    }

    // The address form is a setting of the handle, so the same disc is read again through the same
    // handle.
    ASSERT_EQ(ModifyCDParms(cd, kCdParmAddressForm, 1), kCdReadOk);
    ASSERT_EQ(ReadTOC(cd, &toc), kCdReadOk);
    // Each address is the frame number plus 150, at 75 frames a second. Track 2: 100 + 150 = 250 =
    // 3 * 75 + 25, so 0:03:25. Track 3: 4500 + 150 = 4650 = 62 * 75, so 1:02:00.
    const uint8_t msf[][4] = {{0, 0, 2, 0}, {0, 0, 3, 25}, {0, 1, 2, 0}, {0, 1, 2, 30}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, std::memcmp(toc.tracks[i].addr, msf[i], 4)) << i;
    EXPECT_NE(ModifyCDParms(cd, kCdParmReadOffset + 1, 0), kCdReadOk); // no such parameter
}

// One handle stays open throughout: the change of disc has to be noticed by the read itself, not
// by opening the drive again.
TEST_F(CdRead, EjectedOrSwappedDiscIsSeenAtTheNextRead) {
    const auto image = AddDisc("d.cue", {10, 20});
    const HCDROM cd = Open(physical_);
    TOC toc;
    // A known pattern, to show below that a failed read leaves the caller's structure as it was.
    std::memset(&toc, 0x5A, sizeof toc);
    ASSERT_TRUE(drives::VirtualEject(image.cue.string()));
    EXPECT_EQ(ReadTOC(cd, &toc), kCdReadError);
    EXPECT_TRUE(std::all_of(reinterpret_cast<uint8_t*>(&toc),
                            reinterpret_cast<uint8_t*>(&toc) + sizeof toc,
                            [](uint8_t b) { return b == 0x5A; }));

    tools::WriteDiscImage(image.cue, {5, 5, 5}); // another disc goes into the tray
    ASSERT_TRUE(drives::VirtualLoad(image.cue.string()));
    ASSERT_EQ(ReadTOC(cd, &toc), kCdReadOk);
    // Three tracks instead of two, so this cannot be a table remembered from the first disc.
    EXPECT_EQ(toc.lastTrack, 3);
}

// A read buffer with a guard zone after its data area.
struct ReadBuffer {
    // Lays out the header, the data area and the guard in one block of 0xCC bytes. Only the header
    // is cleared, so startFrame is 0 until a test sets it.
    explicit ReadBuffer(int frames)
        : bytes(kTrackBufHeaderBytes + std::size_t(frames) * kCdFrameBytes + kGuard, 0xCC) {
        // The header is built inside the vector's own storage. Resizing `bytes`, or copying the
        // struct, would leave the pointer aimed at the wrong memory.
        header = new (bytes.data()) TRACKBUF{};
        // The room told to the library leaves out the guard, so a write past the stated capacity
        // changes guard bytes.
        header->maxLen = static_cast<uint32_t>(frames) * kCdFrameBytes;
    }
    bool GuardIntact() const {
        return std::all_of(bytes.end() - kGuard, bytes.end(), [](uint8_t b) { return b == 0xCC; });
    }
    // An overrun of up to four frames stays inside the vector, where GuardIntact can see it.
    static constexpr std::size_t kGuard = 4 * kCdFrameBytes;
    std::vector<uint8_t> bytes;
    TRACKBUF* header;
};

// A request and the number of frames that must really arrive for it.
struct AudioCase {
    int start;
    int frames;
    int expectFrames;
};

TEST_F(CdRead, AudioReadsGiveTheImageBytesAndTheirTrueLength) {
    // 9 + 8 = 17 frames, numbered 0 to 16, so frame 17 is the lead-out.
    const auto image = AddDisc("d.cue", {9, 8});
    const HCDROM cd = Open(physical_);
    const AudioCase cases[] = {
        {0, 5, 5},  // inside track 1
        {7, 5, 5},  // across the track boundary
        {15, 5, 2}, // the disc ends after two frames
        {17, 1, 0}, // at the lead-out
        {3, 9, 6},  // more than the buffer holds: cut to its capacity
    };
    // One buffer serves every case, so bytes from an earlier read are still in it. The length and
    // the content both have to be right for a later case to pass.
    ReadBuffer buffer(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        buffer.header->startFrame = static_cast<uint32_t>(c.start);
        buffer.header->numFrames = static_cast<uint32_t>(c.frames);
        const uint32_t status = ReadCDAudioLBA(cd, buffer.header);
        // Success means that everything asked for arrived. A short read is reported as an error
        // but still delivers what there was: asking for 5 frames at 15 gives an error and 2
        // frames, 15 and 16.
        EXPECT_EQ(status, c.frames == c.expectFrames ? kCdReadOk : kCdReadError);
        // Stops the test on a wrong length, because the comparison below takes that many bytes
        // from the buffer.
        ASSERT_EQ(buffer.header->len, uint32_t(c.expectFrames) * kCdFrameBytes);
        const auto expected = tools::ReadImageFrames(image, c.start, c.expectFrames);
        const uint8_t* data = TrackBufData(buffer.header);
        EXPECT_EQ(std::vector<uint8_t>(data, data + expected.size()), expected);
        EXPECT_TRUE(buffer.GuardIntact());
    }
}

TEST_F(CdRead, DriveNamesAreCutAtACharacterBoundary) {
    // "xx" and sixty two-byte letters: the 117 bytes a CDREC name holds end in the middle of
    // the 58th letter, which is left out whole.
    std::string name = "xx";
    // Each letter is the two UTF-8 bytes of an umlaut, so the name has 2 + 120 = 122 bytes, more
    // than the entry holds.
    for (int i = 0; i < 60; ++i)
        name += "\xC3\xA4";
    AddDisc(name + ".cue", {2});
    CDLIST list{};
    list.max = kCdListCapacity;
    GetCDList(&list);
    // The entry is used by index below, so the list must reach it.
    ASSERT_GT(list.num, physical_);
    // 57 whole letters give 2 + 114 = 116 bytes. The 117th would be the first half of a letter, so
    // it stays unused.
    EXPECT_EQ(std::string(list.cd[physical_].id), name.substr(0, 2 + 2 * 57));

    const HCDROM cd = Open(physical_);
    char id[32];
    ASSERT_EQ(GetCDId(cd, id, sizeof id), kCdReadOk);
    EXPECT_STREQ(id, "Virtual CD");
    // Room for three characters and the terminator. A name that does not fit is cut, still
    // terminated, and the call succeeds.
    char tiny[4];
    ASSERT_EQ(GetCDId(cd, tiny, sizeof tiny), kCdReadOk);
    EXPECT_STREQ(tiny, "Vir");
}

// A data file that fails under libcdio (here a folder in its place: fread says EISDIR, which
// libcdio logs as an error and its own handler answers by ending the process) is a failed read
// of those frames, and the caller goes on.
TEST_F(CdRead, AReadErrorInsideLibcdioIsAFailedRead) {
    const auto image = AddDisc("d.cue", {6});
    // Opened while the image is whole and left unused until the end, to show that the failures in
    // between do not harm another handle.
    const HCDROM cd = Open(physical_);
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        // The request is filled in by hand instead of through Open because it also sets numJitter.
        GETCDHAND request{};
        request.size = sizeof request;
        request.ver = 1;
        CDLIST list{};
        list.max = kCdListCapacity;
        GetCDList(&list);
        request.ha = list.cd[physical_].ha;
        request.tgt = list.cd[physical_].tgt;
        request.jitterCorr = secure ? 1 : 0;
        request.numJitter = 2;
        // Opened before the data file is taken away, so the drive is found and the failure comes
        // from the read.
        const HCDROM fresh = GetCDHandle(&request);
        ASSERT_NE(fresh, 0u);
        handles_.push_back(fresh);
        // The real file has to move first to free its name for the folder.
        std::filesystem::rename(image.bin, image.bin.string() + ".away");
        std::filesystem::create_directory(image.bin);
        ReadBuffer buffer(3);
        buffer.header->startFrame = 0;
        buffer.header->numFrames = 3;
        const uint32_t status = ReadCDAudioLBA(fresh, buffer.header);
        // Not a whole, confirmed read: failed, or delivered as guesses only.
        const uint32_t delivered = buffer.header->len / kCdFrameBytes;
        // The status carries two things: the result, and how many delivered frames could not be
        // confirmed. Either the read fails, or every frame it delivers is marked as unconfirmed.
        EXPECT_TRUE(TrackBufResult(status) == kCdReadError ||
                    TrackBufUnconfirmed(status) == delivered)
            << status;
        // The confirmed frames must be fewer than the three asked for. The subtraction is
        // unsigned, so a count of unconfirmed frames above those delivered wraps to a huge number
        // and fails here too.
        EXPECT_LT(delivered - TrackBufUnconfirmed(status), 3u);
        // The folder goes before the file returns to its name. The next round opens the image
        // again, and the read after the loop needs it too.
        std::filesystem::remove(image.bin);
        std::filesystem::rename(image.bin.string() + ".away", image.bin);
    }
    // The first handle, opened before, reads the image again.
    ReadBuffer buffer(2);
    buffer.header->numFrames = 2;
    EXPECT_EQ(ReadCDAudioLBA(cd, buffer.header), kCdReadOk);
}

// A sheet whose FILE line names another file than <sheet>.bin is read from the file it names,
// even with an unrelated <sheet>.bin beside it.
TEST_F(CdRead, TheDataFileTheSheetNamesIsTheOneRead) {
    const auto image = AddDisc("named.cue", {5, 4});
    // Taken before the data file is renamed, while the image's own path still leads to it.
    const auto expected = tools::ReadImageFrames(image, 0, 9);
    const std::filesystem::path data = image.bin.parent_path() / "named audio.raw";
    std::filesystem::rename(image.bin, data);
    // The decoy is as long as the real data, so choosing the wrong file would give nine frames of
    // 0x55 and fail the comparison, rather than merely fail to read.
    std::ofstream(image.bin, std::ios::binary) << std::string(9 * kCdFrameBytes, '\x55');
    {
        std::ifstream in(image.cue);
        // The sheet is read completely into memory before the same file is emptied for writing.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find("named.bin");
        ASSERT_NE(at, std::string::npos);
        // 9 is the length of "named.bin". The new name contains a space, so the name in the FILE
        // line has to be read as a whole.
        text.replace(at, 9, "named audio.raw");
        std::ofstream(image.cue, std::ios::trunc) << text;
    }
    // Opened only now, after the sheet has been rewritten and closed.
    const HCDROM cd = Open(physical_);
    ReadBuffer buffer(9);
    buffer.header->numFrames = 9;
    ASSERT_EQ(ReadCDAudioLBA(cd, buffer.header), kCdReadOk);
    const uint8_t* got = TrackBufData(buffer.header);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got));
}

// Frames [start, start + frames) as the library delivers them; `status` gets its result.
std::vector<uint8_t> ReadFrames(HCDROM cd, int start, int frames, uint32_t& status) {
    // The buffer holds exactly what is asked for. The bytes are copied out up to the length
    // reported, so a short read gives a shorter vector, which a comparison with the expected
    // frames catches.
    ReadBuffer buffer(frames);
    buffer.header->startFrame = static_cast<uint32_t>(start);
    buffer.header->numFrames = static_cast<uint32_t>(frames);
    status = ReadCDAudioLBA(cd, buffer.header);
    const uint8_t* data = TrackBufData(buffer.header);
    return {data, data + buffer.header->len};
}

std::vector<int> TocStarts(HCDROM cd) {
    TOC toc{};
    EXPECT_EQ(ReadTOC(cd, &toc), kCdReadOk);
    std::vector<int> starts;
    // Goes one past the last track to take in the lead-out: tracks 1 to 3 give four values. The
    // handle must still be in the frame address form, which is what a newly opened one uses.
    for (int i = 0; i <= toc.lastTrack - toc.firstTrack + 1; ++i)
        starts.push_back(EntryLba(toc.tracks[i]));
    return starts;
}

std::vector<int> Sessions(HCDROM cd) {
    CDSESSIONS sessions;
    // The pattern makes a count left unwritten read as 0x5A, or 90 sessions, instead of passing as
    // none.
    std::memset(&sessions, 0x5A, sizeof sessions);
    EXPECT_EQ(ReadCDSessions(cd, &sessions), kCdReadOk);
    // The first track of each session after the first, so a disc with one session gives an empty
    // vector. The limit of 99 keeps a wrong count from running past the entries.
    return {sessions.firstTracks, sessions.firstTracks + std::min<int>(sessions.count, 99)};
}

// An enhanced CD's image: two audio tracks in session 1 and the data track in session 2, back
// to back in the image (frames 0-39, 40-69, 70-89), 11,400 frames apart on the disc.
class EnhancedImage : public CdRead {
protected:
    void SetUp() override {
        // Has to come before the disc is added, or physical_ would count the disc itself and
        // Open(physical_) would ask for a drive past the end.
        CdRead::SetUp();
        tools::DiscOptions options;
        options.dataTrackFrames = 20;
        options.dataSession = true;
        image_ =
            tools::AddVirtualDisc(home_.path().toStdString() + "/extra.cue", {40, 30}, options);
        // The image's own bytes, read from its file, not through the disc maker's mapping.
        fileBytes_ = tools::ReadImageFrames(image_, 0, 70);
        // The disc maker is asked by disc address, so the data track is fetched from beyond the
        // gap. Appended here, its first frame becomes frame 70 of fileBytes_, as in the file.
        const auto data = tools::ReadImageFrames(image_, kDataStart, 20);
        fileBytes_.insert(fileBytes_.end(), data.begin(), data.end());
    }
    // Counts in frames of the file, not of the disc: the data track is 70 to 89 here, wherever the
    // disc places it. The range must lie within the 90 frames held.
    std::vector<uint8_t> FileFrames(int fileFrame, int frames) const {
        const auto from = fileBytes_.begin() + std::ptrdiff_t{fileFrame} * kCdFrameBytes;
        return {from, from + std::ptrdiff_t{frames} * kCdFrameBytes};
    }
    // The end of the audio plus the gap between the sessions: 70 + 11,400 = 11,470.
    static constexpr int kDataStart = 70 + kCdSessionGapFrames;
    tools::DiscImage image_;
    std::vector<uint8_t> fileBytes_;
};

TEST_F(EnhancedImage, TheSheetsSecondSessionLiesAfterTheGapAndReadsTheImagesBytes) {
    // 40 + 30 + 20 frames: the gap takes up no room in the file and has to be supplied by the
    // library.
    ASSERT_EQ(std::filesystem::file_size(image_.bin), 90u * kCdFrameBytes);
    ASSERT_EQ(image_.tracks.back().startLba, kDataStart);
    // Each round opens its own handle, so the settings changed near the end of one round do not
    // reach the next.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        const HCDROM cd = Open(physical_, secure);
        EXPECT_EQ(Sessions(cd), std::vector<int>{3});
        // The gap shows only in the start of track 3. The last value is the lead-out, 20 frames
        // after the data begins.
        EXPECT_EQ(TocStarts(cd), (std::vector<int>{0, 40, kDataStart, kDataStart + 20}));
        uint32_t status = 0;
        // The last audio track whole, the data track at its place on the disc.
        EXPECT_EQ(ReadFrames(cd, 40, 30, status), FileFrames(40, 30));
        EXPECT_EQ(status, kCdReadOk);
        EXPECT_EQ(ReadFrames(cd, kDataStart, 20, status), FileFrames(70, 20));
        EXPECT_EQ(status, kCdReadOk);
        // Past the end of the audio the gap reads as silence, up to the data track.
        std::vector<uint8_t> across = FileFrames(68, 2);
        // Frames 68 and 69 are audio; 70 to 72 lie in the gap, and the resize adds them as zeros.
        across.resize(std::size_t{5} * kCdFrameBytes, 0);
        EXPECT_EQ(ReadFrames(cd, 68, 5, status), across);
        EXPECT_EQ(status, kCdReadOk);
        std::vector<uint8_t> intoData(std::size_t{2} * kCdFrameBytes, 0);
        const auto data = FileFrames(70, 1);
        intoData.insert(intoData.end(), data.begin(), data.end());
        // The other edge of the gap: two silent frames, then the first data frame, in a single
        // read.
        EXPECT_EQ(ReadFrames(cd, kDataStart - 2, 3, status), intoData);
        EXPECT_EQ(ReadFrames(cd, kDataStart + 20, 1, status).size(), 0u);
        EXPECT_EQ(status, kCdReadError);

        // A read offset correction takes its samples past the audio from the gap: silence.
        ASSERT_EQ(ModifyCDParms(cd, kCdParmReadOffset, 294), kCdReadOk);
        std::vector<uint8_t> corrected = FileFrames(69, 1);
        corrected.erase(corrected.begin(), corrected.begin() + kCdFrameBytes / 2);
        corrected.resize(kCdFrameBytes, 0);
        EXPECT_EQ(ReadFrames(cd, 69, 1, status), corrected);
        EXPECT_EQ(status, kCdReadOk);
        ASSERT_EQ(ModifyCDParms(cd, kCdParmReadOffset, 0), kCdReadOk);

        // The same places in the minute/second/frame form.
        TOC msf{};
        ASSERT_EQ(ModifyCDParms(cd, kCdParmAddressForm, 1), kCdReadOk);
        ASSERT_EQ(ReadTOC(cd, &msf), kCdReadOk);
        // 11,470 + 150 = 11,620 frames, which is 2 minutes, 34 seconds and 70 frames.
        const int address = kDataStart + 150;
        const uint8_t expected[4] = {0, static_cast<uint8_t>(address / 4500),
                                     static_cast<uint8_t>(address / 75 % 60),
                                     static_cast<uint8_t>(address % 75)};
        EXPECT_EQ(0, std::memcmp(msf.tracks[2].addr, expected, 4));
    }
}

// One edit to the sheet, and whether the two sessions should survive it.
struct SheetCase {
    const char* what;
    std::string from; // the text replaced in the disc maker's sheet
    std::string to;
    bool twoSessions;
};

// A sheet's session lines are used whole or not at all: with any of them malformed or out of
// order the image is one session laid out as its file is, and reads as it did before.
TEST_F(EnhancedImage, MalformedSessionLinesLeaveTheImageOneSession) {
    std::string sheet;
    {
        std::ifstream in(image_.cue);
        sheet.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string second = "  REM SESSION 02\n";
    // Both session lines must be there as spelled here: a text that is not found would make the
    // replace in the loop throw instead of testing anything.
    ASSERT_NE(sheet.find(second), std::string::npos) << sheet;
    ASSERT_NE(sheet.find("  REM SESSION 01\n"), std::string::npos) << sheet;
    // The first three cases keep both sessions: spacing, a single digit and a CR do not matter,
    // and tracks before the first session line belong to session 1. The last case moves track 3
    // ahead of the second session line, which leaves that session empty.
    const SheetCase cases[] = {
        {"as written", second, second, true},
        {"one digit, tabs and a CR", second, "\tREM\tSESSION  2 \r\n", true},
        {"no first session line", "  REM SESSION 01\n", "", true},
        {"no number", second, "  REM SESSION\n", false},
        {"not a number", second, "  REM SESSION two\n", false},
        {"a word after the number", second, "  REM SESSION 02 audio\n", false},
        {"a sign", second, "  REM SESSION +2\n", false},
        {"zero", second, "  REM SESSION 0\n", false},
        {"above 99", second, "  REM SESSION 100\n", false},
        {"a thousand digits", second, "  REM SESSION " + std::string(1000, '2') + "\n", false},
        {"a session skipped", second, "  REM SESSION 03\n", false},
        {"the first again", second, "  REM SESSION 01\n", false},
        {"a second session before any track", "  REM SESSION 01\n", second, false},
        {"a session without a track", "  REM SESSION 02\n  TRACK 03 MODE1/2352\n",
         "  TRACK 03 MODE1/2352\n  REM SESSION 02\n", false},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the untouched sheet each time, so the edits do not add up.
        std::string text = sheet;
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::ofstream(image_.cue, std::ios::trunc) << text;
        // The tray goes out and in, as a user changing discs does: the sheet is read anew.
        ASSERT_TRUE(drives::VirtualEject(image_.cue.string()));
        ASSERT_TRUE(drives::VirtualLoad(image_.cue.string()));
        const HCDROM cd = Open(physical_);
        // Without usable session lines there is no gap, and the data track starts at 70 on the
        // disc just as it does in the file.
        const int dataStart = c.twoSessions ? kDataStart : 70;
        EXPECT_EQ(Sessions(cd), c.twoSessions ? std::vector<int>{3} : std::vector<int>{});
        EXPECT_EQ(TocStarts(cd), (std::vector<int>{0, 40, dataStart, dataStart + 20}));
        uint32_t status = 0;
        EXPECT_EQ(ReadFrames(cd, 40, 30, status), FileFrames(40, 30));
        // The expected bytes are the same in both layouts; only the address at which they are
        // found differs.
        EXPECT_EQ(ReadFrames(cd, dataStart, 20, status), FileFrames(70, 20));
        EXPECT_EQ(status, kCdReadOk);
    }
}

TEST_F(CdRead, ASingleSessionDiscReportsNoLaterSession) {
    // The data track here is in the same session as the audio, so it follows directly at 40 + 30 =
    // 70 and the lead-out is at 90.
    AddDisc("one.cue", {40, 30}, 20);
    const HCDROM cd = Open(physical_);
    EXPECT_EQ(Sessions(cd), std::vector<int>{});
    EXPECT_EQ(TocStarts(cd), (std::vector<int>{0, 40, 70, 90}));
    EXPECT_EQ(ReadCDSessions(cd, nullptr), kCdReadError);
    EXPECT_EQ(ReadCDSessions(0, nullptr), kCdReadError);
    CDSESSIONS untouched{};
    // A value the library would not leave by chance: if it is still 7 after the failed call, the
    // structure was not touched.
    untouched.count = 7;
    EXPECT_EQ(ReadCDSessions(12345, &untouched), kCdReadError);
    EXPECT_EQ(untouched.count, 7);
}

// A drive's full TOC (READ TOC format 2): 11-byte descriptors of session, ADR/control, TNO,
// POINT and addresses; points 1-99 start tracks, A0-A2 and B0/C0 describe the session.
std::vector<uint8_t> FullToc(const std::vector<std::array<int, 3>>& entries, int extraLength = 0) {
    std::vector<uint8_t> reply(4);
    for (const auto& [session, adr, point] : entries) {
        // The ADR goes into the high four bits and the control flags into the low four. The
        // addresses are the same in every descriptor, since only sessions and points matter to
        // these tests.
        const uint8_t descriptor[11] = {static_cast<uint8_t>(session),
                                        static_cast<uint8_t>(adr << 4 | 0x4),
                                        0,
                                        static_cast<uint8_t>(point),
                                        0,
                                        0,
                                        0,
                                        0,
                                        1,
                                        2,
                                        3};
        reply.insert(reply.end(), descriptor, descriptor + 11);
    }
    // The length leaves out its own two bytes: seven descriptors make 4 + 77 = 81 bytes and a
    // length of 79. It is stored high byte first.
    const std::size_t length = reply.size() - 2 + static_cast<std::size_t>(extraLength);
    reply[0] = static_cast<uint8_t>(length >> 8);
    reply[1] = static_cast<uint8_t>(length);
    reply[2] = 1;
    // The header's last session is taken from the final triple, so the entries have to end with
    // the highest session.
    reply[3] = entries.empty() ? 1 : static_cast<uint8_t>(entries.back()[0]);
    return reply;
}

TEST(FullTocSessions, FirstTrackOfEachLaterSession) {
    using Entries = std::vector<std::array<int, 3>>;
    // Besides tracks 1 and 2 this holds the A0 to A2 points and two entries with ADR 5, none of
    // which may be taken for a track.
    const Entries session1 = {{1, 1, 0xA0}, {1, 1, 0xA1}, {1, 1, 0xA2}, {1, 1, 1},
                              {1, 1, 2},    {1, 5, 0xB0}, {1, 5, 0xC0}};
    Entries extra = session1;
    for (const auto& e : Entries{{2, 1, 0xA0}, {2, 1, 0xA1}, {2, 1, 0xA2}, {2, 1, 3}})
        extra.push_back(e);
    Entries three = extra;
    // Track 5 comes before track 4 on purpose: the session's first track is the lowest point, 4,
    // not the first one met.
    three.push_back({3, 1, 5});
    three.push_back({3, 1, 4});
    Entries skipped = session1;
    // Session 3 follows session 1 directly, and the missing session 2 makes the whole reply
    // unusable.
    skipped.push_back({3, 1, 3});
    Entries backwards = session1;
    // Track 2 already belongs to session 1, so a second session cannot start there.
    backwards.push_back({2, 1, 2});
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        // An empty vector means a disc with one session; nullopt means that the reply gives no
        // usable answer. The comparison below tells the two apart.
        std::optional<std::vector<int>> firstTracks;
    } cases[] = {
        {"one session", FullToc(session1), std::vector<int>{}},
        {"an enhanced CD", FullToc(extra), std::vector<int>{3}},
        {"three sessions, points out of order", FullToc(three), std::vector<int>{3, 4}},
        {"a length past the reply", FullToc(extra, 500), std::vector<int>{3}},
        {"session points only", FullToc({{1, 1, 0xA0}, {1, 1, 0xA2}}), std::nullopt},
        {"a session missing", FullToc(skipped), std::nullopt},
        {"a session starting before the last", FullToc(backwards), std::nullopt},
        {"no descriptors", FullToc({}), std::nullopt},
        {"shorter than its header", std::vector<uint8_t>{0, 30, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The true size of the reply is passed along with it, and it has to limit the parsing: in
        // the case with 500 added, the header claims 623 bytes where 125 exist.
        EXPECT_EQ(cdread::FullTocSessions(c.reply.data(), c.reply.size()), c.firstTracks);
    }
}

} // namespace
} // namespace korvala
