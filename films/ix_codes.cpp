// IX pictures: the chunk header, the sub-stream readers, the quality tables and the coefficient codes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "films/ix.h"

HNM_IXStreams HNM_IX;
int32_t HNM_IXQuant[3][64];
int32_t HNM_IXBlocks[3][64];
uint16_t HNM_IXBlockMask[3];

const uint8_t HNM_IXZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The base quantisation tables of luminance and colour difference, row-major.
static const int32_t kLuminanceBase[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
static const int32_t kChrominanceBase[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The 14-bit scale factors of the fast inverse transform, round(16384 x a(row) x a(column)).
const int32_t HNM_IXScale[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

// The dequantisation entries by row-major place (each below 1,000), for the vector dequantisation.
alignas(16) static int16_t s_quant_rows[3][64];

void HNM_IXSetQuality(int32_t q)
{
    q = std::clamp(q, 0, 100);
    // Quality 0 would divide by zero; it scales as quality 1, where every entry saturates anyway.
    const uint32_t s = q < 50 ? 5000u / uint32_t(q == 0 ? 1 : q) : uint32_t(200 - 2 * q);
    for (int k = 0; k < 64; k++) {
        const int32_t p = HNM_IXZigZag[k];
        const int32_t luminance = std::clamp((kLuminanceBase[p] * int32_t(s) + 50) / 100, 8, 255);
        const int32_t chrominance = std::clamp((kChrominanceBase[p] * int32_t(s) + 50) / 100, 8, 255);
        HNM_IXQuant[0][k] = (luminance * HNM_IXScale[p]) >> 13;
        HNM_IXQuant[1][k] = (chrominance * HNM_IXScale[p]) >> 13;
        HNM_IXQuant[2][k] = HNM_IXQuant[1][k];
    }
    for (int c = 0; c < 3; c++) {
        for (int k = 0; k < 64; k++) {
            s_quant_rows[c][HNM_IXZigZag[k]] = int16_t(HNM_IXQuant[c][k]);
        }
    }
}

// ---- Sub-streams 1 to 3 -------------------------------------------------------------------------

static uint32_t s_word;      // the control word being read
static int32_t s_bits_left;  // its unread bits
static bool s_have_second;   // the second index of the spiral pair read last is still to be used
static uint32_t s_second;

static void stop_picture() { HNM_IX.stopped = true; }

// Control bits are read from the top of little-endian 32-bit words; the next word is fetched only
// when a bit is wanted, so that a picture whose bits end with the payload still decodes whole.
int32_t HNM_IXReadBit()
{
    if (s_bits_left == 0) {
        if (HNM_IX.stopped || HNM_IX.length - HNM_IX.control < 4) {
            stop_picture();
            return 0;
        }
        const uint8_t *p = HNM_IX.payload + HNM_IX.control;
        s_word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        HNM_IX.control += 4;
        s_bits_left = 32;
    }
    s_bits_left--;
    return int32_t((s_word >> s_bits_left) & 1);
}

int32_t HNM_IXReadBits(int32_t n)
{
    int32_t v = 0;
    for (int32_t i = 0; i < n; i++) {
        v = v << 1 | HNM_IXReadBit();
    }
    return v;
}

uint32_t HNM_IXReadVector()
{
    if (HNM_IX.stopped || HNM_IX.length - HNM_IX.vectors < 2) {
        stop_picture();
        return 0;
    }
    const uint8_t *p = HNM_IX.payload + HNM_IX.vectors;
    HNM_IX.vectors += 2;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Spiral indices come two to three bytes: the first use of a pair reads both, the next takes the second.
uint32_t HNM_IXReadSpiral()
{
    if (s_have_second) {
        s_have_second = false;
        return s_second;
    }
    if (HNM_IX.stopped || HNM_IX.length - HNM_IX.spiral < 3) {
        stop_picture();
        return 0;
    }
    const uint8_t *p = HNM_IX.payload + HNM_IX.spiral;
    HNM_IX.spiral += 3;
    const uint32_t pair = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    s_second = pair >> 12;
    s_have_second = true;
    return pair & 0xFFF;
}

// ---- Sub-stream 4: the codes --------------------------------------------------------------------

// The codes are read straight from the packed bytes, low nibble first. The sub-stream is whole 8-byte
// groups; a byte past the payload's end, and every code past the last group, reads as 0.
static uint64_t s_read;       // codes read since the sub-stream's start
static uint32_t s_readable;   // bytes of the sub-stream that hold codes, the rest reading as 0

// The furthest a tile reads: three blocks of at most 64 positions, each taking at most three nibbles (a
// long value), and the last code's arguments; in bytes, with the sixteen that a round's two loads take.
constexpr int32_t kTileReach = 3 * (2 + 64 * 3 + 8) + 8;
constexpr uint32_t kTileBytes = kTileReach / 2 + 16;

// The last tiles of a sub-stream read their codes from a copy followed by zeros.
alignas(16) static uint8_t s_tail[kTileBytes];

void HNM_IXStartCodes()
{
    s_read = 0;
    const uint64_t groups = (uint64_t(HNM_IX.codes_end - HNM_IX.codes) + 7) / 8;
    s_readable = uint32_t(std::min<uint64_t>(groups * 8, HNM_IX.length - HNM_IX.codes));
}

// The bytes of the tile about to be read, from the byte holding the next code: at least kTileBytes
// of them, so that the readers need no bound check.
static const uint8_t *tile_bytes()
{
    const uint64_t at = s_read >> 1;
    if (at + kTileBytes <= s_readable) {
        return HNM_IX.payload + HNM_IX.codes + at;
    }
    std::memset(s_tail, 0, sizeof s_tail);
    if (at < s_readable) {
        std::memcpy(s_tail, HNM_IX.payload + HNM_IX.codes + at, size_t(s_readable - at));
    }
    return s_tail;
}

// ---- The coefficient codes -----------------------------------------------------------------------

static const int32_t kPairValues[4] = {1, 2, -2, -1};
static const int32_t kSingleValues[16] = {1, 2, 3, 4, 5, 6, 7, 8, -8, -7, -6, -5, -4, -3, -2, -1};

// The codes of a block, each a nibble with its arguments in the nibbles after it:
//   0 end of the block          1 skip 5                    2..7 skip code / 2, then +1 (even) or -1
//   8 a b [c] [d]  skip (a >> 2 & 3) + 1, the pair b, a second pair c when a & 3 >= 2, and when a & 1
//                  the high half of one more pair nibble
//   9 a b [..]     skip (a >> 2 & 3) + 1, the single b and a & 3 more singles
//   10 p  a pair   11..13 one to three singles   14 skip 1   15 h l  a long value
// Every store marks its position's row and column, whatever the value; past position 63 values are read
// and dropped, and the block ends there.
//
// Nearly every code stores at most two values and reads at most three nibbles, so those are read from a
// table on the code and its two arguments, without a branch on the code (a film's codes come in an order
// no predictor follows): the values, the skip, the count and the nibbles used. The few longer codes go
// through slow_code. Both read the same nibbles in the same order as the stream has them.
namespace {

// What a code does, from the code and its first two argument nibbles: the values it stores (0 where
// none), the positions it skips before them and how many it stores (3 sends it to slow_code).
struct CodeStep {
    int8_t value[2];
    uint8_t skip;
    uint8_t count;
    uint8_t end;
};

// A stored value as the block keeps it by position: its low byte, and a bit that marks the position
// stored (a stored value may be 0). A position no store reached holds 0.
constexpr uint16_t Stored(int32_t value) { return uint16_t(uint8_t(value) | 0x100); }

// What the fast reader needs of a code: the two words it writes at its first place (0 where it stores
// nothing), the positions it skips before them, and the positions it moves on in all. The end of the block
// moves on by kEnded and a code for slow_code by kSlow, so that one test of the position after a code
// finds both as it finds a block filled to its end; neither writes a value.
struct CodeWords {
    uint16_t word[2];
    uint8_t skip;
    uint8_t advance;
    uint8_t unused[2];
};
constexpr uint8_t kEnded = 64;
constexpr uint8_t kSlow = 128;

constexpr CodeStep MakeStep(int code, int a, int b)
{
    CodeStep c{};
    switch (code) {
    case 0: c.end = 1; break;
    case 1: c.skip = 5; break;
    case 2: case 3: case 4: case 5: case 6: case 7:
        c.skip = uint8_t(code >> 1);
        c.count = 1;
        c.value[0] = int8_t((code & 1) != 0 ? -1 : 1);
        break;
    case 8:
        c.skip = uint8_t(((a >> 2) & 3) + 1);
        c.count = (a & 3) != 0 ? 3 : 2;
        c.value[0] = int8_t(kPairValues[b >> 2]);
        c.value[1] = int8_t(kPairValues[b & 3]);
        break;
    case 9:
        c.skip = uint8_t(((a >> 2) & 3) + 1);
        c.count = (a & 3) != 0 ? 3 : 1;
        c.value[0] = int8_t(kSingleValues[b]);
        break;
    case 10:
        c.count = 2;
        c.value[0] = int8_t(kPairValues[a >> 2]);
        c.value[1] = int8_t(kPairValues[a & 3]);
        break;
    case 11:
        c.count = 1;
        c.value[0] = int8_t(kSingleValues[a]);
        break;
    case 12:
        c.count = 2;
        c.value[0] = int8_t(kSingleValues[a]);
        c.value[1] = int8_t(kSingleValues[b]);
        break;
    case 13: c.count = 3; break;
    case 14: c.skip = 1; break;
    default:
        c.count = 1;
        c.value[0] = int8_t((a >= 8 ? a - 16 : a) * 16 + b);
        break;
    }
    return c;
}

struct CodeSteps {
    CodeWords step[4096]; // index code | a << 4 | b << 8
};

constexpr CodeSteps MakeCodeSteps()
{
    CodeSteps t{};
    for (int i = 0; i < 4096; i++) {
        const CodeStep c = MakeStep(i & 15, (i >> 4) & 15, i >> 8);
        CodeWords &w = t.step[i];
        if (c.end != 0 || c.count > 2) {
            w.advance = c.end != 0 ? kEnded : kSlow;
            continue;
        }
        w.skip = c.skip;
        w.advance = uint8_t(c.skip + c.count);
        for (int k = 0; k < 2; k++) {
            w.word[k] = k < c.count ? Stored(c.value[k]) : 0;
        }
    }
    return t;
}

const CodeSteps kCodes = MakeCodeSteps();

// The row-major place of each position of a block; the positions past 63, where the fast reader writes
// values that are dropped, go to the sixteen places behind the block.
struct Places {
    uint8_t place[80];
};

Places MakePlaces()
{
    Places t{};
    for (int k = 0; k < 80; k++) {
        t.place[k] = uint8_t(k < 64 ? HNM_IXZigZag[k] : k);
    }
    return t;
}

const Places kPlaces = MakePlaces();

// The block being read: its stored values by row-major place (and the dropped ones behind), and the
// next position.
struct BlockReader {
    alignas(32) uint16_t words[80];
    int32_t pos;

    void store(int32_t value)
    {
        if (pos < 64) {
            words[kPlaces.place[pos]] = Stored(value);
        }
        pos++;
    }
};

// Reads one code whose argument nibbles start at read, bound-checked nibble by nibble; returns where the
// next code starts. Kept out of line so that the fast loop's state stays in registers.
__attribute__((noinline)) int32_t slow_code(int32_t code, const uint8_t *bytes, int32_t read, BlockReader &b)
{
    auto next = [bytes, &read]() -> int32_t {
        const int32_t v = (bytes[read >> 1] >> (4 * (read & 1))) & 15;
        read++;
        return v;
    };
    switch (code) {
    case 0:
        break;
    case 1:
        b.pos += 5;
        break;
    case 2: case 3: case 4: case 5: case 6: case 7:
        b.pos += code >> 1;
        b.store((code & 1) != 0 ? -1 : 1);
        break;
    case 8: {
        const int32_t a = next();
        const int32_t p = next();
        b.pos += ((a >> 2) & 3) + 1;
        b.store(kPairValues[p >> 2]);
        b.store(kPairValues[p & 3]);
        if ((a & 3) >= 2) {
            const int32_t q = next();
            b.store(kPairValues[q >> 2]);
            b.store(kPairValues[q & 3]);
        }
        if ((a & 1) != 0) {
            b.store(kPairValues[next() >> 2]);
        }
        break;
    }
    case 9: {
        const int32_t a = next();
        const int32_t first = next();
        b.pos += ((a >> 2) & 3) + 1;
        b.store(kSingleValues[first]);
        for (int32_t i = 0; i < (a & 3); i++) {
            b.store(kSingleValues[next()]);
        }
        break;
    }
    case 10: {
        const int32_t p = next();
        b.store(kPairValues[p >> 2]);
        b.store(kPairValues[p & 3]);
        break;
    }
    case 11: case 12: case 13:
        for (int32_t i = 10; i < code; i++) {
            b.store(kSingleValues[next()]);
        }
        break;
    case 14:
        b.pos += 1;
        break;
    default: {
        const int32_t h = next();
        const int32_t l = next();
        b.store((h >= 8 ? h - 16 : h) * 16 + l);
        break;
    }
    }
    return read;
}

// The nibbles each code read by the table takes, its own included, times four (the bits they fill),
// four bits a code (13 never is).
constexpr uint64_t kFastShift = 0xC44C88CC44444444;

// Eight bytes from p: sixteen codes, the first in the low nibble.
inline uint64_t load_codes(const uint8_t *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Code 9 with two to four singles (9 a b c [d] [e]), whose nibble is at read: stores the singles after its
// skip, four words whatever their count (a word not stored is 0, at a position no store has reached yet,
// or past 63), and returns where the next code starts. pos arrives moved on by kSlow.
inline uint32_t singles(const uint8_t *bytes, uint32_t read, uint16_t *words, size_t *pos)
{
    const uint64_t nibbles = load_codes(bytes + (read >> 1)) >> (4 * (read & 1));
    const uint32_t a = uint32_t(nibbles >> 4) & 15;
    const uint32_t more = a & 3;
    const size_t at = *pos - kSlow + ((a >> 2) & 3) + 1;
#pragma GCC unroll 4
    for (uint32_t k = 0; k < 4; k++) {
        const uint16_t word = Stored(kSingleValues[(nibbles >> (8 + 4 * k)) & 15]);
        words[kPlaces.place[at + k]] = k <= more ? word : 0;
    }
    *pos = at + 1 + more;
    return read + 3 + more;
}

// Clears n bytes (a multiple of 16) at p with vector stores: a tile clears its blocks and words four
// times, and the string store the library's clear uses for these sizes takes longer to start than the
// stores themselves.
inline void clear(void *p, size_t n)
{
#if defined(__SSE2__)
    // Hidden from the compiler as a zero, which would make the loop the library's clear again.
    __m128i zero = _mm_setzero_si128();
    asm("" : "+x"(zero));
    for (size_t i = 0; i < n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(static_cast<uint8_t *>(p) + i), zero);
    }
#else
    std::memset(p, 0, n);
#endif
}

// The places of a finished block that hold a stored value.
inline uint64_t stored_positions(const uint16_t *words)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t stored = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i *>(words + i));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i *>(words + i + 8));
        const int empty = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero)));
        stored |= uint64_t(~uint32_t(empty) & 0xFFFF) << i;
    }
    return stored;
