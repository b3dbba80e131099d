/*
 * Builds a BIN/CUE image whose content can be computed again at will. The generators at the top
 * fill one 2352-byte frame from a track number and a frame position alone, with no state kept
 * between calls. WriteDiscImage checks the options, lays the tracks out in disc addresses, then
 * writes the .bin and after it the sheet from that one layout. Disc addresses and places in the
 * .bin differ only by the gap before a second session, which the sheet writer and ReadImageFrames
 * both subtract. The last two functions maintain the list of virtual drives.
 */
#include "disc_image.h"

#include "cdread/cdread_abi.h"
#include "common/frame_time.h"
#include "drives/drives.h"
#include "files/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>

namespace korvala::tools {

namespace {

constexpr int kSamplesPerFrame = 588;
constexpr int kFramesPerSecond = 75;
constexpr int kMaxFrames = 100 * 60 * kFramesPerSecond; // a cue sheet's minutes stop at 99
constexpr int kLeadIn = 150;
// Content is generated and written in pieces of at most 75 frames (176400 bytes), so memory use
// doesn't grow with the length of a track.
constexpr int kChunkFrames = 75;

// Advances `state` in place, so repeated calls on one variable give a sequence. The arithmetic
// relies on unsigned 64-bit wraparound.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The seed holds the track in its upper 32 bits and the frame in its lower 32, so no two frames of
// a disc share one. Any frame can be made again without those before it. Each 64-bit value yields
// eight bytes, lowest first; the second loop condition cuts the last value short when `size` is
// not a multiple of 8.
void PatternBytes(int number, int frame, uint8_t* out, std::size_t size) {
    uint64_t state = (static_cast<uint64_t>(number) << 32) ^ static_cast<uint64_t>(frame);
    for (std::size_t i = 0; i < size; i += 8) {
        const uint64_t value = SplitMix(state);
        for (std::size_t b = 0; b < 8 && i + b < size; ++b)
            out[i + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

// Clamping comes first because converting an out-of-range double to an integer has no defined
// result.
int16_t Clamp16(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -32767.0, 32767.0)));
}

// Everything derives from the absolute sample position in the track, so frames generated in
// separate calls join without a break.
void ToneFrame(int number, int frame, uint8_t* out) {
    static constexpr double kRoots[] = {261.63, 293.66, 329.63, 392.00,
                                        440.00, 220.00, 246.94, 349.23};
    static constexpr int kSteps[] = {0, 4, 7, 12, 7, 4}; // a major arpeggio, up and down
    // 17640 samples, which is exactly 30 frames.
    constexpr int kNoteSamples = 44100 * 2 / 5;          // 0.4 s per note
    // Track 9 sounds like track 1 again. For the hidden track, number 0, the -1 becomes a huge
    // unsigned value in the remainder, which with eight roots picks the last one, 349.23.
    const double root = kRoots[(number - 1) % std::size(kRoots)];
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        const long n = static_cast<long>(frame) * kSamplesPerFrame + i;
        const long note = n / kNoteSamples;
        // Time restarts at 0 with each note, and so does the phase below: every note begins at a
        // zero of the sine.
        const double t = static_cast<double>(n % kNoteSamples) / 44100.0;
        // Steps are equal-tempered semitones: 7 above 261.63 Hz gives 261.63 * 2^(7/12), about 392
        // Hz.
        const double freq = root * std::pow(2.0, kSteps[note % std::size(kSteps)] / 12.0);
        // A 10 ms ramp from silence avoids a click where a new note cuts off the old one, which
        // has only decayed to about a fifth (exp(-1.6)) after 0.4 s.
        const double attack = std::min(1.0, t / 0.01);
        const double envelope = attack * std::exp(-4.0 * t);
        const double phase = 2.0 * std::numbers::pi * freq * t;
        // The two sines together stay below 1.25, so the peak is under 0.28 of full scale, and
        // under 0.3 after the louder pan factor of 1.08.
        const double value =
            0.22 * 32767.0 * envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
        const double pan = (note % 2 == 0) ? 0.35 : -0.35; // notes alternate a little left, right
        const int16_t left = Clamp16(value * (1.0 - pan) * 0.8);
        const int16_t right = Clamp16(value * (1.0 + pan) * 0.8);
        uint8_t* sample = out + static_cast<std::size_t>(i) * 4;
        // Samples are interleaved left, right, each 16 bits with the low byte first, whatever the
        // byte order of the host.
        sample[0] = static_cast<uint8_t>(left);
        sample[1] = static_cast<uint8_t>(static_cast<uint16_t>(left) >> 8);
        sample[2] = static_cast<uint8_t>(right);
        sample[3] = static_cast<uint8_t>(static_cast<uint16_t>(right) >> 8);
    }
}

// One decimal digit per half byte, for values from 0 to 99: 59 becomes 0x59.
uint8_t Bcd(int value) {
    return static_cast<uint8_t>((value / 10) << 4 | (value % 10));
}

// A raw MODE1 sector: sync, header with its own address, user data; EDC/ECC left zero.
void DataSector(int number, int frame, int lba, uint8_t* out) {
    std::memset(out, 0, kFrameBytes);
    out[0] = 0x00;
    std::memset(out + 1, 0xFF, 10);
    out[11] = 0x00;
    // Header addresses count from 150 frames (two seconds) before LBA 0. LBA 7125 gives 7275,
    // which is 1 minute, 37 seconds, 0 frames: bytes 01 37 00 in BCD.
    const int address = lba + kLeadIn;
    out[12] = Bcd(address / (kFramesPerSecond * 60));
    out[13] = Bcd(address / kFramesPerSecond % 60);
    out[14] = Bcd(address % kFramesPerSecond);
    out[15] = 0x01;
    PatternBytes(number, frame, out + 16, 2048);
}

} // namespace

