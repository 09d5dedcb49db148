// IX pictures: the scaled inverse transform of a coded tile and its conversion to 16-bit pixels.
//
// The output is exact to the pixel, so the arithmetic is fixed:
// - integers only, int32_t throughout; no value can overflow (coefficients stay within 128 x 981 and
//   the largest intermediate of two passes below 6 x 10^8);
// - every right shift is the arithmetic shift of a signed value;
// - divisions truncate toward zero: A(v) = (16v + 8) / 10, B(v) = v / 3, and the quality entries;
// - the pass order is chosen per block from its mask and is part of the result.
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "films/ix.h"

#if defined(__x86_64__)
static bool has_wide_vectors()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool HNM_IXWideVectors = has_wide_vectors();
#else
bool HNM_IXWideVectors = false;
#endif

static int32_t s_table_a[768];  // A(v) for v = -256..511, the red part of the colour difference
static int32_t s_table_b[768];  // B(v)
static uint32_t s_red[192];     // packing tables, index i + 64 for i = -64..127
static uint32_t s_green[192];
static uint32_t s_blue[192];
// The same packing as shifts and ranges, for the vector form: red's place, and green's shift and top
// (5-6-5 keeps green's sixth bit: index shifted by 2 and up to 62; 5-5-5 drops it: by 3 and up to 30).
static int32_t s_red_place = 11;
static int32_t s_green_shift = 2;
static int32_t s_green_top = 62;

void HNM_IXInitTables()
{
    for (int32_t v = -256; v < 512; v++) {
        s_table_a[v + 256] = (16 * v + 8) / 10;
        s_table_b[v + 256] = v / 3;
    }
}

void HNM_IXBuild565Table()
{
    for (int32_t i = -64; i < 128; i++) {
        const bool on = i >= 0;
        s_red[i + 64] = on ? uint32_t(std::min(i >> 1, 31)) << 11 : 0;
        s_green[i + 64] = on ? uint32_t(std::min(i, 62)) << 5 : 0;
        s_blue[i + 64] = on ? uint32_t(std::min(i >> 1, 31)) : 0;
    }
    s_red_place = 11;
    s_green_shift = 2;
    s_green_top = 62;
}

void HNM_IXBuild555Table()
{
    for (int32_t i = -64; i < 128; i++) {
        const bool on = i >= 0;
        s_red[i + 64] = on ? uint32_t(std::min(i >> 1, 31)) << 10 : 0;
        s_green[i + 64] = on ? uint32_t(std::min(i >> 1, 30)) << 5 : 0;
        s_blue[i + 64] = on ? uint32_t(std::min(i >> 1, 31)) : 0;
    }
    s_red_place = 10;
    s_green_shift = 3;
    s_green_top = 30;
}

void HNM_InitIX565()
{
    HNM_IXInitTables();
    HNM_IXBuild565Table();
    HNM_IXBuildMotionTables();
}

void HNM_InitIX555()
{
    HNM_IXInitTables();
    HNM_IXBuild555Table();
    HNM_IXBuildMotionTables();
}

// One pass of the transform over eight rows of lanes, x[i] holding row i of every lane: the fast
// factorisation with its multiplications by 1.414, 1.848, 1.082 and 2.613 replaced by 3/2, 30/16, 17/16 and
// 40/16, no rounding between passes. The multiplications by 3, 17, 30 and 40 are shifts and adds, exact in
// 32 bits for every value a block holds. L is int32_t for a plain pass, or a vector of 32-bit lanes that
// runs one pass over several columns at once; every width makes the same values.
template <class L> [[gnu::always_inline]] inline void transform_pass(L *x)
{
    const L t10 = x[0] + x[4];
    const L t11 = x[0] - x[4];
    const L t13 = x[2] + x[6];
    const L d26 = x[2] - x[6];
    const L t12 = ((d26 + (d26 << 1)) >> 1) - t13;
    const L e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
    const L z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
    const L s = z12 + z10;
    const L o7 = z11 + z13;
    const L d13 = z11 - z13;
    const L o11 = (d13 + (d13 << 1)) >> 1;
    const L s30 = (s << 5) - (s << 1);
    const L o10 = ((z12 << 4) + z12 - s30) >> 4;
    const L o12 = (s30 - ((z10 << 5) + (z10 << 3))) >> 4;
    const L o6 = o12 - o7;
    const L o5 = o11 - o6;
    const L o4 = o10 + o5;
    x[0] = e0 + o7;
    x[7] = e0 - o7;
    x[1] = e1 + o6;
    x[6] = e1 - o6;
    x[2] = e2 + o5;
    x[5] = e2 - o5;
    x[4] = e3 + o4;
    x[3] = e3 - o4;
}