#else
    uint64_t stored = 0;
    for (int k = 0; k < 64; k++) {
        stored |= uint64_t(words[k] != 0) << k;
    }
    return stored;
#endif
}

// The rows holding a stored value (a bit a row, from the row-major marks) and the columns, as the
// transform's mask has them.
inline uint16_t block_mask(uint64_t stored)
{
    uint64_t columns = stored | stored >> 32;
    columns |= columns >> 16;
    columns |= columns >> 8;
#if defined(__SSE2__)
    const __m128i bytes = _mm_cvtsi64_si128(int64_t(stored));
    const uint32_t rows = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & 0xFF;
#else
    uint32_t rows = 0;
    for (int r = 0; r < 8; r++) {
        rows |= uint32_t(((stored >> (8 * r)) & 0xFF) != 0) << r;
    }
#endif
    return uint16_t(rows << 8 | (columns & 0xFF));
}

#if defined(__x86_64__)
// The dequantisation sixteen values at a time on processors with 256-bit vectors: each value is its
// word's low byte, signed, widened to 32 bits, whose high half is then 0 or -1; the products come from
// pairs with the entry's zero.
__attribute__((target("avx2"))) void dequantise_wide(int32_t *block, const int16_t *quant, const uint16_t *words)
{
    for (int p = 0; p < 64; p += 16) {
        const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i *>(words + p));
        const __m256i v = _mm256_srai_epi16(_mm256_slli_epi16(w, 8), 8);
        for (int half = 0; half < 2; half++) {
            const __m128i values = half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
            const __m128i entries = _mm_load_si128(reinterpret_cast<const __m128i *>(quant + p + 8 * half));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(block + p + 8 * half),
                                _mm256_madd_epi16(_mm256_cvtepi16_epi32(values), _mm256_cvtepu16_epi32(entries)));
        }
    }
}
#endif

