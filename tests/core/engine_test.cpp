// The engine over virtual drives, and the reader and encoder libraries used from two threads at
// once, as parallel conversion and a second front end will use them.

#include "core/engine.h"
#include "core/musicbrainz_disc.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "mp3_check.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <cstdio>
#include <cstring>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace korvala {
namespace {

// Puts generated CUE discs in virtual drives and checks what the engine, separate readers and
// encoders make of them. Virtual drives are numbered after the physical ones, so the count of
// physical drives is the index of the first disc a test adds, and that count plus one is the
// second. Expected values come from the generated image, from libdiscid or from the same work done
// on one thread. The temporary home comes first, then the discs, then the engine or readers that
// use them.
int PhysicalDrives() {
    int n = 0;
    for (const auto& d : drives::ListDrives())
        n += d.kind == drives::DriveKind::Physical;
    return n;
}

TEST(Engine, ReadsTheCurrentDrivesTrackTable) {
    test::TempHome home;
    tools::DiscOptions options;
    options.trackFlags = {"", "PRE DCP"};
    const tools::DiscImage image =
        tools::AddVirtualDisc(home.path().toStdString() + "/a.cue", {300, 450}, options);
    test::RecordingDialogs dialogs;
    Engine engine(dialogs);
    ASSERT_TRUE(engine.LameEnc().IsLoaded());
    engine.CurrentDrive = PhysicalDrives();
    engine.ReadTrackTable();
    ASSERT_EQ(engine.TrackCount, 2);
    // The table counts from 0, so entry 1 is track 2, which starts where the 300 frames of track 1
    // end.
    EXPECT_EQ(engine.TrackTable[1].StartLBA, 300);
    EXPECT_EQ(engine.TrackTable[1].Frames, 450);
    const Disc& disc = engine.Disc();
    ASSERT_EQ(disc.Tracks().size(), 2u);
    EXPECT_FALSE(disc.Tracks()[0].preEmphasis());
    // The CUE sheet's FLAGS reach the disc value whole.
    EXPECT_TRUE(disc.Tracks()[1].preEmphasis());
    // Comparing the masked value with the mask itself tests the copy bit whatever other control
    // bits, such as pre-emphasis, are set beside it.
    EXPECT_EQ(disc.Tracks()[1].control & kTocCopyPermittedBit, kTocCopyPermittedBit);
    EXPECT_EQ(disc.LeadOutLba(), 750);
    // The reader's MSF form decodes to the same disc.
    TOC msf{};
    ASSERT_EQ(engine.CDRip().ReadToc(engine.CurrentDrive, msf, TocAddressForm::Msf),
              static_cast<int>(kCdReadOk));
    EXPECT_EQ(Disc::FromToc(msf, TocAddressForm::Msf), disc);

    // One disc was added, so the only virtual index is the physical count itself and the next one
    // is past the end. The failed read must also drop the earlier disc: a count of 0, a null table
    // and an empty disc value.
    engine.CurrentDrive = PhysicalDrives() + 1; // no such drive
    engine.ReadTrackTable();
    EXPECT_EQ(engine.TrackCount, 0);
    EXPECT_EQ(engine.TrackTable, nullptr);
    EXPECT_TRUE(engine.Disc().Empty());
}

// libdiscid's ids of tracks 1..last at `starts` (LBA) ending at `leadOut`: freedb, MusicBrainz.
std::pair<std::string, std::string> LibDiscIds(const std::vector<int>& starts, int leadOut) {
    std::unique_ptr<DiscId, void (*)(DiscId*)> id(discid_new(), discid_free);
    // libdiscid takes the lead-out in slot 0 and track n in slot n, all with the 150 frames before
    // LBA 0 counted. Starts {0, 1500} with a lead-out of 3700 become {3850, 150, 1650}.
    std::vector<int> offsets{leadOut + 150};
    for (const int start : starts)
        offsets.push_back(start + 150);
    if (!discid_put(id.get(), 1, static_cast<int>(starts.size()), offsets.data()))
        return {"put failed", ""};
    // Both strings belong to the DiscId, so they are copied into the returned pair before the
    // handle is freed.
    return {discid_get_freedb_id(id.get()), discid_get_id(id.get())};
}

// The sessions the reader tells reach the disc value: on an enhanced CD the last audio track
// ends 11,400 frames before the data track, and a single-session disc is as before.
TEST(Engine, TheReadersSessionsEndTheLastAudioTrackBeforeTheGap) {
    test::TempHome home;
    tools::DiscOptions options;
    options.dataTrackFrames = 600;
    for (const bool sessions : {true, false}) {
        SCOPED_TRACE(sessions ? "two sessions" : "one session");
        options.dataSession = sessions;
        const tools::DiscImage image = tools::AddVirtualDisc(
            home.path().toStdString() + (sessions ? "/extra.cue" : "/mixed.cue"), {1500, 2200},
            options);
        test::RecordingDialogs dialogs;
        Engine engine(dialogs);
        // The disc of the first pass stays in its drive, so the second pass finds its own disc one
        // index further on.
        engine.CurrentDrive = PhysicalDrives() + (sessions ? 0 : 1);
        engine.ReadTrackTable();
        const Disc& disc = engine.Disc();
        ASSERT_EQ(disc.Tracks().size(), 3u);
        const int dataStart = image.tracks[2].startLba;
        EXPECT_EQ(dataStart, 3700 + (sessions ? kSessionGapFrames : 0));
        EXPECT_EQ(disc.SessionCount(), sessions ? 2 : 1);
        // With two sessions the data track starts at 1500 + 2200 + 11400 = 15100, and 15100 -
        // 11400 - 1500 gives 2200 again. Counting up to the data track without taking off the gap
        // would give 13600.
        EXPECT_EQ(disc.Tracks()[1].frames, sessions ? dataStart - kSessionGapFrames - 1500 : 2200);
        EXPECT_EQ(engine.TrackTable[1].Frames, disc.Tracks()[1].frames);
        EXPECT_EQ(disc.LeadOutLba(), dataStart + 600);

        char cddb[9];
        std::snprintf(cddb, sizeof cddb, "%08x", static_cast<unsigned>(disc.CddbId()));
        // The freedb id, unlike the MusicBrainz one below, takes in the data track and the
        // lead-out behind it.
        EXPECT_EQ(cddb, LibDiscIds({0, 1500, dataStart}, dataStart + 600).first);
        // The MusicBrainz id counts the audio alone, up to the gap before the data track.
        if (sessions) {
            EXPECT_EQ(MusicBrainzDiscId(disc),
                      LibDiscIds({0, 1500}, dataStart - kSessionGapFrames).second);
        }
    }
}

// Reads a whole track through its own reader, five frames at a time.
std::vector<uint8_t> RipTrack(TCDRip& rip, int drive, int start, int frames) {
    std::vector<uint8_t> out;
    for (int at = 0; at < frames; at += 5) {
        const uint8_t* data = nullptr;
        const int n = rip.ReadAudio(drive, start + at, std::min(5, frames - at), data);
        // The count returned is in bytes, not frames. The bytes are copied at once because the
        // pointer is one the reader hands out, not a buffer of this function.
        out.insert(out.end(), data, data + n);
    }
    return out;
}

TEST(Engine, TwoDrivesReadOnTwoThreadsAtOnce) {
    test::TempHome home;
    const std::string h = home.path().toStdString();
    const tools::DiscImage a = tools::AddVirtualDisc(h + "/a.cue", {3000});
    const tools::DiscImage b = tools::AddVirtualDisc(h + "/b.cue", {2000, 1000});
    test::RecordingDialogs dialogs;
    TCDRip first(dialogs), second(dialogs);
    const int base = PhysicalDrives();
    std::vector<uint8_t> gotA, gotB;
    std::thread ta([&] { gotA = RipTrack(first, base, 0, 3000); });
    // Track 2 of the second disc starts at LBA 2000, so this thread also reads from a start other
    // than 0.
    std::thread tb([&] { gotB = RipTrack(second, base + 1, 2000, 1000); });
    ta.join();
    tb.join();
    EXPECT_TRUE(gotA == tools::ReadImageFrames(a, 0, 3000));
    EXPECT_TRUE(gotB == tools::ReadImageFrames(b, 2000, 1000));
}

std::vector<uint8_t> Encode(TLameEnc& enc, const std::vector<int16_t>& pcm) {
    uint32_t chunk = 0, size = 0;
    std::vector<uint8_t> mp3;
    if (!enc.InitStream(chunk, size))
        return mp3;
    std::vector<uint8_t> buffer(size);
    // The chunk is counted in 16-bit samples, since it steps through the PCM vector directly; the
    // last one is cut to what is left.
    for (std::size_t at = 0; at < pcm.size(); at += chunk) {
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(chunk, pcm.size() - at));
        uint32_t produced = 0;
        if (!enc.EncodeChunk(n, pcm.data() + at, buffer.data(), produced))
            return {};
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + produced);
    }
    uint32_t produced = 0;
    // Ending the stream hands out the data the encoder still holds, which has to be appended or
    // the MP3 would lack its end. It reuses the chunk buffer, whose earlier content has already
    // been copied.
    if (!enc.DeinitStream(buffer.data(), produced))
        return {};
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + produced);
    enc.CloseStream();
    return mp3;
}

TEST(Engine, TwoEncoderStreamsOnTwoThreadsGiveWhatEachGivesAlone) {
    const std::vector<int16_t> low = test::tone(440.0, 44100 * 4);
    const std::vector<int16_t> high = test::tone(1000.0, 44100 * 3);
    TLameEnc one, two;
    ASSERT_TRUE(one.IsLoaded() && two.IsLoaded());
    // The same two encoder objects run again on the threads below, so equal output also shows that
    // a closed stream leaves nothing behind that changes the next.
    const std::vector<uint8_t> aloneLow = Encode(one, low);
    const std::vector<uint8_t> aloneHigh = Encode(two, high);
    // Encode returns an empty vector on failure, and two failures would compare as equal.
    ASSERT_FALSE(aloneLow.empty());
    std::vector<uint8_t> gotLow, gotHigh;
    std::thread ta([&] { gotLow = Encode(one, low); });
    std::thread tb([&] { gotHigh = Encode(two, high); });
    ta.join();
    tb.join();
    EXPECT_TRUE(gotLow == aloneLow);
    EXPECT_TRUE(gotHigh == aloneHigh);
    EXPECT_TRUE(test::decodeMp3(gotHigh).ok);
}

} // namespace
} // namespace korvala
