/*
 * Checks the writing of the 44-byte WAV header and the reading of WAV files, both well-formed and
 * refused. Small helpers build files in memory from the inside out: little-endian numbers, then
 * the format and data chunks, then the RIFF wrapper around them. Most reading tests feed such
 * strings through a string stream, while the round trip and the special-file test go through real
 * paths. A refusal must give no format and an error text containing the expected fragment.
 */
#include "cd/cd_rip.h"
#include "cd/wav_file.h"
#include "temp_home.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

using namespace std::string_literals;

// Low byte first, and bits above the sixteenth are dropped: 0xFFFE becomes FE FF.
std::string Le16(unsigned v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
std::string Le32(uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// Derives the two dependent fields, so the cases stay consistent: 2 channels of 16 bits give a
// block of 4 bytes, and 44100 × 4 = 176400 bytes a second. The chunk takes 24 bytes with its
// header.
std::string FormatChunk(unsigned tag, unsigned channels, uint32_t rate, unsigned bits) {
    const unsigned align = channels * bits / 8;
    return "fmt " + Le32(16) + Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) +
           Le16(align) + Le16(bits);
}

// The RIFF size leaves out its own 8-byte header but counts the four letters of "WAVE", hence the
// 4.
std::string Riff(const std::string& chunks) {
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The declared size and the bytes present are separate, so that a file cut short can be made.
std::string DataChunk(uint32_t declared, std::size_t present) {
    return "data" + Le32(declared) + std::string(present, '\x11');
}

TEST(WriteWavHeader, MatchesTheReferenceBytesAndTheFileLength) {
    test::TempHome home;
    const std::string path = home.path().toStdString() + "/t.wav";
    {
        // The scope closes the stream, so the whole header is on disk before it is read back.
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(TCDRip::WriteWavHeader(out, 18000 * 2352));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // 18000 × 2352 = 42336000 is 0x0285FF00, the data size in the last four bytes. The RIFF size
    // near the start is 36 more, 0x0285FF24: the header's 44 bytes less the first 8.
    const std::vector<unsigned char> expected = {
        0x52, 0x49, 0x46, 0x46, 0x24, 0xFF, 0x85, 0x02, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
        0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
        0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0xFF, 0x85, 0x02};
    EXPECT_EQ(bytes, expected);
}

TEST(WriteWavHeader, ClosedStreamWritesNothing) {
    // Never opened, so the write has to fail and be reported as false.
    std::ofstream closed;
    EXPECT_FALSE(TCDRip::WriteWavHeader(closed, 2352));
}

TEST(ReadWavHeader, WrittenFileReadsBackAsCdAudio) {
    test::TempHome home;
    const std::string path = home.path().toStdString() + "/t.wav";
    const int frames = 7;
    {
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(WriteWavHeader(out, frames * 2352));
        out << std::string(frames * 2352, '\0');
    }
    EXPECT_EQ(std::filesystem::file_size(path), frames * 2352u + 44);
    std::string error;
    const auto format = ReadWavFile(path, error);
    ASSERT_TRUE(format) << error;
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->sampleRate, 44100u);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->blockAlign, 4);
    EXPECT_EQ(format->dataOffset, 44u);
    EXPECT_EQ(format->dataLength, frames * 2352u);
}

struct GoodCase {
    const char* name;
    std::string file;
    int channels;
    // Counted from the start of the file to the first byte of audio.
    uint64_t offset;
    // The bytes really there, which can be fewer than the data chunk declares.
    uint64_t length;
};

TEST(ReadWavHeader, FindsTheChunksWhereverTheyAre) {
    // The s suffix keeps the zero bytes, at which a plain literal would end. The text's declared
    // 13 bytes are padded to 14, so the list body is 4 + 4 + 4 + 14 = 26 and the whole chunk 34.
    const std::string list = "LIST" + Le32(26) + "INFOISFT" + Le32(13) + "Some writer\0\0\0"s;
    const std::string odd = "junk" + Le32(3) + "abc" + "\0"s; // padded to an even size
    // The extensible form has tag 0xFFFE and a body of 40 bytes; the real format follows later in
    // it, here 1 for PCM. The chunk takes 48 bytes.
    const std::string extensible = "fmt " + Le32(40) + Le16(0xFFFE) + Le16(2) + Le32(48000) +
                                   Le32(192000) + Le16(4) + Le16(16) + Le16(22) + Le16(16) +
                                   Le32(3) + Le16(1) +
                                   "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
    // Expected offsets add the 12 bytes of the RIFF header, the chunks before the data, and the 8
    // bytes of the data chunk's header. The short file declares 1000 bytes and holds 40, so 40 is
    // the length.
    const GoodCase cases[] = {
        {"list before data", Riff(FormatChunk(1, 2, 44100, 16) + list + DataChunk(8, 8)), 2,
         12 + 24 + 34 + 8, 8},
        {"mono", Riff(FormatChunk(1, 1, 44100, 16) + DataChunk(882000, 882000)), 1, 44, 882000},
        {"odd chunk first", Riff(odd + FormatChunk(1, 2, 22050, 16) + DataChunk(4, 4)), 2,
         12 + 12 + 24 + 8, 4},
        {"data cut short", Riff(FormatChunk(1, 2, 44100, 16) + DataChunk(1000, 40)), 2, 44, 40},
        {"extensible pcm", Riff(extensible + DataChunk(4, 4)), 2, 12 + 48 + 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        std::string error;
        const auto format = ReadWavHeader(in, error);
        ASSERT_TRUE(format) << error;
        EXPECT_EQ(format->channels, c.channels);
        EXPECT_EQ(format->dataOffset, c.offset);
        EXPECT_EQ(format->dataLength, c.length);
    }
}

struct BadCase {
    const char* name;
    std::string file;
    // A fragment of the message, so its other words may change without breaking the test.
    const char* reason;
};

TEST(ReadWavHeader, SaysWhyAFileIsNotSixteenBitPcm) {
    // The RIFX case is padded with 40 bytes so that it fails on its signature and not on its
    // length. The short format chunk has 8 bytes of the 16 needed.
    const BadCase cases[] = {
        {"too short", "RIFF", "too short"},
        {"not riff", "RIFX" + Le32(4) + "WAVE" + std::string(40, '\0'), "not a RIFF WAVE"},
        {"eight bits", Riff(FormatChunk(1, 1, 8000, 8) + DataChunk(8, 8)), "8 bits"},
        {"float", Riff(FormatChunk(3, 2, 44100, 32) + DataChunk(8, 8)), "not PCM"},
        {"no data", Riff(FormatChunk(1, 2, 44100, 16)), "no audio data"},
        {"no format", Riff(DataChunk(8, 8)), "before its format"},
        {"zero rate", Riff(FormatChunk(1, 2, 0, 16) + DataChunk(8, 8)), "sample rate of 0"},
        {"short fmt", Riff("fmt " + Le32(8) + std::string(8, '\1') + DataChunk(8, 8)), "too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        std::string error;
        EXPECT_FALSE(ReadWavHeader(in, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Only a regular file is opened as a WAV: a FIFO is refused at once instead of waited on, and a
// folder named like a WAV is said to be a folder, not "too short".
TEST(WavFile, OnlyRegularFilesAreOpened) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        testing::TempDir() + "/wav-special-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir / "folder.wav");
    ::mkfifo((dir / "pipe.wav").c_str(), 0600);
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"folder.wav", "it is a folder, not a file"},
        {"pipe.wav", "named pipe"},
        {"missing.wav", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::ifstream in;
        // Both ways in are tried, the bare stream and the whole-file reader. Nobody writes to the
        // pipe, so opening it the ordinary way would block the test.
        EXPECT_FALSE(OpenWavStream(dir / c.name, in, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(ReadWavFile(dir / c.name, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace korvala