// One pass of eight values, stride apart.
void HNM_IXTransform1D(int32_t *x, int32_t stride)
{
    int32_t v[8];
    for (int i = 0; i < 8; i++) {
        v[i] = x[i * stride];
    }
    transform_pass(v);
    for (int i = 0; i < 8; i++) {
        x[i * stride] = v[i];
    }
}

#if defined(__SSE2__)
// The vector form of the transform: a block is eight rows of two vectors (columns 0-3 and 4-7), so one
// pass over the eight rows transforms four columns at once.
typedef int32_t Lanes4 __attribute__((vector_size(16)));

struct IxRows {
    Lanes4 left[8];
    Lanes4 right[8];
};

static inline void transpose4(Lanes4 &a, Lanes4 &b, Lanes4 &c, Lanes4 &d)
{
    const __m128i ab_low = _mm_unpacklo_epi32(__m128i(a), __m128i(b));
    const __m128i cd_low = _mm_unpacklo_epi32(__m128i(c), __m128i(d));
    const __m128i ab_high = _mm_unpackhi_epi32(__m128i(a), __m128i(b));
    const __m128i cd_high = _mm_unpackhi_epi32(__m128i(c), __m128i(d));
    a = Lanes4(_mm_unpacklo_epi64(ab_low, cd_low));
    b = Lanes4(_mm_unpackhi_epi64(ab_low, cd_low));
    c = Lanes4(_mm_unpacklo_epi64(ab_high, cd_high));
    d = Lanes4(_mm_unpackhi_epi64(ab_high, cd_high));
}

// Rows become columns: the quarters transpose in place, and the two off the diagonal swap.
static inline void transpose(IxRows &m)
{
    transpose4(m.left[0], m.left[1], m.left[2], m.left[3]);
    transpose4(m.right[0], m.right[1], m.right[2], m.right[3]);
    transpose4(m.left[4], m.left[5], m.left[6], m.left[7]);
    transpose4(m.right[4], m.right[5], m.right[6], m.right[7]);
    for (int i = 0; i < 4; i++) {
        std::swap(m.right[i], m.left[i + 4]);
    }
}

static inline void transform_columns(IxRows &m)
{
    transform_pass(m.left);
    transform_pass(m.right);
}
#endif

// Both passes over a block held in vectors, in the order its mask gives. Rows is the block at either
// width, with its own transpose and transform_columns.
template <class Rows> [[gnu::always_inline]] inline void both_passes(Rows &m, bool columns_first)
{
    if (columns_first) {
        transform_columns(m);
        transpose(m);
        transform_columns(m);
        transpose(m);
    } else {
        transpose(m);
        transform_columns(m);
        transpose(m);
        transform_columns(m);
    }
}

#if defined(__x86_64__)
// The same transform on processors with 256-bit vectors: a row of the block is one vector, so one pass
// transforms all eight columns.
namespace {

typedef int32_t Lanes8 __attribute__((vector_size(32)));

struct IxWideRows {
    Lanes8 x[8];
};

// Rows become columns: pairs of 32-bit lanes, then pairs of 64-bit lanes within each half, then the
// halves across.
__attribute__((target("avx2"))) inline void transpose(IxWideRows &m)
{
    Lanes8 *x = m.x;
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(__m256i(x[i]), __m256i(x[i + 1]));
        t[i + 1] = _mm256_unpackhi_epi32(__m256i(x[i]), __m256i(x[i + 1]));
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; i++) {
        x[i] = Lanes8(_mm256_permute2x128_si256(u[i], u[i + 4], 0x20));
        x[i + 4] = Lanes8(_mm256_permute2x128_si256(u[i], u[i + 4], 0x31));
    }
}

__attribute__((target("avx2"))) inline void transform_columns(IxWideRows &m) { transform_pass(m.x); }