// The values of a finished block, times their entries, into the block in row-major order (a place
// no store reached is 0), and its mask.
inline void dequantise(int c, const uint16_t *words)
{
    int32_t *block = HNM_IXBlocks[c];
    const int16_t *quant = s_quant_rows[c];
    HNM_IXBlockMask[c] = block_mask(stored_positions(words));
#if defined(__x86_64__)
    if (HNM_IXWideVectors) {
        dequantise_wide(block, quant, words);
        return;
    }
#endif
#if defined(__SSE2__)
    // Each value is its word's low byte, signed; the products come from pairs with a zero.
    const __m128i zero = _mm_setzero_si128();
    for (int p = 0; p < 64; p += 8) {
        const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i *>(words + p));
        const __m128i v = _mm_srai_epi16(_mm_slli_epi16(w, 8), 8);
        const __m128i q = _mm_load_si128(reinterpret_cast<const __m128i *>(quant + p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + p),
                         _mm_madd_epi16(_mm_unpacklo_epi16(v, zero), _mm_unpacklo_epi16(q, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + p + 4),
                         _mm_madd_epi16(_mm_unpackhi_epi16(v, zero), _mm_unpackhi_epi16(q, zero)));
    }
#else
    for (int p = 0; p < 64; p++) {
        block[p] = int32_t(int8_t(words[p] & 0xFF)) * quant[p];
    }
#endif
}

} // namespace