// `firstFrame` is counted from the track's own start, not from the disc's. A negative `frames`
// gives an empty result, as 0 does.
std::vector<uint8_t> GenerateAudio(DiscStyle style, int number, int firstFrame, int frames) {
    std::vector<uint8_t> out(static_cast<std::size_t>(std::max(frames, 0)) * kFrameBytes);
    for (int f = 0; f < frames; ++f) {
        uint8_t* frame = out.data() + static_cast<std::size_t>(f) * kFrameBytes;
        if (style == DiscStyle::Tones)
            ToneFrame(number, firstFrame + f, frame);
        else
            PatternBytes(number, firstFrame + f, frame, kFrameBytes);
    }
    return out;
}

// All checks on the options come before the first file is opened, so refused arguments leave
// existing files untouched.
DiscImage WriteDiscImage(const std::filesystem::path& cue, const std::vector<int>& frames,
                         const DiscOptions& options) {
    const int trackCount = static_cast<int>(frames.size()) + (options.dataTrackFrames > 0);
    if (frames.empty() || trackCount > 99)
        throw std::invalid_argument("a disc holds 1 to 99 tracks");
    if (options.dataSession && options.dataTrackFrames <= 0)
        throw std::invalid_argument("a second session needs a data track");
    const int sessionGap = options.dataSession ? kCdSessionGapFrames : 0;
    // The session gap counts towards the length limit although the .bin holds no bytes for it.
    long total = options.dataTrackFrames + sessionGap;
    for (int length : frames) {
        if (length < 1)
            throw std::invalid_argument("every track needs at least one frame");
        total += length;
    }
    if (options.dataTrackFrames < 0 || total >= kMaxFrames)
        throw std::invalid_argument("the disc must be shorter than 100 minutes");

    DiscImage image;
    image.cue = cue;
    image.bin = std::filesystem::path(cue).replace_extension(".bin");
    // The name goes between quotes on the sheet's FILE line, where a quote or a line break would
    // end it early.
    const std::string binName = image.bin.filename().string();
    if (binName.find_first_of("\"\r\n") != std::string::npos)
        throw std::invalid_argument("the image name cannot hold quotes or line breaks");

    const auto code = [](const std::string& text, std::size_t size, bool letters) {
        return text.size() == size && std::all_of(text.begin(), text.end(), [&](char c) {
                   return std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                          (letters && c >= 'A' && c <= 'Z');
               });
    };
    if (!options.catalog.empty() && !code(options.catalog, 13, false))
        throw std::invalid_argument("a catalog number has 13 digits");
    for (const std::string& isrc : options.isrcs)
        if (!isrc.empty() && !code(isrc, 12, true))
            throw std::invalid_argument("an ISRC has 12 capital letters and digits");
    if (options.hiddenFrames < 0 || total + options.hiddenFrames >= kMaxFrames)
        throw std::invalid_argument("the hidden track must fit on the disc");
    // With a previous track of 2250 frames the gap may be 2249 at most; a longer one would put
    // INDEX 00 at or before that track's INDEX 01. Entries past the last audio track are only
    // checked for being negative, and the sheet ignores them.
    for (std::size_t i = 0; i < options.pregaps.size(); ++i) {
        const int gap = options.pregaps[i];
        if (gap < 0 || (i == 0 && gap > 0) || (i > 0 && i < frames.size() && gap >= frames[i - 1]))
            throw std::invalid_argument("a pregap must be shorter than the track before it");
    }

    // Tracks of 2250, 3375 and 1500 frames start at 0, 2250 and 5625, with the lead-out at 7125.
    // Hidden frames shift all of these up; pregaps shift nothing, as they lie inside the previous
    // track.
    int lba = options.hiddenFrames;
    image.hiddenFrames = options.hiddenFrames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        image.tracks.push_back({static_cast<int>(i) + 1, lba, frames[i], false});
        lba += frames[i];
    }
    if (options.dataTrackFrames > 0) {
        lba += sessionGap;
        // 0 can stand for "one session" because at least one audio frame precedes a real second
        // session.
        image.secondSessionLba = options.dataSession ? lba : 0;
        image.tracks.push_back({trackCount, lba, options.dataTrackFrames, true});
        lba += options.dataTrackFrames;
    }
    image.leadOut = lba;

    std::ofstream bin(image.bin, std::ios::binary | std::ios::trunc);
    if (!bin)
        throw std::runtime_error("cannot create " + image.bin.string());
    std::vector<uint8_t> chunk;
    // The hidden frames go first, so that a frame's offset in the file follows from its address.
    // They use track number 0, which no listed track has.
    for (int done = 0; done < options.hiddenFrames; done += kChunkFrames) {
        const int n = std::min(kChunkFrames, options.hiddenFrames - done);
        chunk = options.hiddenSilent
                    ? std::vector<uint8_t>(static_cast<std::size_t>(n) * kFrameBytes)
                    : GenerateAudio(options.style, 0, done, n);
        bin.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(chunk.size()));
    }
    for (const DiscTrack& track : image.tracks) {
        for (int done = 0; done < track.frames; done += kChunkFrames) {
            const int n = std::min(kChunkFrames, track.frames - done);
            if (track.data) {
                // The resized buffer may still hold the previous piece; DataSector clears each
                // sector before filling it.
                chunk.resize(static_cast<std::size_t>(n) * kFrameBytes);
                for (int f = 0; f < n; ++f)
                    DataSector(track.number, done + f, track.startLba + done + f,
                               chunk.data() + static_cast<std::size_t>(f) * kFrameBytes);
            } else {
                chunk = GenerateAudio(options.style, track.number, done, n);
            }
            bin.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size()));
        }
    }
    // Closing flushes what is still buffered, and a stream keeps its error state, so the one test
    // after it catches a failure in any of the writes.
    bin.close();
    if (!bin)
        throw std::runtime_error("cannot write " + image.bin.string());

    std::ofstream sheet(cue, std::ios::trunc);
    // A quoted CUE text has no escape for its quote. libcdio reads a sheet's texts as
    // ISO-8859-1, as CD-Text on a disc is: UTF-8 options are written so.
    const auto textLine = [&](const char* indent, const char* keyword, const std::string& text) {
        if (text.empty())
            return;
        std::string latin1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                latin1 += c == '"' ? '\'' : static_cast<char>(c);
            } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
                // The lead byte carries the top two bits and the next byte the lower six: C3 A9
                // becomes E9. The `++i` consumes that second byte.
                latin1 += static_cast<char>(((c & 0x03) << 6) |
                                            (static_cast<unsigned char>(text[++i]) & 0x3F));
            } else if ((c & 0xC0) == 0xC0) {
                latin1 += '?'; // beyond ISO-8859-1; its continuation bytes are skipped
            }
        }
        sheet << indent << keyword << " \"" << latin1 << "\"\n";
    };
    textLine("", "TITLE", options.title);
    textLine("", "PERFORMER", options.performer);
    if (!options.catalog.empty())
        sheet << "CATALOG " << options.catalog << "\n";
    sheet << "FILE \"" << binName << "\" BINARY\n";
    if (options.dataSession)
        sheet << "  REM SESSION 01\n";
    for (const DiscTrack& track : image.tracks) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", track.number);
        // The sheet's times are places in the image, which holds no gap between sessions.
        const bool later = image.secondSessionLba > 0 && track.startLba >= image.secondSessionLba;
        // With audio ending at 7125 and a gap of 11400 frames, the data track lies at 18525 on the
        // disc but at 7125 in the image.
        const int fileLba = track.startLba - (later ? sessionGap : 0);
        if (later && track.startLba == image.secondSessionLba)
            sheet << "  REM SESSION 02\n";
        sheet << "  TRACK " << number << (track.data ? " MODE1/2352\n" : " AUDIO\n");
        // The per-track lists start at 0 for track 1 and may be shorter than the track count,
        // hence the size tests. Entries that fall on the data track are skipped.
        const auto flags = static_cast<std::size_t>(track.number - 1);
        if (!track.data && flags < options.trackFlags.size() && !options.trackFlags[flags].empty())
            sheet << "    FLAGS " << options.trackFlags[flags] << "\n";
        if (!track.data && flags < options.trackTitles.size())
            textLine("    ", "TITLE", options.trackTitles[flags]);
        if (!track.data && flags < options.trackPerformers.size())
            textLine("    ", "PERFORMER", options.trackPerformers[flags]);
        if (!track.data && flags < options.isrcs.size() && !options.isrcs[flags].empty())
            sheet << "    ISRC " << options.isrcs[flags] << "\n";
        // Track 1's gap is the hidden stretch, which puts its INDEX 00 at 0. For a later track
        // starting at 2250 with a pregap of 150, INDEX 00 is at 2100.
        const int gap = track.number == 1                               ? options.hiddenFrames
                        : track.data || flags >= options.pregaps.size() ? 0
                                                                        : options.pregaps[flags];
        if (gap > 0)
            sheet << "    INDEX 00 " << FrameTime(fileLba - gap) << "\n";
        sheet << "    INDEX 01 " << FrameTime(fileLba) << "\n";
    }
    sheet.close();
    if (!sheet)
        throw std::runtime_error("cannot write " + cue.string());
    return image;
}