// The rows are loaded and stored as two halves each, joined in registers: the compiler's own split of an
// unaligned 256-bit load went through the stack, where a 256-bit load of two 128-bit stores waited for
// them to reach the cache.
__attribute__((target("avx2"))) void inverse_dct_wide(int32_t *block, bool columns_first)
{
    IxWideRows m;
    Lanes8 *x = m.x;
    for (int r = 0; r < 8; r++) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + r * 8));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + r * 8 + 4));
        x[r] = Lanes8(_mm256_inserti128_si256(_mm256_castsi128_si256(left), right, 1));
    }
    both_passes(m, columns_first);
    for (int r = 0; r < 8; r++) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + r * 8), _mm256_castsi256_si128(__m256i(x[r])));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + r * 8 + 4), _mm256_extracti128_si256(__m256i(x[r]), 1));
    }
}

} // namespace
#endif

// Transforms one block in place. The pass order, columns or rows first, follows the mask and is part of
// the result. The scalar form runs the first pass only up to the last column (or row) holding a
// coefficient and copies where that was the first one alone; the vector form runs every pass whole,
// which gives the same values (a pass over zeros gives zeros, over a lone first value that value).
void HNM_IXInverseDCT(int32_t *block, uint16_t mask)
{
    if (mask == 0x0101) {
        const int32_t dc = block[0];
        for (int i = 0; i < 64; i++) {
            block[i] = dc;
        }
        return;
    }
    const uint8_t rows = uint8_t(mask >> 8);
    const uint8_t columns = uint8_t(mask);
#if defined(__x86_64__)
    if (HNM_IXWideVectors) {
        inverse_dct_wide(block, int8_t(rows) >= int8_t(columns));
        return;
    }
#endif
#if defined(__SSE2__)
    IxRows m;
    for (int r = 0; r < 8; r++) {
        m.left[r] = Lanes4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + r * 8)));
        m.right[r] = Lanes4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + r * 8 + 4)));
    }
    both_passes(m, int8_t(rows) >= int8_t(columns));
    for (int r = 0; r < 8; r++) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + r * 8), __m128i(m.left[r]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(block + r * 8 + 4), __m128i(m.right[r]));
    }
#else
    if (int8_t(rows) >= int8_t(columns)) {
        const int last = 7 - std::countl_zero(columns);
        for (int c = 0; c <= last; c++) {
            HNM_IXTransform1D(block + c, 8);
        }
        if (columns == 1) {
            for (int r = 0; r < 8; r++) {
                int32_t *row = block + r * 8;
                for (int c = 1; c < 8; c++) {
                    row[c] = row[0];
                }
            }
        } else {
            for (int r = 0; r < 8; r++) {
                HNM_IXTransform1D(block + r * 8, 1);
            }
        }
    } else {
        const int last = 7 - std::countl_zero(rows);
        for (int r = 0; r <= last; r++) {
            HNM_IXTransform1D(block + r * 8, 1);
        }
        if (rows == 1) {
            for (int r = 1; r < 8; r++) {
                std::memcpy(block + r * 8, block, 8 * sizeof(int32_t));
            }
        } else {
            for (int c = 0; c < 8; c++) {
                HNM_IXTransform1D(block + c, 8);
            }
        }
    }
#endif
}

#if defined(__SSE2__)
// Signed 16-bit divisions truncating toward zero, by multiplying with the reciprocal's high half and
// adding one to negative quotients: exact over the whole 16-bit range.
static inline __m128i divide_by_10(__m128i n)
{
    return _mm_sub_epi16(_mm_srai_epi16(_mm_mulhi_epi16(n, _mm_set1_epi16(26215)), 2), _mm_srai_epi16(n, 15));
}

static inline __m128i divide_by_3(__m128i n)
{
    return _mm_sub_epi16(_mm_mulhi_epi16(n, _mm_set1_epi16(21846)), _mm_srai_epi16(n, 15));
}

static inline __m128i clamp16(__m128i v, int16_t low, int16_t high)
{
    return _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(low)), _mm_set1_epi16(high));
}

