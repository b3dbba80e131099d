// The encoder library through its C interface.

#include "lame_enc_abi.h"
#include "mp3_check.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

using korvala::test::decodeMp3;
using korvala::test::Mp3Frame;
using korvala::test::tone;
using korvala::test::tonePower;
using korvala::test::walkFrames;

namespace {

// The base record for the tests: valid as it stands, so a test that changes a field or two knows
// what caused the result. Fields not set here stay zero. nPreset can't be left that way, because 0
// is refused as a preset and BE_PRESET_NONE has to be written out.
BE_CONFIG cdRecord() {
    BE_CONFIG c{};
    c.dwConfig = BE_CONFIG_LAME;
    c.dwStructVersion = BE_CONFIG_VERSION;
    c.dwStructSize = sizeof(BE_CONFIG);
    c.dwMpegVersion = BE_MPEG1;
    c.dwSampleRate = 44100;
    c.dwBitrate = 128;
    c.nPreset = BE_PRESET_NONE;
    c.nVbrMethod = BE_VBR_METHOD_NONE;
    // Asks the library to reserve a frame at the start of each file. beWriteInfoTag depends on it:
    // with 0 here it returns BE_ERR_NO_RESERVED_FRAME.
    c.bWriteVBRHeader = 1;
    return c;
}

// One open stream, closed at the end of the test.
struct OpenStream {
    // A refused record does not stop the constructor. The outcome stays in `result`, and a test
    // checks it before using the handle or the sizes, which mean something only after BE_OK.
    explicit OpenStream(const BE_CONFIG& config) {
        result = beInitStream(&config, &samplesPerChunk, &bufferSize, &handle);
    }
    // Closes only what was opened. A test that closes the handle itself must set `result` to
    // something other than BE_OK afterwards, or the handle is closed a second time here.
    ~OpenStream() {
        if (result == BE_OK)
            beCloseStream(handle);
    }
    // Two copies would hold the same handle and both would close it.
    OpenStream(const OpenStream&) = delete;
    OpenStream& operator=(const OpenStream&) = delete;

    // Encodes pcm in chunks of `chunk` values (0: samples per chunk), then ends the file.
    std::vector<uint8_t> encodeFile(const std::vector<int16_t>& pcm, uint32_t chunk = 0) {
        // Sizes count single 16-bit values, not sample pairs, so an odd `chunk` cuts a stereo pair
        // in two and the library has to carry the half over to the next call.
        if (chunk == 0)
            chunk = samplesPerChunk;
        // One buffer of the size the library asked for serves the chunks and the final flush
        // alike. Each call writes from its start, so its bytes are appended to `out` before the
        // next call.
        std::vector<uint8_t> out, buf(bufferSize);
        for (std::size_t at = 0; at < pcm.size(); at += chunk) {
            // The last chunk holds what is left: 10000 values in chunks of 4096 go in as 4096,
            // 4096 and 1808. Empty pcm skips the loop, and only the ending call below runs.
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(chunk, pcm.size() - at));
            uint32_t produced = 0;
            EXPECT_EQ(beEncodeChunk(handle, n, pcm.data() + at, buf.data(), &produced), BE_OK);
            EXPECT_LE(produced, bufferSize);
            out.insert(out.end(), buf.begin(), buf.begin() + produced);
        }
        uint32_t produced = 0;
        // Ends the file and collects the bytes the encoder still held back. The handle stays open,
        // so the same stream can encode another file or have its Info frame written.
        EXPECT_EQ(beDeinitStream(handle, buf.data(), &produced), BE_OK);
        out.insert(out.end(), buf.begin(), buf.begin() + produced);
        return out;
    }

    BE_ERR result = BE_ERR_BAD_RECORD;
    uint32_t samplesPerChunk = 0, bufferSize = 0;
    HBE_STREAM handle = 0;
};

