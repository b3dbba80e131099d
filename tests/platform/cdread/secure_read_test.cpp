// Reading a misbehaving virtual drive through the library's entry points, plainly and
// securely: flipped bits, frames that never read, a first read that comes back shifted, and a
// drive's fixed read offset with the correction that undoes it.
#include "cdread/cdread_abi.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "temp_home.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
uint32_t GetCDList(CDLIST* list);
uint32_t ReadCDAudioLBA(HCDROM cd, TRACKBUF* buf);
HCDROM GetCDHandle(GETCDHAND* request);
uint32_t CloseCDHandle(HCDROM cd);
uint32_t ModifyCDParms(HCDROM cd, int which, uint32_t value);
uint32_t GetCDDriveModel(HCDROM cd, char* buf, int maxLen);
}

namespace korvala {
namespace {

constexpr int kStep = 5; // frames per read, as the extraction asks

class MisbehavingDrive : public ::testing::Test {
protected:
    void TearDown() override {
        for (HCDROM h : handles_)
            CloseCDHandle(h);
    }

    // A generated disc listed as the only virtual drive, with `options` after its path.
    void MakeDrive(const std::vector<int>& frames, const std::string& options) {
        image_ = tools::WriteDiscImage(home_.path().toStdString() + "/faulty.cue", frames);
        std::ofstream(drives::VirtualDrivesFile()) << image_.cue.string() << " " << options << "\n";
    }

    HCDROM Open(bool secure, uint8_t rereads = 0) {
        CDLIST list{};
        list.max = kCdListCapacity;
        GetCDList(&list);
        EXPECT_GT(list.num, 0);
        GETCDHAND request{};
        request.size = sizeof request;
        request.ver = 1;
        request.ha = list.cd[list.num - 1].ha;
        request.tgt = list.cd[list.num - 1].tgt;
        request.jitterCorr = secure ? 1 : 0;
        request.numJitter = rereads;
        const HCDROM handle = GetCDHandle(&request);
        EXPECT_NE(handle, 0u);
        handles_.push_back(handle);
        return handle;
    }

    struct Read {
        uint32_t status;
        std::vector<uint8_t> data;
    };

    Read ReadFrames(HCDROM cd, int lba, int frames) {
        std::vector<uint8_t> bytes(kTrackBufHeaderBytes + std::size_t(frames) * kCdFrameBytes);
        auto* header = new (bytes.data()) TRACKBUF{};
        header->maxLen = static_cast<uint32_t>(frames) * kCdFrameBytes;
        header->startFrame = static_cast<uint32_t>(lba);
        header->numFrames = static_cast<uint32_t>(frames);
        const uint32_t status = ReadCDAudioLBA(cd, header);
        EXPECT_EQ(status, header->status);
        const uint8_t* data = TrackBufData(header);
        return {status, std::vector<uint8_t>(data, data + header->len)};
    }

    std::vector<uint8_t> Image(int lba, int frames) const {
        return tools::ReadImageFrames(image_, lba, frames);
    }