static inline __m128i widen_low(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
static inline __m128i widen_high(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

static inline __m128i load4(const int32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
#endif

#if defined(__x86_64__)
// The conversion two rows at a time on processors with 256-bit vectors, with the same steps as the
// 128-bit form. A vector holds rows r and r + 1 in 32-bit lanes; narrowed, each 128-bit half holds
// four pixels of each row, and widened back each row is whole again, so the steps carry over lane for
// lane; the pixels are put back in row order before the stores.
namespace {

__attribute__((target("avx2"))) inline __m256i load_row(const int32_t *p)
{
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(left), right, 1);
}

__attribute__((target("avx2"))) inline __m256i clamp_wide(__m256i v, int16_t low, int16_t high)
{
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_set1_epi16(low)), _mm256_set1_epi16(high));
}

__attribute__((target("avx2"))) inline __m256i widen_low_wide(__m256i v) { return _mm256_srai_epi32(_mm256_unpacklo_epi16(v, v), 16); }
__attribute__((target("avx2"))) inline __m256i widen_high_wide(__m256i v) { return _mm256_srai_epi32(_mm256_unpackhi_epi16(v, v), 16); }

__attribute__((target("avx2"))) void store_tile_wide(uint16_t *out, int32_t pitch, int32_t red_place, int32_t green_shift,
                                                     int16_t green_top)
{
    const int32_t *ys = HNM_IXBlocks[0];
    const int32_t *us = HNM_IXBlocks[1];
    const int32_t *vs = HNM_IXBlocks[2];
    const __m256i centre = _mm256_set1_epi32(128);
    const __m128i green_count = _mm_cvtsi32_si128(green_shift);
    const __m128i red_count = _mm_cvtsi32_si128(red_place);
    for (int r = 0; r < 8; r += 2) {
        const int i = r * 8;
        const __m256i y0 = _mm256_add_epi32(_mm256_srai_epi32(load_row(ys + i), 4), centre);
        const __m256i y1 = _mm256_add_epi32(_mm256_srai_epi32(load_row(ys + i + 8), 4), centre);
        const __m256i u0 = load_row(us + i), u1 = load_row(us + i + 8);
        const __m256i v = clamp_wide(_mm256_packs_epi32(_mm256_srai_epi32(load_row(vs + i), 4),
                                                        _mm256_srai_epi32(load_row(vs + i + 8), 4)),
                                     -256, 511);
        const __m256i u = clamp_wide(_mm256_packs_epi32(_mm256_srai_epi32(u0, 4), _mm256_srai_epi32(u1, 4)), -256, 511);
        const __m256i n = _mm256_add_epi16(_mm256_slli_epi16(v, 4), _mm256_set1_epi16(8));
        const __m256i a = _mm256_sub_epi16(_mm256_srai_epi16(_mm256_mulhi_epi16(n, _mm256_set1_epi16(26215)), 2),
                                           _mm256_srai_epi16(n, 15));
        const __m256i b = _mm256_sub_epi16(_mm256_mulhi_epi16(u, _mm256_set1_epi16(21846)), _mm256_srai_epi16(u, 15));
        const __m256i red = clamp_wide(_mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(y0, widen_low_wide(a)), 3),
                                                          _mm256_srai_epi32(_mm256_add_epi32(y1, widen_high_wide(a)), 3)),
                                       0, 31);
        const __m256i taken = _mm256_add_epi16(_mm256_srai_epi16(a, 1), b);
        const __m256i green =
            clamp_wide(_mm256_packs_epi32(_mm256_sra_epi32(_mm256_sub_epi32(y0, widen_low_wide(taken)), green_count),
                                          _mm256_sra_epi32(_mm256_sub_epi32(y1, widen_high_wide(taken)), green_count)),
                       0, green_top);
        const __m256i blue =
            clamp_wide(_mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(y0, _mm256_srai_epi32(u0, 3)), 3),
                                          _mm256_srai_epi32(_mm256_add_epi32(y1, _mm256_srai_epi32(u1, 3)), 3)),
                       0, 31);
        const __m256i pixels = _mm256_permute4x64_epi64(
            _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi16(red, red_count), _mm256_slli_epi16(green, 5)), blue), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + r * pitch), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + (r + 1) * pitch), _mm256_extracti128_si256(pixels, 1));
    }
}

} // namespace
#endif

#if !defined(__SSE2__)
// The row form's own clamp: the library's template is shared with files built with the fuzzers'
// comparison tracing.
static inline int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }
#endif