// Reads the three blocks of one coded tile (luminance, then the two colour differences) with their masks.
// The state stays in locals for the whole tile; each block starts with a long value at position 0. The
// values are gathered in their row-major places, marked as stored, then dequantised whole.
void HNM_IXReadBlocks()
{
    const uint8_t *bytes = tile_bytes();
    // The read position counts codes from bytes' first nibble, 0 or 1.
    const uint32_t start = uint32_t(s_read & 1);
    uint32_t read = start;
    BlockReader b;
    clear(b.words, sizeof b.words);
    for (int c = 0; c < 3; c++) {
        // The long value at position 0: its high nibble first.
        const uint64_t dc = load_codes(bytes + (read >> 1)) >> (4 * (read & 1));
        b.words[0] = Stored(int32_t((dc & 15) << 4 | ((dc >> 4) & 15)));
        // The next position, in a register for the whole block; the few long codes take it through the
        // reader.
        size_t pos = 1;
        read += 2;
        uint64_t nibbles = load_codes(bytes + (read >> 1)) >> (4 * (read & 1));
        for (;;) {
            // Five codes a round from one load of sixteen nibbles (fifteen past an odd start): four codes
            // take at most twelve, which leaves the fifth its three. Where each starts follows from the code
            // nibble before it alone, through a constant, in three steps: the shift that finds the code's
            // entry in the constant takes the window times four, whose low six bits are the code
            // nibble's; and the entry shifts the window on, its low two bits and the next entry's being
            // 0 (every entry is a multiple of four), so neither shift needs a mask.
            // The round's sixteen bytes, from which the next round's window is shifted without
            // waiting for a load at a place this round's codes decide.
            const uint64_t low = load_codes(bytes + (read >> 1)) >> 1;
            const uint64_t high = load_codes(bytes + (read >> 1) + 8);
            const uint32_t odd = 4 * (read & 1);
            uint32_t taken = 0;   // the round's nibbles read so far, times four
            uint64_t shift = 0;
            bool out = false;     // the block is filled, ended, or has a code for slow_code
#pragma GCC unroll 5
            for (int k = 0; k < 5; k++) {
                // Both words are written whatever the code: a word not stored is 0, at a position no
                // store has reached yet, or past 63.
                const CodeWords step = kCodes.step[nibbles & 0xFFF];
                const size_t at = pos + step.skip;
                b.words[kPlaces.place[at]] = step.word[0];
                b.words[kPlaces.place[at + 1]] = step.word[1];
                pos += step.advance;
                uint64_t times4 = nibbles << 2;
                asm("" : "+r"(times4));
                shift = kFastShift >> (times4 & 63);
                if (pos >= 64) {
                    out = true;
                    break;
                }
                taken += uint32_t(shift & 15);
                nibbles >>= shift & 63;
            }
            if (!out) {
                // Five codes took at least five nibbles and at most fifteen past the window's start.
                const uint32_t used = odd + taken;
                nibbles = low >> (used - 1) | high << (64 - used);
                read += taken / 4;
                continue;
            }
            if (pos < kSlow) {
                // The block ends with this code, its nibbles read.
                read += (taken + uint32_t(shift & 15)) / 4;
                break;
            }
            if ((nibbles & 15) == 9) {
                // Singles, the commonest code read here: without slow_code's branches.
                read = singles(bytes, read + taken / 4, b.words, &pos);
            } else {
                b.pos = int32_t(pos - kSlow);
                read = uint32_t(slow_code(int32_t(nibbles & 15), bytes, int32_t(read + taken / 4 + 1), b));
                pos = size_t(b.pos);
            }
            if (pos >= 64) {
                break;
            }
            nibbles = load_codes(bytes + (read >> 1)) >> (4 * (read & 1));
        }
        dequantise(c, b.words);
        clear(b.words, sizeof b.words);
    }
    s_read += read - start;
}