// One change applied to a cdRecord() copy, and the result beInitStream must give for it.
struct RecordCase {
    const char* name;
    std::function<void(BE_CONFIG&)> change;
    BE_ERR expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordValidation : public testing::TestWithParam<RecordCase> {};

// The handle is checked only on success. After a refusal the error code is all that is tested, and
// OpenStream then closes nothing.
TEST_P(RecordValidation, InitStreamAcceptsOrRefusesTheRecord) {
    BE_CONFIG c = cdRecord();
    GetParam().change(c);
    OpenStream s(c);
    EXPECT_EQ(s.result, GetParam().expected);
    if (s.result == BE_OK) {
        EXPECT_NE(s.handle, 0u);
    }
}

// Two kinds of refusal are kept apart: a record whose form, version or size is not recognised
// gives BE_ERR_BAD_RECORD, while a readable record with an impossible setting gives
// BE_ERR_BAD_PARAMETERS. The names become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordValidation,
    testing::Values(
        RecordCase{"CdDefaults", [](BE_CONFIG&) {}, BE_OK},
        RecordCase{"ZeroFieldsTakeDefaults",
                   [](BE_CONFIG& c) {
                       // Zero in these two fields means "choose for me", unlike zero in nPreset,
                       // which the next case shows to be refused.
                       c.dwSampleRate = 0;
                       c.dwBitrate = 0;
                   },
                   BE_OK},
        RecordCase{"PresetZeroIsNotNone", [](BE_CONFIG& c) { c.nPreset = 0; },
                   BE_ERR_BAD_PARAMETERS},
        RecordCase{"NotTheLameForm", [](BE_CONFIG& c) { c.dwConfig = 0; }, BE_ERR_BAD_RECORD},
        RecordCase{"UnknownVersion", [](BE_CONFIG& c) { c.dwStructVersion = 2; },
                   BE_ERR_BAD_RECORD},
        RecordCase{"ShortRecord", [](BE_CONFIG& c) { c.dwStructSize = sizeof(BE_CONFIG) - 4; },
                   BE_ERR_BAD_RECORD},
        RecordCase{"UnknownMode", [](BE_CONFIG& c) { c.nMode = 4; }, BE_ERR_BAD_PARAMETERS},
        RecordCase{"NegativeMode", [](BE_CONFIG& c) { c.nMode = -1; }, BE_ERR_BAD_PARAMETERS},
        RecordCase{"RateOutsideMpeg1", [](BE_CONFIG& c) { c.dwSampleRate = 22050; },
                   BE_ERR_BAD_PARAMETERS},
        RecordCase{"Mpeg2Rate",
                   [](BE_CONFIG& c) {
                       // The same 22050 Hz that the case above sees refused is accepted once the
                       // MPEG version matches it: rate and version are judged together.
                       c.dwSampleRate = 22050;
                       c.dwMpegVersion = BE_MPEG2;
                       c.dwBitrate = 64;
                   },
                   BE_OK},
        RecordCase{"PresetOutsideTable", [](BE_CONFIG& c) { c.nPreset = 1500; },
                   BE_ERR_BAD_PARAMETERS},
        RecordCase{"UnknownVbrMethod",
                   [](BE_CONFIG& c) {
                       // VBR has to be on for the method to be looked at. The next case sets the
                       // same method 5 with VBR off and is accepted.
                       c.bEnableVBR = 1;
                       c.nVbrMethod = 5;
                   },
                   BE_ERR_BAD_PARAMETERS},
        RecordCase{"VbrMethodIgnoredWhileVbrOff", [](BE_CONFIG& c) { c.nVbrMethod = 5; }, BE_OK},
        RecordCase{"ThreeInputChannels", [](BE_CONFIG& c) { c.nInputChannels = 3; },
                   BE_ERR_BAD_PARAMETERS},
        RecordCase{"MonoInput", [](BE_CONFIG& c) { c.nInputChannels = 1; }, BE_OK},
        RecordCase{"ReservedEmphasis", [](BE_CONFIG& c) { c.dwEmphasis = 2; },
                   BE_ERR_BAD_PARAMETERS}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// A null record counts as a bad record, whereas a null output pointer counts as a bad argument.
TEST(LameEncLibrary, RefusesNullArguments) {
    const BE_CONFIG c = cdRecord();
    uint32_t chunk = 0, size = 0;
    HBE_STREAM h = 0;
    EXPECT_EQ(beInitStream(nullptr, &chunk, &size, &h), BE_ERR_BAD_RECORD);
    EXPECT_EQ(beInitStream(&c, nullptr, &size, &h), BE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(beInitStream(&c, &chunk, &size, nullptr), BE_ERR_BAD_ARGUMENT);

    // These checks need a live stream, so that the refusal comes from the null pointer and not
    // from the handle. The refused beDeinitStream doesn't close anything; the destructor still
    // does that.
    OpenStream s(c);
    ASSERT_EQ(s.result, BE_OK);
    std::vector<uint8_t> buf(s.bufferSize);
    uint32_t produced = 0;
    EXPECT_EQ(beEncodeChunk(s.handle, 2, nullptr, buf.data(), &produced), BE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(beDeinitStream(s.handle, nullptr, &produced), BE_ERR_BAD_ARGUMENT);
}

TEST(LameEncLibrary, ChunkSizeAndBufferFollowTheInput) {
    BE_CONFIG stereo = cdRecord();
    OpenStream s(stereo);
    ASSERT_EQ(s.result, BE_OK);
    EXPECT_EQ(s.samplesPerChunk % 2, 0u); // whole sample pairs
    // LAME's worst case for its output buffer is 1.25 bytes per sample of one channel plus 7200.
    // The chunk counts both channels, hence the division by 2: a chunk of 2304 values would need
    // 1.25 * 1152 + 7200 = 8640 bytes.
    EXPECT_GE(s.bufferSize, 1.25 * s.samplesPerChunk / 2 + 7200);

    BE_CONFIG mono = cdRecord();
    mono.nInputChannels = 1;
    OpenStream m(mono);
    ASSERT_EQ(m.result, BE_OK);
    // A chunk covers the same stretch of time whatever the input, so one channel needs half as
    // many values.
    EXPECT_EQ(m.samplesPerChunk * 2, s.samplesPerChunk);
}

TEST(LameEncLibrary, AnyChunkSplitGivesTheSameBytes) {
    // Chunks of the full size, odd sizes that split a sample pair, and a short last chunk.
    const std::vector<int16_t> pcm = tone(1000.0, 44100 + 777);
    const std::vector<int16_t> copy = pcm;
    std::vector<uint8_t> reference;
    // The 0 must stay first, as that round fills `reference` for the others. The other sizes must
    // not exceed samplesPerChunk, because a larger chunk is refused and encodeFile expects BE_OK.
    for (uint32_t chunk : {0u, 1001u, 7u, 4096u}) {
        // A new stream each round, so that all splits start from the same encoder state.
        OpenStream s(cdRecord());
        ASSERT_EQ(s.result, BE_OK);
        const std::vector<uint8_t> bytes = s.encodeFile(pcm, chunk);
        if (chunk == 0) {
            reference = bytes;
        } else {
            EXPECT_EQ(bytes, reference) << "chunk " << chunk;
        }
    }
    EXPECT_FALSE(reference.empty());
    EXPECT_EQ(pcm, copy); // the input is never written
}

// The size is exceeded by 2, a whole sample pair, so the refusal is about the amount and not about
// a split pair. The last call shows that exactly samplesPerChunk is allowed and that a refused
// chunk leaves the stream usable.
TEST(LameEncLibrary, RefusesMoreThanOneChunk) {
    OpenStream s(cdRecord());
    ASSERT_EQ(s.result, BE_OK);
    const std::vector<int16_t> pcm(s.samplesPerChunk + 2);
    std::vector<uint8_t> buf(s.bufferSize);
    uint32_t produced = 0;
    EXPECT_EQ(beEncodeChunk(s.handle, s.samplesPerChunk + 2, pcm.data(), buf.data(), &produced),
              BE_ERR_BAD_ARGUMENT);
    EXPECT_EQ(beEncodeChunk(s.handle, s.samplesPerChunk, pcm.data(), buf.data(), &produced), BE_OK);
}

// An empty file gives no bytes even though the record asks for a reserved frame. The three files
// share one stream, so the last call also shows that ending a file resets what the encoder held.
TEST(LameEncLibrary, EndingAFileWithoutAudioGivesNoBytes) {
    OpenStream s(cdRecord());
    ASSERT_EQ(s.result, BE_OK);
    EXPECT_TRUE(s.encodeFile({}).empty());
    EXPECT_FALSE(s.encodeFile(tone(440.0, 4410)).empty());
    EXPECT_TRUE(s.encodeFile({}).empty()); // the previous file's end left nothing behind
}

TEST(LameEncLibrary, HandlesAreIndependentAndDieWithClose) {
    OpenStream a(cdRecord());
    BE_CONFIG monoRecord = cdRecord();
    // Changes the mode of the MP3, not the input: both streams get the same two-channel pcm below,
    // and the headers must come out as 0 (stereo) and 3 (mono).
    monoRecord.nMode = BE_MODE_MONO;
    OpenStream b(monoRecord);
    ASSERT_EQ(a.result, BE_OK);
    ASSERT_EQ(b.result, BE_OK);
    EXPECT_NE(a.handle, b.handle);

    const std::vector<int16_t> pcm = tone(440.0, 22050);
    const auto fa = walkFrames(a.encodeFile(pcm));
    const auto fb = walkFrames(b.encodeFile(pcm));
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa->front().channelMode, 0);
    EXPECT_EQ(fb->front().channelMode, 3);

    EXPECT_EQ(beCloseStream(a.handle), BE_OK);
    std::vector<uint8_t> buf(a.bufferSize);
    uint32_t produced = 0;
    // A closed handle is refused by each call that takes it here, a second close included, and 0
    // is treated like a closed handle.
    EXPECT_EQ(beEncodeChunk(a.handle, 2, pcm.data(), buf.data(), &produced), BE_ERR_BAD_STREAM);
    EXPECT_EQ(beDeinitStream(a.handle, buf.data(), &produced), BE_ERR_BAD_STREAM);
    EXPECT_EQ(beCloseStream(a.handle), BE_ERR_BAD_STREAM);
    EXPECT_EQ(beCloseStream(0), BE_ERR_BAD_STREAM);
    a.result = BE_ERR_BAD_STREAM; // already closed
    // Stream `b` must go on working after `a` is closed.
    EXPECT_EQ(beEncodeChunk(b.handle, 2, pcm.data(), buf.data(), &produced), BE_OK);
}

// A way of setting the bitrate and the four letters that must then mark the filled frame.
struct InfoCase {
    const char* name;
    std::function<void(BE_CONFIG&)> change;
    const char* id; // "Info" for a constant bitrate, "Xing" otherwise
};

void PrintTo(const InfoCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoFrame : public testing::TestWithParam<InfoCase> {};

// The frame reserved at the start of each file is filled after the file's end, behind an ID3v2
// tag: the decoder then drops the encoder's delay and padding and gives back every sample.
TEST_P(InfoFrame, IsFilledOverTheReservedFrameOfEachFile) {
    BE_CONFIG config = cdRecord();
    GetParam().change(config);
    OpenStream s(config);
    ASSERT_EQ(s.result, BE_OK);
    const std::string path =
        testing::TempDir() + "/info-frame-" + std::to_string(::getpid()) + ".mp3";
    // Two files of different length from one stream: the frame written must describe the file just
    // ended, not the first one. The first goes in by path, the second by descriptor.
    for (const std::size_t frames : {std::size_t{44100 + 321}, std::size_t{30000}}) {
        const std::vector<uint8_t> audio = s.encodeFile(tone(440.0, frames));
        const auto walked = walkFrames(audio);
        ASSERT_TRUE(walked);
        EXPECT_FALSE(walked->front().xingOrInfo); // reserved, not yet filled

        // A 10-byte ID3v2 header announcing 20 bytes of padding.
        std::vector<uint8_t> file{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
        // 10 header bytes plus 20 of padding make 30. The size field leaves out the header and
        // stores 7 bits per byte, so 20 fits in its last byte unchanged.
        file.resize(30, 0);
        file.insert(file.end(), audio.begin(), audio.end());
        {
            // The inner scope closes the file, which flushes it, before the library opens it by
            // name.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()),
                      static_cast<std::streamsize>(file.size()));
        }
        if (frames == 30000) {
            // Through the writer's own descriptor, whose offset stays at the end for more.
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const off_t end = ::lseek(fd, 0, SEEK_END);
            EXPECT_EQ(beWriteInfoTagFd(s.handle, fd), BE_OK);
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), end);
            ::close(fd);
        } else {
            ASSERT_EQ(beWriteInfoTag(s.handle, path.c_str()), BE_OK);
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> filled{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
        // The frame is overwritten in place: the file must not grow, the 30 tag bytes must not
        // change, and the number of frames must stay the same.
        ASSERT_EQ(filled.size(), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 30, filled.begin()));
        const std::vector<uint8_t> filledAudio(filled.begin() + 30, filled.end());
        const auto after = walkFrames(filledAudio);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->front().xingOrInfo);
        EXPECT_EQ(after->size(), walked->size());
        // In an MPEG-1 stereo frame the letters follow 4 header bytes and 32 bytes of side
        // information, at offset 36, well within the 64 searched. The + 4 leaves out the string's
        // closing zero.
        const auto id = std::search(filledAudio.begin(), filledAudio.begin() + 64, GetParam().id,
                                    GetParam().id + 4);
        EXPECT_NE(id, filledAudio.begin() + 64);
        const auto decoded = decodeMp3(filled);
        ASSERT_TRUE(decoded.ok);
        // Neither length is a multiple of 1152, the samples in a frame, so output in whole frames
        // could not match: 26 frames hold 29952 and 27 hold 31104, not 30000. Equality needs the
        // trimming values in the filled frame.
        EXPECT_EQ(decoded.frames(), frames);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, InfoFrame,
                         testing::Values(InfoCase{"Cbr", [](BE_CONFIG&) {}, "Info"},
                                         InfoCase{"Vbr",
                                                  [](BE_CONFIG& c) {
                                                      c.bEnableVBR = 1;
                                                      c.nVbrMethod = BE_VBR_METHOD_NEW;
                                                  },
                                                  "Xing"},
                                         InfoCase{"Abr",
                                                  [](BE_CONFIG& c) {
                                                      c.bEnableVBR = 1;
                                                      c.nVbrMethod = BE_VBR_METHOD_ABR;
                                                      // In bits per second, whereas dwBitrate is in
                                                      // kbit/s.
                                                      c.dwVbrAbr_bps = 160000;
                                                  },
                                                  "Xing"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LameEncLibrary, InfoFrameRefusals) {
    const std::string path =
        testing::TempDir() + "/no-info-frame-" + std::to_string(::getpid()) + ".mp3";
    BE_CONFIG plain = cdRecord();
    plain.bWriteVBRHeader = 0;
    OpenStream s(plain);
    ASSERT_EQ(s.result, BE_OK);
    const std::vector<uint8_t> audio = s.encodeFile(tone(440.0, 44100));
    const auto frames = walkFrames(audio);
    ASSERT_TRUE(frames);
    for (const Mp3Frame& f : *frames)
        EXPECT_FALSE(f.xingOrInfo) << "frame at " << f.offset;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(audio.data()),
                  static_cast<std::streamsize>(audio.size()));
    }
    // Nothing reserved, so nothing is written.
    EXPECT_EQ(beWriteInfoTag(s.handle, path.c_str()), BE_ERR_NO_RESERVED_FRAME);
    EXPECT_EQ(beWriteVBRHeader(path.c_str()), BE_ERR_NO_RESERVED_FRAME);
    // The file has no reserved frame either, so this result shows that the handle is judged before
    // the file.
    EXPECT_EQ(beWriteInfoTag(s.handle + 1000, path.c_str()), BE_ERR_BAD_STREAM);

    OpenStream reserved(cdRecord());
    ASSERT_EQ(reserved.result, BE_OK);
    // Before any file is finished there is no frame to fill.
    EXPECT_EQ(beWriteInfoTag(reserved.handle, path.c_str()), BE_ERR_NO_RESERVED_FRAME);
    // The bytes are dropped on purpose. Ending a file is what gives the stream an Info frame to
    // write, so the refusals that follow come from the target: a path that can't be opened, a
    // negative descriptor, and the earlier file, which was encoded without a reserved frame.
    reserved.encodeFile(tone(440.0, 44100));
    EXPECT_EQ(beWriteInfoTag(reserved.handle, "/nonexistent/x.mp3"), BE_ERR_FILE);
    EXPECT_EQ(beWriteInfoTagFd(reserved.handle, -1), BE_ERR_BAD_ARGUMENT);
    // A file whose audio does not start with the reserved frame is left alone.
    EXPECT_EQ(beWriteInfoTag(reserved.handle, path.c_str()), BE_ERR_NO_RESERVED_FRAME);
}

// What the frame headers of a two-second tone must show.
struct HeaderCase {
    const char* name;
    std::function<void(BE_CONFIG&)> change;
    int sampleRate;
    // As numbered in the frame header: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono.
    int channelMode;
    int minKbps, maxKbps; // every frame's bitrate lies within
    bool constant;        // all frames at one bitrate
    int meanKbpsTarget;   // 0: not checked; else mean within 20%
    // These have defaults so that most rows can leave them out. Rows are filled by position, so a
    // new field belongs at the end or every row must change.
    bool copyright = false, original = false, privateBit = false, crc = false;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameHeaders : public testing::TestWithParam<HeaderCase> {};

// Encodes the same two seconds with each record and reads the settings back from the headers. The
// reserved first frame is walked like the others, so it too must keep to the bitrate limits, and
// it counts towards the mean.
TEST_P(FrameHeaders, ShowTheRecordsSettings) {
    const HeaderCase& tc = GetParam();
    BE_CONFIG c = cdRecord();
    tc.change(c);
    OpenStream s(c);
    ASSERT_EQ(s.result, BE_OK);
    // Rich content so VBR has something to vary over: two tones and a sweep of noise bursts.
    std::vector<int16_t> pcm = tone(440.0, 88200);
    const std::vector<int16_t> high = tone(7000.0, 88200, 2, 44100, 6000.0);
    unsigned seed = 1;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
        // every run.
        seed = seed * 1103515245u + 12345u;
        // i / 2 is the sample pair and 11025 pairs are a quarter of a second, so noise of -6000 to
        // 5999 alternates with quiet quarters. At i = 22050 the pair is 11025, block 1 is odd, and
        // the noise stops.
        const int noise =
            (i / 2 / 11025) % 2 == 0 ? static_cast<int>((seed >> 16) % 12000) - 6000 : 0;
        // The sum is clamped before the cast, since a value beyond 16 bits would otherwise wrap
        // and turn a peak into a click.
        pcm[i] = static_cast<int16_t>(std::clamp(pcm[i] / 2 + high[i] + noise, -32768, 32767));
    }
    const auto frames = walkFrames(s.encodeFile(pcm));
    ASSERT_TRUE(frames);
    // Two seconds at 32000 Hz, the lowest rate in the table, are 64000 samples or about 55 frames
    // of 1152, so 50 holds for each row.
    ASSERT_GT(frames->size(), 50u);
    std::set<int> bitrates;
    double sum = 0;
    for (const Mp3Frame& f : *frames) {
        EXPECT_EQ(f.mpegVersion, 1);
        EXPECT_EQ(f.sampleRate, tc.sampleRate);
        EXPECT_EQ(f.channelMode, tc.channelMode);
        EXPECT_EQ(f.copyright, tc.copyright);
        EXPECT_EQ(f.original, tc.original);
        EXPECT_EQ(f.privateBit, tc.privateBit);
        EXPECT_EQ(f.crc, tc.crc);
        EXPECT_GE(f.bitrateKbps, tc.minKbps);
        EXPECT_LE(f.bitrateKbps, tc.maxKbps);
        bitrates.insert(f.bitrateKbps);
        sum += f.bitrateKbps;
    }
    // Compared both ways: a row with `constant` false must show at least two bitrates, so a VBR
    // setting that is silently ignored fails too.
    EXPECT_EQ(bitrates.size() == 1, tc.constant);
    if (tc.meanKbpsTarget != 0) {
        // For a target of 192 the mean may lie between 153.6 and 230.4.
        EXPECT_NEAR(sum / static_cast<double>(frames->size()), tc.meanKbpsTarget,
                    0.2 * tc.meanKbpsTarget);
    }
}

// Each row gives the change, then the expected rate, channel mode, lowest and highest bitrate,
// constancy and mean. The preset rows leave dwSampleRate and dwBitrate as cdRecord() set them, so
// they also show that a preset replaces both.
INSTANTIATE_TEST_SUITE_P(
    Settings, FrameHeaders,
    testing::Values(
        HeaderCase{"Cbr128", [](BE_CONFIG&) {}, 44100, 0, 128, 128, true, 0},
        HeaderCase{"Cbr320At48k",
                   [](BE_CONFIG& c) {
                       c.dwBitrate = 320;
                       c.dwSampleRate = 48000;
                   },
                   48000, 0, 320, 320, true, 0},
        HeaderCase{"JointStereo", [](BE_CONFIG& c) { c.nMode = BE_MODE_JSTEREO; }, 44100, 1, 128,
                   128, true, 0},
        HeaderCase{"DualChannel", [](BE_CONFIG& c) { c.nMode = BE_MODE_DUALCHANNEL; }, 44100, 2,
                   128, 128, true, 0},
        HeaderCase{"Mono", [](BE_CONFIG& c) { c.nMode = BE_MODE_MONO; }, 44100, 3, 128, 128, true,
                   0},
        HeaderCase{"Flags",
                   [](BE_CONFIG& c) {
                       c.bCopyright = 1;
                       c.bOriginal = 1;
                       c.bPrivate = 1;
                       c.bCRC = 1;
                       // Set along with the flags, but it has no header bit of its own among those
                       // checked.
                       c.bStrictIso = 1;
                   },
                   44100, 0, 128, 128, true, 0, true, true, true, true},
        HeaderCase{"VbrNewBetweenMinAndMax",
                   [](BE_CONFIG& c) {
                       // With VBR on, dwBitrate is the lower limit and dwMaxBitrate the upper one,
                       // hence 64 to 192 in the expectation.
                       c.bEnableVBR = 1;
                       c.nVbrMethod = BE_VBR_METHOD_NEW;
                       c.nVBRQuality = 2;
                       c.dwBitrate = 64;
                       c.dwMaxBitrate = 192;
                   },
                   44100, 0, 64, 192, false, 0},
        HeaderCase{"VbrOld",
                   [](BE_CONFIG& c) {
                       c.bEnableVBR = 1;
                       c.nVbrMethod = BE_VBR_METHOD_OLD;
                       c.nVBRQuality = 4;
                       c.dwBitrate = 32;
                       c.dwMaxBitrate = 320;
                   },
                   44100, 0, 32, 320, false, 0},
        HeaderCase{"Abr192",
                   [](BE_CONFIG& c) {
                       // dwBitrate is still 128 here, yet frames may go down to 32: for this
                       // method the average is the target, and single frames may stray from it.
                       c.bEnableVBR = 1;
                       c.nVbrMethod = BE_VBR_METHOD_ABR;
                       c.dwVbrAbr_bps = 192000;
                   },
                   44100, 0, 32, 320, false, 192},
        // The presets: one documented table in the library, from telephone to studio.
        HeaderCase{"PresetPhone", [](BE_CONFIG& c) { c.nPreset = 1000; }, 32000, 3, 32, 32, true,
                   0},
        HeaderCase{"PresetSW", [](BE_CONFIG& c) { c.nPreset = 2000; }, 32000, 3, 32, 32, true, 0},
        HeaderCase{"PresetAM", [](BE_CONFIG& c) { c.nPreset = 3000; }, 32000, 3, 40, 40, true, 0},
        HeaderCase{"PresetFM", [](BE_CONFIG& c) { c.nPreset = 4000; }, 32000, 1, 96, 96, true, 0},
        HeaderCase{"PresetVoice", [](BE_CONFIG& c) { c.nPreset = 5000; }, 32000, 3, 56, 56, true,
                   0},
        HeaderCase{"PresetRadio", [](BE_CONFIG& c) { c.nPreset = 6000; }, 44100, 1, 112, 112, true,
                   0},
        HeaderCase{"PresetTape", [](BE_CONFIG& c) { c.nPreset = 7000; }, 44100, 1, 128, 128, true,
                   0},
        HeaderCase{"PresetHiFi", [](BE_CONFIG& c) { c.nPreset = 8000; }, 44100, 1, 160, 160, true,
                   0},
        HeaderCase{"PresetCD", [](BE_CONFIG& c) { c.nPreset = 9000; }, 44100, 1, 192, 192, true, 0},
        HeaderCase{"PresetStudio", [](BE_CONFIG& c) { c.nPreset = 10000; }, 44100, 0, 320, 320,
                   true, 0},
        HeaderCase{"PresetOverridesVbr",
                   [](BE_CONFIG& c) {
                       // The expectation is that of PresetTape: with a preset chosen, the VBR
                       // fields have no effect.
                       c.nPreset = 7000;
                       c.bEnableVBR = 1;
                       c.nVbrMethod = BE_VBR_METHOD_NEW;
                   },
                   44100, 1, 128, 128, true, 0}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// Two tones go in, one inside the telephone band and one above it. Output at 32000 Hz could carry
// up to 16000 Hz, so a missing 6000 Hz tone is the work of the preset's filter and not of the
// lower rate.
TEST(LameEncLibrary, PhonePresetKeepsOnlyTheTelephoneBand) {
    BE_CONFIG c = cdRecord();
    c.nPreset = 1000;
    OpenStream s(c);
    ASSERT_EQ(s.result, BE_OK);
    std::vector<int16_t> pcm = tone(1000.0, 44100, 2, 44100, 8000.0);
    const std::vector<int16_t> high = tone(6000.0, 44100, 2, 44100, 8000.0);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(pcm[i] + high[i]);
    const auto decoded = decodeMp3(s.encodeFile(pcm));
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.rate, 32000);
    const double inBand = tonePower(decoded.pcm, decoded.channels, 32000, 1000.0, 4000, 16000);
    const double outOfBand = tonePower(decoded.pcm, decoded.channels, 32000, 6000.0, 4000, 16000);
    // The wanted tone must be strong in its own right, so that the ratio is not taken from near
    // silence. A factor of 1e-3 in power is 30 dB.
    EXPECT_GT(inBand, 1e6);
    EXPECT_LT(outOfBand, inBand * 1e-3);
}

// The input fields describe the PCM; the MP3 keeps its pitch and length whatever it is.
struct InputCase {
    const char* name;
    uint32_t inputRate;
    uint32_t inputChannels;
    uint32_t outputRate;
    int32_t mode;
    // Not always what `mode` asks for: one input channel gives a mono file even with
    // BE_MODE_STEREO, as the first case shows.
    int decodedChannels;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputFields : public testing::TestWithParam<InputCase> {};

TEST_P(InputFields, KeepPitchAndDuration) {
    const InputCase& tc = GetParam();
    BE_CONFIG c = cdRecord();
    c.dwInputSampleRate = tc.inputRate;
    c.nInputChannels = tc.inputChannels;
    c.dwSampleRate = tc.outputRate;
    c.nMode = tc.mode;
    OpenStream s(c);
    ASSERT_EQ(s.result, BE_OK);
    const auto inputChannels = static_cast<int>(tc.inputChannels);
    const auto seconds = 2.0;
    // Counted at the input rate: 2 s are 44100 frames at 22050 Hz, and the MP3 must still last 2 s
    // at its own rate.
    const auto frames = static_cast<std::size_t>(seconds * tc.inputRate);
    const auto decoded = decodeMp3(s.encodeFile(tone(1000.0, frames, inputChannels, tc.inputRate)));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rate, static_cast<long>(tc.outputRate));
    EXPECT_EQ(decoded.channels, tc.decodedChannels);
    const double length = static_cast<double>(decoded.frames()) / decoded.rate;
    EXPECT_GE(length, seconds);
    // The Info frame is reserved but never filled here, so the decoder can't trim the encoder's
    // delay and padding. 4000 samples allow for them, about 0.09 s at 44100 Hz.
    EXPECT_LE(length, seconds + 4000.0 / decoded.rate);
    const double at = tonePower(decoded.pcm, decoded.channels, decoded.rate, 1000.0, 4096, 16384);
    // Pitches that a mistaken rate would produce. Input at 48000 Hz passed on unconverted as 44100
    // would sound at about 919 Hz, and 22050 Hz input taken for 44100 at 2000 Hz.
    for (double wrong : {500.0, 725.0, 920.0, 1090.0, 1380.0, 2000.0})
        EXPECT_LT(tonePower(decoded.pcm, decoded.channels, decoded.rate, wrong, 4096, 16384),
                  at * 1e-3)
            << wrong << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFields,
    testing::Values(InputCase{"Mono22050ToStereo44100", 22050, 1, 44100, BE_MODE_STEREO, 1},
                    InputCase{"Mono44100ToMono44100", 44100, 1, 44100, BE_MODE_MONO, 1},
                    InputCase{"Stereo48000To44100", 48000, 2, 44100, BE_MODE_STEREO, 2},
                    InputCase{"Stereo32000ToMono48000", 32000, 2, 48000, BE_MODE_MONO, 1}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Every constant bitrate of the encode page, in every channel mode and at every output rate
// of its lists, ends in a whole file: the Info frame filled where one fits, the file complete
// without one where a frame is too small to hold it.
TEST(LameEncLibrary, EveryListedBitrateModeAndRateFinishesAFile) {
    const std::string path =
        testing::TempDir() + "/every-rate-" + std::to_string(::getpid()) + ".mp3";
    constexpr uint32_t kBitrates[] = {32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320};
    constexpr uint32_t kRates[] = {32000, 44100, 48000};
    constexpr int32_t kModes[] = {BE_MODE_STEREO, BE_MODE_JSTEREO, BE_MODE_DUALCHANNEL,
                                  BE_MODE_MONO};
    // A quarter of a second, kept short because 3 rates, 4 modes and 14 bitrates make 168 files.
    // Lengths are compared at 44100 Hz with whole-number division, so one is allowed for rounding:
    // 12000 samples at 48000 Hz give 11025, and 11999 give 11024, which still passes.
    const std::vector<int16_t> pcm = tone(440.0, 11025);
    for (const uint32_t rate : kRates) {
        for (const int32_t mode : kModes) {
            for (const uint32_t kbps : kBitrates) {
                SCOPED_TRACE(std::to_string(kbps) + " kbit/s, mode " + std::to_string(mode) + ", " +
                             std::to_string(rate) + " Hz");
                BE_CONFIG config = cdRecord();
                config.dwSampleRate = rate;
                config.nMode = mode;
                config.dwBitrate = kbps;
                OpenStream s(config);
                ASSERT_EQ(s.result, BE_OK);
                const std::vector<uint8_t> audio = s.encodeFile(pcm);
                {
                    // The path is shared by all rounds, so the tail of a longer file must not
                    // survive behind a shorter one.
                    std::ofstream out(path, std::ios::binary | std::ios::trunc);
                    out.write(reinterpret_cast<const char*>(audio.data()),
                              static_cast<std::streamsize>(audio.size()));
                }
                // BE_OK is expected even where the frame is too small for the tag.
                // BE_ERR_NO_RESERVED_FRAME is for a record that did not ask for one.
                ASSERT_EQ(beWriteInfoTag(s.handle, path.c_str()), BE_OK);
                std::ifstream in(path, std::ios::binary);
                const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>()};
                const auto frames = walkFrames(file);
                ASSERT_TRUE(frames);
                // The Info frame may use another bitrate than the audio; the rest must match the
                // record exactly.
                for (const Mp3Frame& f : *frames)
                    EXPECT_TRUE(f.xingOrInfo || f.bitrateKbps == static_cast<int>(kbps));
                const auto decoded = decodeMp3(file);
                ASSERT_TRUE(decoded.ok);
                // With the Info frame the decoder trims delay and padding; without one it
                // gives them back too, so the file holds at least the tone.
                EXPECT_GE(decoded.frames() * 44100 / static_cast<std::size_t>(decoded.rate),
                          std::size_t{11025} - 1);
                // A file may lack the Info frame only up to 56 kbit/s. From 64 on it must be
                // there, while at the low rates either outcome is accepted.
                if (!frames->front().xingOrInfo) {
                    EXPECT_LE(kbps, 56u);
                }
            }
        }
    }
}

} // namespace