// Converts the transformed tile to pixels: luminance centred on 128, block 1 the blue difference and
// block 2 the red one, clamped into the tables' ranges. The vector form does a row at a time: the
// clamped colour differences and their two table values (A and B) in 16 bits, the sums with the
// unclamped luminance in 32, narrowed with saturation before the final clamps (a value past 16 bits
// is past the clamp either way).
void HNM_IXStoreTile(uint16_t *out, int32_t pitch)
{
#if defined(__x86_64__)
    if (HNM_IXWideVectors) {
        store_tile_wide(out, pitch, s_red_place, s_green_shift, int16_t(s_green_top));
        return;
    }
#endif
    const int32_t *ys = HNM_IXBlocks[0];
    const int32_t *us = HNM_IXBlocks[1];
    const int32_t *vs = HNM_IXBlocks[2];
#if defined(__SSE2__)
    const __m128i centre = _mm_set1_epi32(128);
    const __m128i green_shift = _mm_cvtsi32_si128(s_green_shift);
    const __m128i red_place = _mm_cvtsi32_si128(s_red_place);
    for (int r = 0; r < 8; r++) {
        const int i = r * 8;
        const __m128i y0 = _mm_add_epi32(_mm_srai_epi32(load4(ys + i), 4), centre);
        const __m128i y1 = _mm_add_epi32(_mm_srai_epi32(load4(ys + i + 4), 4), centre);
        const __m128i u0 = load4(us + i), u1 = load4(us + i + 4);
        const __m128i v = clamp16(_mm_packs_epi32(_mm_srai_epi32(load4(vs + i), 4), _mm_srai_epi32(load4(vs + i + 4), 4)),
                                  -256, 511);
        const __m128i u = clamp16(_mm_packs_epi32(_mm_srai_epi32(u0, 4), _mm_srai_epi32(u1, 4)), -256, 511);
        const __m128i a = divide_by_10(_mm_add_epi16(_mm_slli_epi16(v, 4), _mm_set1_epi16(8)));
        const __m128i b = divide_by_3(u);
        const __m128i red = clamp16(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(y0, widen_low(a)), 3),
                                                    _mm_srai_epi32(_mm_add_epi32(y1, widen_high(a)), 3)),
                                    0, 31);
        const __m128i taken = _mm_add_epi16(_mm_srai_epi16(a, 1), b);
        const __m128i green = clamp16(_mm_packs_epi32(_mm_sra_epi32(_mm_sub_epi32(y0, widen_low(taken)), green_shift),
                                                      _mm_sra_epi32(_mm_sub_epi32(y1, widen_high(taken)), green_shift)),
                                      0, int16_t(s_green_top));
        const __m128i blue = clamp16(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(y0, _mm_srai_epi32(u0, 3)), 3),
                                                     _mm_srai_epi32(_mm_add_epi32(y1, _mm_srai_epi32(u1, 3)), 3)),
                                     0, 31);
        const __m128i pixels = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(red, red_place), _mm_slli_epi16(green, 5)), blue);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + r * pitch), pixels);
    }
#else
    for (int r = 0; r < 8; r++) {
        uint16_t *row = out + r * pitch;
        for (int c = 0; c < 8; c++) {
            const int i = r * 8 + c;
            const int32_t y = (ys[i] >> 4) + 128;
            const int32_t v = Clamp(vs[i] >> 4, -256, 511);
            const int32_t u = Clamp(us[i] >> 4, -256, 511);
            const int32_t a = s_table_a[v + 256];
            const int32_t red = Clamp((y + a) >> 2, -64, 127);
            const int32_t green = Clamp((y - (a >> 1) - s_table_b[u + 256]) >> 2, -64, 127);
            const int32_t blue = Clamp((y + (us[i] >> 3)) >> 2, -64, 127);
            row[c] = uint16_t(s_red[red + 64] | s_green[green + 64] | s_blue[blue + 64]);
        }
    }
#endif
}

// Decodes one coded tile into out, rows pitch pixels apart (640 in a film frame).
void HNM_IXDecodeTile(uint16_t *out, int32_t pitch)
{
    HNM_IXReadBlocks();
    for (int c = 0; c < 3; c++) {
        HNM_IXInverseDCT(HNM_IXBlocks[c], HNM_IXBlockMask[c]);
    }
    HNM_IXStoreTile(out, pitch);
}