std::vector<uint8_t> ReadImageFrames(const DiscImage& image, int lba, int frames) {
    std::vector<uint8_t> out(static_cast<std::size_t>(std::max(frames, 0)) * kFrameBytes);
    std::ifstream bin(image.bin, std::ios::binary);
    // From the second session on, the address is ahead of the file position by the gap.
    if (image.secondSessionLba > 0 && lba >= image.secondSessionLba)
        lba -= kCdSessionGapFrames;
    bin.seekg(static_cast<std::streamoff>(lba) * kFrameBytes);
    bin.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // The result shrinks to what was really read: less than asked for at the end of the file,
    // empty when the file cannot be opened. Callers must check its size.
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(bin.gcount(), 0)));
    return out;
}

void WriteVirtualDriveList(const std::vector<std::filesystem::path>& images) {
    std::string text;
    for (const auto& image : images)
        text += image.string() + "\n";
    const std::string file = drives::VirtualDrivesFile();
    if (const files::FileResult written = files::WriteFileAtomically(file, text); !written)
        throw std::runtime_error("cannot write the virtual drive list " + file + ": " +
                                 written.error);
}

// The image is written first, so a failure there throws before the list is touched.
DiscImage AddVirtualDisc(const std::filesystem::path& cue, const std::vector<int>& frames,
                         const DiscOptions& options) {
    DiscImage image = WriteDiscImage(cue, frames, options);
    const std::string file = drives::VirtualDrivesFile();
    std::string text;
    bool missing = false;
    files::FileResult done = files::ReadWholeFile(file, text, missing);
    // The list is rewritten only after a successful read; otherwise the drives already in it would
    // be lost.
    if (done) {
        // Without this, a last line lacking its line break would run together with the new path.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        done = files::WriteFileAtomically(file, text + image.cue.string() + "\n");
    }
    if (!done)
        throw std::runtime_error("cannot write the virtual drive list " + file + ": " + done.error);
    return image;
}

} // namespace korvala::tools
