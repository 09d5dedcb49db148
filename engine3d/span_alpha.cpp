// Spans blended with the frame at one of 32 alpha levels, and the builders of the colour-scaling
// tables for the two frame-buffer formats. The spans compute what the tables hold, channel by channel,
// eight pixels at a time: each channel times its factor, shifted down and rounded down on its own.
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine3d/span_walk.h"

uint32_t SPAN_ScaleTables[SCALE_TABLE_COUNT][32][256];
int32_t SPAN_ScaleFormat = -1;

namespace {

// One level's entries of the three tables of one side (source or destination) at factor f.
void Fill_Level(uint32_t (&blue)[256], uint32_t (&green)[256], uint32_t (&red)[256], uint32_t f, bool rgb555)
{
    auto scaled = [f](uint32_t channel, uint32_t top, uint32_t shift) {
        const uint32_t v = (channel * f) >> shift;
        return v > top ? top : v;
    };
    for (uint32_t byte = 0; byte < 256; byte++) {
        blue[byte] = scaled(byte & 31, 31, 5);
        if (rgb555) {
            green[byte] = scaled(byte & 31, 31, 5) << 5;
            red[byte] = scaled((byte >> 2) & 31, 31, 5) << 10;
        } else {
            green[byte] = scaled(byte & 63, 63, 6) << 6;
            red[byte] = scaled((byte >> 3) & 31, 31, 5) << 11;
        }
    }
}

void Fill_Level_Factors(bool rgb555);

void Build(bool rgb555)
{
    for (uint32_t k = 0; k < 32; k++) {
        auto &t = SPAN_ScaleTables;
        Fill_Level(t[SCALE_DST_BLUE][k], t[SCALE_DST_GREEN][k], t[SCALE_DST_RED][k], 32 - k, rgb555);
        Fill_Level(t[SCALE_SRC_BLUE][k], t[SCALE_SRC_GREEN][k], t[SCALE_SRC_RED][k], k, rgb555);
    }
    Fill_Level_Factors(rgb555);
    SPAN_ScaleFormat = rgb555 ? 1 : 0;
}

// Levels above 31 would index past the tables' 32 rows; they blend as 31.
inline uint32_t Alpha_Level(uint32_t level) { return level > 31 ? 31 : level; }

// Source colours of a whole span, staged before they are blended. The span routines are not
// re-entrant, so one buffer serves them all; it grows to the longest span met.
uint16_t *Stage(int32_t count)
{
    static std::vector<uint16_t> stage(640);
    if (stage.size() < size_t(count)) {
        stage.resize(size_t(count));
    }
    return stage.data();
}

// Where a format keeps its channels: red and green as masks, read by a high multiply that scales the
// field down to the channel times the factor over 32 (green over 64 in RGB565, as its table has it);
// blue in the low five bits of both.
struct Layout {
    uint16_t red_mask, green_mask;
    uint16_t red_mul, green_mul; // per unit of factor
    int red_at, green_at;        // where the scaled channels go
};
constexpr Layout kLayout565 = {0xF800, 0x07E0, 1, 32, 11, 6};
constexpr Layout kLayout555 = {0x7C00, 0x03E0, 2, 64, 10, 5};

// One pixel: s over d at level k (0..31).
inline uint16_t Blend_Pixel(const Layout &l, uint32_t s, uint32_t d, uint32_t k)
{
    const uint32_t j = 32 - k;
    const uint32_t red = (((s & l.red_mask) * k * l.red_mul) >> 16) + (((d & l.red_mask) * j * l.red_mul) >> 16);
    const uint32_t green = (((s & l.green_mask) * k * l.green_mul) >> 16) + (((d & l.green_mask) * j * l.green_mul) >> 16);
    const uint32_t blue = (((s & 31) * k) >> 5) + (((d & 31) * j) >> 5);
    return uint16_t(red << l.red_at | green << l.green_at | blue);
}

#if defined(__SSE2__)
// A level's multipliers in 16-bit lanes: k and 32 - k, which scale blue, and each times the red and
// the green multiplier.
struct Blend_Factors {
    __m128i k, j, red_k, red_j, green_k, green_j;
};

inline Blend_Factors Factors_Of(const Layout &l, __m128i k)
{
    const __m128i j = _mm_sub_epi16(_mm_set1_epi16(32), k);
    const __m128i red_mul = _mm_set1_epi16(int16_t(l.red_mul)), green_mul = _mm_set1_epi16(int16_t(l.green_mul));
    return {k, j, _mm_mullo_epi16(k, red_mul), _mm_mullo_epi16(j, red_mul), _mm_mullo_epi16(k, green_mul), _mm_mullo_epi16(j, green_mul)};
}

// Eight pixels, each at the level its lane of the factors holds.
inline __m128i Blend8(const Layout &l, __m128i s, __m128i d, const Blend_Factors &f)
{
    const __m128i red_mask = _mm_set1_epi16(int16_t(l.red_mask)), green_mask = _mm_set1_epi16(int16_t(l.green_mask));
    const __m128i red = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(s, red_mask), f.red_k), _mm_mulhi_epu16(_mm_and_si128(d, red_mask), f.red_j));
    const __m128i green =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(s, green_mask), f.green_k), _mm_mulhi_epu16(_mm_and_si128(d, green_mask), f.green_j));
    // Blue shifted to the top of the lane: its high product with the level is blue times the level over 32.
    const __m128i blue = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(s, 11), f.k), _mm_mulhi_epu16(_mm_slli_epi16(d, 11), f.j));
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi16(red, _mm_cvtsi32_si128(l.red_at)),
                                     _mm_sll_epi16(green, _mm_cvtsi32_si128(l.green_at))),
                        blue);
}