uint64_t HNM_IXCodesRead() { return s_read; }

// ---- The picture ----------------------------------------------------------------------------------

static uint32_t read_u32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void HNM_DecodeIXFrame(const uint8_t *payload, uint32_t length, const uint16_t *reference, uint16_t *output,
                       uint16_t *second)
{
    // A picture whose header does not hold together keeps the picture shown last.
    bool refused = length < IX_HEADER_SIZE;
    uint32_t offsets[5] = {};
    if (!refused) {
        for (int i = 0; i < 5; i++) {
            offsets[i] = read_u32(payload + 4 + 4 * i);
            refused = refused || offsets[i] > length;
        }
        refused = refused || offsets[4] < offsets[3];
    }
    if (refused) {
        if (output != reference) {
            std::memcpy(output, reference, size_t(IX_PIXELS) * 2);
        }
        return;
    }
    const int32_t raw = int32_t(read_u32(payload));
    HNM_IX = {};
    HNM_IX.payload = payload;
    HNM_IX.length = length;
    HNM_IX.control = offsets[0];
    HNM_IX.vectors = offsets[1];
    HNM_IX.spiral = offsets[2];
    HNM_IX.codes = offsets[3];
    HNM_IX.codes_end = offsets[4];
    HNM_IX.reference = reference;
    HNM_IX.output = output;
    HNM_IX.second = second;
    s_bits_left = 0;
    s_have_second = false;

    // An intra picture's quality is the negated value, negated in 64 bits so that -2^31 stays in range.
    const int64_t quality = raw < 0 ? -int64_t(raw) : int64_t(raw);
    HNM_IXSetQuality(int32_t(std::min<int64_t>(quality, 100)));
    HNM_IXStartCodes();
    if (raw >= 0) {
        HNM_IXDecodeInterPicture();
    } else {
        HNM_IXDecodeIntraPicture();
    }
}
