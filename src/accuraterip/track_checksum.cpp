#include "accuraterip/track_checksum.h"

#include <algorithm>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvala::accuraterip {

namespace {

constexpr uint64_t kEdgeSamples = 5 * kSamplesPerFrame;

#if defined(__x86_64__)
#define KORVALA_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

KORVALA_FOLD_TARGET inline __m128i Load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// One fold of `x` by the constants `k` onto the next 16 bytes.
KORVALA_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC of whole 16-byte blocks by carry-less multiplication: the folding of Intel's "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ", with the constants of the zip
// polynomial. `size` is a multiple of 16 and at least 64; `state` is the inverted running CRC.
KORVALA_FOLD_TARGET uint32_t FoldCrc(uint32_t state, const uint8_t* p, std::size_t size) {
    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    size -= 64;
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    for (; size >= 64; p += 64, size -= 64) {
        x1 = Fold(x1, k1k2, Load(p));
        x2 = Fold(x2, k1k2, Load(p + 16));
        x3 = Fold(x3, k1k2, Load(p + 32));
        x4 = Fold(x4, k1k2, Load(p + 48));
    }
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = Fold(x1, k3k4, Load(p));

    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00),
                       _mm_srli_si128(x1, 4));
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i reduced = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    reduced = _mm_clmulepi64_si128(_mm_and_si128(reduced, low32), poly, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, reduced), 1));
}

#undef KORVALA_FOLD_TARGET

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

// zlib's table-driven CRC for what the folding leaves (and on processors without it). The
// folding covers a rip's bytes several times faster still; both give the same CRC.
uint32_t FastCrc(uint32_t crc, const uint8_t* bytes, std::size_t size) {
#if defined(__x86_64__)
    if (size >= 64 && CanFold()) {
        const std::size_t blocks = size & ~std::size_t{15};
        crc = ~FoldCrc(~crc, bytes, blocks);
        bytes += blocks;
        size -= blocks;
    }
#endif
    return static_cast<uint32_t>(::crc32_z(crc, bytes, size));
}

inline uint32_t WordAt(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

} // namespace

uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc) {
    return FastCrc(crc, bytes, size);
}

TrackChecksum::TrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack)
    : countFrom_(firstTrack ? kEdgeSamples : 1),
      countTo_(lastTrack ? (samples > kEdgeSamples ? samples - kEdgeSamples : 0) : samples) {}

void TrackChecksum::AddWords(const uint8_t* bytes, uint64_t words) {
    // Positions position_+1 .. position_+words; only those inside [countFrom_, countTo_] count,
    // so the loop below runs without a test per sample.
    const uint64_t first = position_ + 1;
    const uint64_t last = position_ + words;
    position_ = last;
    const uint64_t from = std::max(first, countFrom_);
    const uint64_t to = std::min(last, countTo_);
    if (from > to)
        return;
    const uint8_t* p = bytes + 4 * (from - first);
    // The multiplier is the position modulo 2^32, so a 32-bit counter that wraps is exact.
    uint32_t position = static_cast<uint32_t>(from);
    uint32_t lows = 0, highs = 0;
    for (uint64_t n = to - from + 1; n > 0; --n, p += 4, ++position) {
        const uint64_t product = uint64_t{WordAt(p)} * position;
        lows += static_cast<uint32_t>(product);
        highs += static_cast<uint32_t>(product >> 32);
    }
    v1_ += lows;
    high_ += highs;
}

void TrackChecksum::Update(const uint8_t* bytes, std::size_t size) {
    crc_ = FastCrc(crc_, bytes, size);
    std::size_t at = 0;
    if (partialSize_ > 0) {
        while (partialSize_ < 4 && at < size)
            partial_[partialSize_++] = bytes[at++];
        if (partialSize_ < 4)
            return;
        AddWords(partial_, 1);
        partialSize_ = 0;
    }
    const std::size_t whole = (size - at) / 4;
    AddWords(bytes + at, whole);
    at += 4 * whole;
    while (at < size)
        partial_[partialSize_++] = bytes[at++];
}

} // namespace korvala::accuraterip