// Eight pixels, each at its own level k (0..31, one per lane).
inline __m128i Blend8(const Layout &l, __m128i s, __m128i d, __m128i k) { return Blend8(l, s, d, Factors_Of(l, k)); }

// Every level's factors for the format the tables were last built for, so that a span of one level
// reads them instead of forming them.
Blend_Factors Level_Factors[32];
#endif

void Fill_Level_Factors([[maybe_unused]] bool rgb555)
{
#if defined(__SSE2__)
    for (int32_t k = 0; k < 32; k++) {
        Level_Factors[k] = Factors_Of(rgb555 ? kLayout555 : kLayout565, _mm_set1_epi16(int16_t(k)));
    }
#endif
}

// The spans' blend over a run of pixels. `src` gives each source colour (or one colour for all when
// `src_step` is 0); `levels`, when given, each pixel's level in its high byte (levels above 31 blend
// as 31), otherwise every pixel blends at `level`. Before any table is built the blends give black,
// as the empty tables do.
void Blend_Run(uint16_t *dst, const uint16_t *src, int32_t src_step, const uint16_t *levels, uint32_t level, int32_t count)
{
    if (SPAN_ScaleFormat < 0) {
        std::memset(dst, 0, size_t(count) * 2);
        return;
    }
    const Layout &l = SPAN_ScaleFormat == 1 ? kLayout555 : kLayout565;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i one_level = _mm_set1_epi16(int16_t(Alpha_Level(level)));
    const __m128i top = _mm_set1_epi16(31);
    // Eight pixels from src_at, dst_at and levels_at, which are all at pixel i or all in spare lanes.
    const auto blend8 = [&](const uint16_t *src_at, const uint16_t *dst_at, const uint16_t *levels_at) {
        const __m128i s = src_step ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(src_at)) : _mm_set1_epi16(int16_t(*src));
        __m128i k = one_level;
        if (levels) {
            // min(level, 31) on unsigned 16-bit lanes, with SSE2's signed compare: the levels are below 256.
            const __m128i raw = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(levels_at)), 8);
            const __m128i over = _mm_cmpgt_epi16(raw, top);
            k = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, raw));
        }
        return Blend8(l, s, _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst_at)), k);
    };
    if (count >= 8) {
        // The last eight pixels are blended from the frame's pixels before any is written: where they
        // overlap the last whole group they give the same values, so the span ends without a pixel loop.
        const int32_t last = count - 8;
        const __m128i end = blend8(src + src_step * last, dst + last, levels ? levels + last : nullptr);
        for (; i + 8 <= count; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), blend8(src + src_step * i, dst + i, levels ? levels + i : nullptr));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + last), end);
        return;
    }
    // A span shorter than eight: its pixels in spare lanes.
    alignas(16) uint16_t s8[8] = {}, d8[8] = {}, l8[8] = {};
    for (int32_t k = 0; k < count; k++) {
        s8[k] = src[src_step * k];
        d8[k] = dst[k];
        l8[k] = levels ? levels[k] : 0;
    }
    _mm_store_si128(reinterpret_cast<__m128i *>(d8), blend8(s8, d8, l8));
    for (int32_t k = 0; k < count; k++) {
        dst[k] = d8[k];
    }
    return;
#endif
    for (; i < count; i++) {
        const uint32_t k = Alpha_Level(levels ? uint32_t(levels[i] >> 8u) : level);
        dst[i] = Blend_Pixel(l, src[src_step * i], dst[i], k);
    }
}

void Blend_Span(uint16_t *dst, const uint16_t *src, int32_t count, uint32_t level)
{
    Blend_Run(dst, src, 1, nullptr, level, count);
}

// 16-bit texels: the low byte through the shading row, the high byte the pixel's own alpha. The
// shaded colours go to the stage's second half, after the texels that keep the levels.
void Blend_Texels(uint16_t *dst, uint16_t *texels, int32_t count, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    const uint32_t row = s[SURF_SHADE];
    uint16_t *shaded = texels + count;
    for (int32_t i = 0; i < count; i++) {
        shaded[i] = Span_Shade(tex, row, uint8_t(texels[i]));
    }
    Blend_Run(dst, shaded, 1, texels, 0, count);
}

} // namespace

void Build_Shade_Tables() { Build(true); }

void Build_Shade_Tables_565() { Build(false); }