    test::TempHome home_;
    tools::DiscImage image_;
    std::vector<HCDROM> handles_;
};

TEST_F(MisbehavingDrive, SecureReadingCorrectsFlippedBits) {
    MakeDrive({60, 41}, "flip=30");
    const HCDROM plain = Open(false);
    int damaged = 0;
    for (int lba = 0; lba < image_.leadOut; lba += kStep) {
        const int n = std::min(kStep, image_.leadOut - lba);
        damaged += ReadFrames(plain, lba, n).data != Image(lba, n) ? 1 : 0;
    }
    EXPECT_GT(damaged, 0) << "the drive must really flip bits";

    const HCDROM secure = Open(true);
    for (int lba = 0; lba < image_.leadOut; lba += kStep) {
        SCOPED_TRACE(lba);
        const int n = std::min(kStep, image_.leadOut - lba);
        const Read read = ReadFrames(secure, lba, n);
        EXPECT_EQ(read.status, kCdReadOk);
        ASSERT_EQ(read.data, Image(lba, n));
    }
}

TEST_F(MisbehavingDrive, FrameThatNeverReadsIsCountedAndTheRestIsExact) {
    MakeDrive({40, 30}, "fail=23,51-52 flip=10");
    const HCDROM secure = Open(true);
    uint32_t unconfirmed = 0;
    for (int lba = 0; lba < image_.leadOut; lba += kStep) {
        SCOPED_TRACE(lba);
        const Read read = ReadFrames(secure, lba, kStep);
        const uint32_t bad = (lba <= 23 && 23 < lba + kStep ? 1 : 0) +
                             (lba == 50 ? 2 : 0); // 51 and 52 lie in the read from 50
        EXPECT_EQ(read.status, TrackBufStatus(kCdReadOk, bad));
        ASSERT_EQ(read.data.size(), std::size_t{kStep} * kCdFrameBytes);
        std::vector<uint8_t> expected = Image(lba, kStep);
        for (int f = lba; f < lba + kStep; ++f)
            if (f == 23 || f == 51 || f == 52) // the best guess of a frame never read: silence
                std::memset(expected.data() + std::size_t(f - lba) * kCdFrameBytes, 0,
                            kCdFrameBytes);
        EXPECT_EQ(read.data, expected);
        unconfirmed += TrackBufUnconfirmed(read.status);
    }
    EXPECT_EQ(unconfirmed, 3u);

    // Read plainly, the drive stops at the bad frame.
    const Read plain = ReadFrames(Open(false), 20, kStep);
    EXPECT_EQ(TrackBufResult(plain.status), kCdReadError);
    EXPECT_EQ(plain.data.size(), std::size_t{3} * kCdFrameBytes);
}

TEST_F(MisbehavingDrive, FirstReadComesBackShifted) {
    for (const int shift : {3, -5}) {
        SCOPED_TRACE(shift);
        MakeDrive({20}, "shift=" + std::to_string(shift));
        const HCDROM plain = Open(false);
        const Read first = ReadFrames(plain, 5, kStep);
        const auto around = Image(4, kStep + 2); // one frame either side
        EXPECT_EQ(0, std::memcmp(first.data.data(), around.data() + kCdFrameBytes + shift * 4,
                                 first.data.size()));
        EXPECT_EQ(ReadFrames(plain, 5, kStep).data, Image(5, kStep)) << "only the first read";
        // A new handle has read nothing yet; secure reading never shows the shift.
        EXPECT_EQ(ReadFrames(Open(true), 5, kStep).data, Image(5, kStep));
    }
}

TEST_F(MisbehavingDrive, NoTwoReadsAgreeWithinTheBound) {
    MakeDrive({12}, "flip=100");
    const Read read = ReadFrames(Open(true, 3), 0, kStep);
    EXPECT_EQ(read.status, TrackBufStatus(kCdReadOk, kStep));
    EXPECT_EQ(read.data.size(), std::size_t{kStep} * kCdFrameBytes);
}

TEST_F(MisbehavingDrive, SwappedDiscIsReadAnew) {
    // Both kinds of read keep a window of frames read ahead; none of it may outlive the disc.
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        MakeDrive({12}, "flip=0");
        const HCDROM cd = Open(secure);
        EXPECT_EQ(ReadFrames(cd, 0, kStep).data, Image(0, kStep));
        ASSERT_TRUE(drives::VirtualEject(image_.cue.string()));
        image_ = tools::WriteDiscImage(image_.cue, {3, 9}); // another disc in the tray
        ASSERT_TRUE(drives::VirtualLoad(image_.cue.string()));
        EXPECT_EQ(ReadFrames(cd, 0, kStep).data, Image(0, kStep));
    }
}

// The disc's bytes from sample `first` on, `bytes` long, with silence outside the disc.
std::vector<uint8_t> DiscSamples(const std::vector<uint8_t>& disc, long first, std::size_t bytes) {
    std::vector<uint8_t> out(bytes, 0);
    for (std::size_t i = 0; i < bytes; ++i) {
        const long at = first * 4 + static_cast<long>(i);
        if (at >= 0 && at < static_cast<long>(disc.size()))
            out[i] = disc[static_cast<std::size_t>(at)];
    }
    return out;
}

TEST_F(MisbehavingDrive, ReadOffsetShiftsEveryReadAndTheCorrectionUndoesIt) {
    for (const int offset : {6, -30, 667, -1164}) {
        MakeDrive({12, 9}, "offset=" + std::to_string(offset));
        const std::vector<uint8_t> disc = Image(0, image_.leadOut);
        for (const bool secure : {true, false}) {
            SCOPED_TRACE(std::to_string(offset) + (secure ? " secure" : " plain"));
            const HCDROM raw = Open(secure);
            const HCDROM corrected = Open(secure);
            ASSERT_EQ(ModifyCDParms(corrected, kCdParmReadOffset, static_cast<uint32_t>(offset)),
                      kCdReadOk);
            // Every read, the first and the disc's last included, and read twice: the shift
            // is the drive's, not a first read's.
            for (int lba = 0; lba < image_.leadOut; lba += kStep) {
                SCOPED_TRACE(lba);
                const int n = std::min(kStep, image_.leadOut - lba);
                const std::size_t bytes = std::size_t(n) * kCdFrameBytes;
                for (int pass = 0; pass < 2; ++pass) {
                    const Read shifted = ReadFrames(raw, lba, n);
                    EXPECT_EQ(shifted.status, kCdReadOk);
                    ASSERT_EQ(shifted.data, DiscSamples(disc, long{lba} * 588 - offset, bytes));
                    const Read exact = ReadFrames(corrected, lba, n);
                    EXPECT_EQ(exact.status, kCdReadOk);
                    // Inside the disc the image itself; at its edges silence where the
                    // corrected samples lie beyond what the drive can read.
                    std::vector<uint8_t> expected = DiscSamples(disc, long{lba} * 588, bytes);
                    const long lastRead = long{image_.leadOut} * 588 - offset; // first lost
                    for (std::size_t b = 0; b < bytes; ++b) {
                        const long sample = long{lba} * 588 + static_cast<long>(b / 4);
                        if (sample + offset < 0 || sample >= lastRead)
                            expected[b] = 0;
                    }
                    ASSERT_EQ(exact.data, expected);
                }
            }
        }
    }
}

TEST_F(MisbehavingDrive, ReadOffsetCorrectionIsBoundedAndTheModelNamesTheDrive) {
    MakeDrive({12}, "");
    const HCDROM cd = Open(true);
    for (const int bad : {kMaxReadOffsetCorrection + 1, -kMaxReadOffsetCorrection - 1})
        EXPECT_EQ(ModifyCDParms(cd, kCdParmReadOffset, static_cast<uint32_t>(bad)), kCdReadError);
    EXPECT_EQ(
        ModifyCDParms(cd, kCdParmReadOffset, static_cast<uint32_t>(-kMaxReadOffsetCorrection)),
        kCdReadOk);
    char model[64] = {};
    ASSERT_EQ(GetCDDriveModel(cd, model, sizeof model), kCdReadOk);
    EXPECT_STREQ(model, "Virtual CD faulty.cue");
    EXPECT_EQ(GetCDDriveModel(cd + 1000, model, sizeof model), kCdReadError);
}

} // namespace
} // namespace korvala