void Span_Check_Format(int32_t rgb555)
{
    const int32_t format = rgb555 == 1 ? 1 : 0;
    if (format != SPAN_ScaleFormat) {
        Build(format == 1);
    }
}

#if defined(__SSE2__)
namespace {

// Eight lanes from kKeepLanes + n: all ones in the first 8 - n, which a span of n pixels (1 .. 7) that
// ends the eight leaves as they were; none from kKeepLanes + 8.
alignas(16) const uint16_t kKeepLanes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// The affine alpha span in one pass: each group of eight texels goes through the shading row into
// vector lanes and is blended there, with no staged colours. The offsets are those Span_Affine reads
// (Span_Affine_Groups8), so the pixels are the same as its colours blended by Blend_Run. Every span takes
// one way: the eight pixels of the row that end with it are blended from the frame before any group is
// written, as Blend_Run ends a span, with the lanes before a span shorter than eight put back as they
// were read (blended from texels the walk would reach before it); then the whole groups before those
// eight, and the eight last. Spans are short and of every length, so a choice by length (the last four
// alone, the short spans apart) mispredicts more than the lanes it saves cost. Only a span that ends in
// the row's first seven columns is blended in spare lanes (the offsets past its end stay inside the
// map). dst is column x_start of the row, as the span list draws it.
template <bool Rgb555> void Alpha_Affine(uint16_t *dst, int32_t count, int32_t x_start, const uint8_t *s)
{
    const Layout &l = Rgb555 ? kLayout555 : kLayout565;
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    const Blend_Factors &level = Level_Factors[Alpha_Level(s[SURF_COLOUR + 1])];
    Span_Affine_Walk a(s, x_start);
    __m128i colour8 = _mm_setzero_si128();
    const auto gather = [&](auto lane, int32_t, uint32_t at) {
        colour8 = _mm_insert_epi16(colour8, Span_Row_Colour(colours, tex.texels[at]), decltype(lane)::value);
    };
    const auto load = [](const uint16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    const auto store = [](uint16_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); };
    if (count < 1) {
        return;
    }
    if (x_start + count < 8) {
        alignas(16) uint16_t d8[8] = {};
        std::memcpy(d8, dst, size_t(count) * 2);
        Span_Affine_Groups8(a, 1, gather, [](int32_t) {});
        _mm_store_si128(reinterpret_cast<__m128i *>(d8), Blend8(l, colour8, _mm_load_si128(reinterpret_cast<const __m128i *>(d8)), level));
        std::memcpy(dst, d8, size_t(count) * 2);
        return;
    }
    Span_Affine_Lanes lanes = Span_Affine_Lanes_At(a);
    uint16_t *const last = dst + count - 8;
    Span_Affine_Lanes from = Span_Affine_Lanes_On(lanes, a, count - 8);
    Span_Affine_Lanes8(from, 1, gather, [](int32_t) {});
    const __m128i d = load(last);
    const __m128i keep = load(kKeepLanes + (count < 8 ? count : 8));
    const __m128i end = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, Blend8(l, colour8, d, level)));
    // The whole groups before the last eight: a span of 8 k pixels ends with its k-th group.
    Span_Affine_Lanes8(lanes, (count - 1) / 8, gather, [&](int32_t at) { store(dst + at, Blend8(l, colour8, load(dst + at), level)); });
    store(last, end);
}

} // namespace
#endif

namespace {

// The affine alpha span through the stage: before a format's tables are built (black), and without SSE2.
[[gnu::noinline]] void Alpha_Affine_Staged(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    uint16_t *src = Stage(count);
    Span_Affine(src, count, x_start, surface);
    Blend_Span(dst, src, count, W_Ptr(surface)[SURF_COLOUR + 1]);
}

} // namespace

void Span_Alpha_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
#if defined(__SSE2__)
    if (SPAN_ScaleFormat == 0) {
        return Alpha_Affine<false>(dst, count, x_start, W_Ptr(surface));
    }
    if (SPAN_ScaleFormat == 1) {
        return Alpha_Affine<true>(dst, count, x_start, W_Ptr(surface));
    }
#endif
    Alpha_Affine_Staged(dst, count, x_start, surface);
}

void Span_Alpha_Persp(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    uint16_t *src = Stage(count);
    Span_Persp(src, count, x_start, surface);
    Blend_Span(dst, src, count, W_Ptr(surface)[SURF_LEVEL]);
}

void Span_Texel_Alpha_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    uint16_t *texels = Stage(2 * count);
    Span_Affine_Hicolour(texels, count, x_start, surface);
    Blend_Texels(dst, texels, count, surface);
}

void Span_Texel_Alpha_Persp(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    uint16_t *texels = Stage(2 * count);
    Span_Persp_Hicolour(texels, count, x_start, surface);
    Blend_Texels(dst, texels, count, surface);
}

void Span_Alpha_Flat(uint16_t *dst, int32_t count, int32_t, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    uint16_t colour;
    std::memcpy(&colour, s + SURF_COLOUR, 2);
    Blend_Run(dst, &colour, 0, nullptr, s[SURF_LEVEL], count);
}
