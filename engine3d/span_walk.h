// The stepping that span routines of several families share: the affine walk of u and v, the carry
// addressing of 8-bit fractions, and the perspective walk for routines that draw its texels their own way;
// and the short affine and Gouraud spans, which both their table entries and the opaque list's walk draw.
#pragma once
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <type_traits>

#include "engine3d/span_routines.h"

// Values are given at the edge's column; a span that starts right of it moves them on by whole columns,
// one that starts at or left of it takes them as they are. Sums wrap at 32 bits.
struct Span_Affine_Walk {
    uint32_t u, v, du, dv;
    int32_t dx; // columns from the edge to x start, when positive; else 0

    Span_Affine_Walk(const uint8_t *s, int32_t x_start)
    {
        dx = x_start - (P_Get32(s + SURF_X) >> 12);
        if (dx < 0) {
            dx = 0;
        }
        du = uint32_t(P_Get32(s + SURF_U_X));
        dv = uint32_t(P_Get32(s + SURF_V_X));
        u = uint32_t(P_Get32(s + SURF_U)) + uint32_t(dx) * du;
        v = uint32_t(P_Get32(s + SURF_V)) + uint32_t(dx) * dv;
    }

    // The offset of the current texel: whole v rows of 256 plus whole u, so that u past 255 runs into
    // the next row. It is kept inside the 64 KB map, which changes no read that lay inside it.
    // (Whole v times 256 is v shifted down by 8 with its low byte cleared.)
    uint32_t Texel() const { return ((uint32_t(int32_t(v) >> 8) & 0xFFFFFF00u) + uint32_t(int32_t(u) >> 16)) & 0xFFFF; }

    void Step()
    {
        u += du;
        v += dv;
    }
};

#if defined(__SSE2__)
// u and v of four pixels in 32-bit lanes, and their steps over four pixels: where the groups of eight
// of Span_Affine_Lanes8 stand.
struct Span_Affine_Lanes {
    __m128i u, v, du4, dv4;
};

// The lanes of the pixel `a` stands at and the three after it.
inline Span_Affine_Lanes Span_Affine_Lanes_At(const Span_Affine_Walk &a)
{
    // Lane k gets k steps: one step in the odd lanes, two more in the upper two, from the steps in every
    // lane and their doubles; four steps are the doubles doubled.
    const __m128i odd = _mm_setr_epi32(0, -1, 0, -1), upper = _mm_setr_epi32(0, 0, -1, -1);
    const __m128i du = _mm_set1_epi32(int32_t(a.du)), dv = _mm_set1_epi32(int32_t(a.dv));
    const __m128i du2 = _mm_add_epi32(du, du), dv2 = _mm_add_epi32(dv, dv);
    const __m128i ku = _mm_add_epi32(_mm_and_si128(du, odd), _mm_and_si128(du2, upper));
    const __m128i kv = _mm_add_epi32(_mm_and_si128(dv, odd), _mm_and_si128(dv2, upper));
    return {_mm_add_epi32(_mm_set1_epi32(int32_t(a.u)), ku), _mm_add_epi32(_mm_set1_epi32(int32_t(a.v)), kv),
            _mm_add_epi32(du2, du2), _mm_add_epi32(dv2, dv2)};
}

// The same lanes moved on by n pixels (u and v plus n steps, wrapping at 32 bits as stepping does).
inline Span_Affine_Lanes Span_Affine_Lanes_On(const Span_Affine_Lanes &l, const Span_Affine_Walk &a, int32_t n)
{
    return {_mm_add_epi32(l.u, _mm_set1_epi32(int32_t(uint32_t(n) * a.du))),
            _mm_add_epi32(l.v, _mm_set1_epi32(int32_t(uint32_t(n) * a.dv))), l.du4, l.dv4};
}

// A texel's offset in the 64 KB map from u and v shifted up by 8: u's top 16 bits plus v's top byte as
// the row, the short spans' form of the walk's offset (one add and a shift a pixel).
inline uint32_t Span_Texel_Offset_V8(uint32_t u, uint32_t v8) { return (u + (v8 & 0xFF000000u)) >> 16; }

// The texel offsets of four lanes of u and v, as Texel() forms them: in lanes of 32 bits, the offsets
// kept inside the map are their low halves, the even 16-bit lanes.
inline __m128i Span_Affine_Offsets(__m128i u, __m128i v)
{
    return _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(v, 8), _mm_set1_epi32(int32_t(0xFFFFFF00u))), _mm_srai_epi32(u, 16));
}

// Walks `groups` groups of eight pixels from the lanes and leaves them after the last, calling f and
// done as Span_Affine_Groups8 does.
template <class F, class D> inline void Span_Affine_Lanes8(Span_Affine_Lanes &l, int32_t groups, F &&f, D &&done)
{
    const auto offsets = Span_Affine_Offsets;
    __m128i u0 = l.u, v0 = l.v;
    for (int32_t g = 0; g < groups; g++) {
        const __m128i u1 = _mm_add_epi32(u0, l.du4), v1 = _mm_add_epi32(v0, l.dv4);
        const __m128i lo = offsets(u0, v0), hi = offsets(u1, v1);
        const int32_t k = g * 8;
        f(std::integral_constant<int, 0>{}, k + 0, uint32_t(_mm_extract_epi16(lo, 0)));
        f(std::integral_constant<int, 1>{}, k + 1, uint32_t(_mm_extract_epi16(lo, 2)));
        f(std::integral_constant<int, 2>{}, k + 2, uint32_t(_mm_extract_epi16(lo, 4)));
        f(std::integral_constant<int, 3>{}, k + 3, uint32_t(_mm_extract_epi16(lo, 6)));
        f(std::integral_constant<int, 4>{}, k + 4, uint32_t(_mm_extract_epi16(hi, 0)));
        f(std::integral_constant<int, 5>{}, k + 5, uint32_t(_mm_extract_epi16(hi, 2)));
        f(std::integral_constant<int, 6>{}, k + 6, uint32_t(_mm_extract_epi16(hi, 4)));
        f(std::integral_constant<int, 7>{}, k + 7, uint32_t(_mm_extract_epi16(hi, 6)));
        done(k);
        u0 = _mm_add_epi32(u1, l.du4);
        v0 = _mm_add_epi32(v1, l.dv4);
    }
    l.u = u0;
    l.v = v0;
}
#endif

// Walks `groups` groups of eight pixels from where `a` stands and leaves `a` after the last. For each
// pixel k = 0 .. 8 * groups - 1 in order it calls f(lane, k, offset), lane k % 8 as a type's constant
// (std::integral_constant) and offset the one Texel() gives; after each group it calls done(first k).
// The offsets of eight pixels are formed at once in vector lanes: u and v of pixel k are the start plus
// k steps, which wraps at 32 bits exactly as stepping one at a time does.
template <class F, class D> inline void Span_Affine_Groups8(Span_Affine_Walk &a, int32_t groups, F &&f, D &&done)
{
#if defined(__SSE2__)
    Span_Affine_Lanes lanes = Span_Affine_Lanes_At(a);
    Span_Affine_Lanes8(lanes, groups, f, done);
    a.u += uint32_t(8 * groups) * a.du;
    a.v += uint32_t(8 * groups) * a.dv;
#else
    using L0 = std::integral_constant<int, 0>;
    using L1 = std::integral_constant<int, 1>;
    using L2 = std::integral_constant<int, 2>;
    using L3 = std::integral_constant<int, 3>;
    using L4 = std::integral_constant<int, 4>;
    using L5 = std::integral_constant<int, 5>;
    using L6 = std::integral_constant<int, 6>;
    using L7 = std::integral_constant<int, 7>;
    for (int32_t g = 0; g < groups; g++) {
        const int32_t k = g * 8;
        f(L0{}, k + 0, a.Texel()), a.Step();
        f(L1{}, k + 1, a.Texel()), a.Step();
        f(L2{}, k + 2, a.Texel()), a.Step();
        f(L3{}, k + 3, a.Texel()), a.Step();
        f(L4{}, k + 4, a.Texel()), a.Step();
        f(L5{}, k + 5, a.Texel()), a.Step();
        f(L6{}, k + 6, a.Texel()), a.Step();
        f(L7{}, k + 7, a.Texel()), a.Step();
        done(k);
    }
#endif
}

// Carry addressing of u and v in 24.8 (8-bit fractions): whole v rows of 256 plus whole u, u past 255
// running into the next row; kept inside the 64 KB map.
inline uint32_t Span_Carry_Texel(uint32_t u, uint32_t v)
{
    return (uint32_t(int32_t(v) >> 8) * 256 + uint32_t(int32_t(u) >> 8)) & 0xFFFF;
}

// The texels of a span under the perspective segment scheme of Span_Persp with carry addressing, in
// pixel order into texels[0 .. count - 1]. The keyed perspective type draws from them.
void Span_Persp_Texels(const uint8_t *s, int32_t count, int32_t x_start, uint8_t *texels);

// The shortest affine span drawn in groups of eight.
constexpr int32_t Span_Affine_Group_Threshold = 16;

// Draws an affine span of Span_Affine_Group_Threshold pixels or more in groups of eight; `s` is the edge
// that opens the piece. Kept out of line, so that a short span's caller saves no registers for it.
[[gnu::noinline]] void Span_Affine_Long(uint16_t *dst, int32_t count, int32_t x_start, const uint8_t *s);

// Draws an affine span of 1 to Span_Affine_Group_Threshold - 1 pixels a pixel at a time; `s` is the edge
// that opens the piece. v is stepped shifted up by 8, which leaves the low byte of its whole part in the
// top byte: added to u, that byte lands on the row of the texel's offset, so the offset is one add and a
// shift, the same offset modulo the 64 KB map as Texel() gives. Inline, so that the opaque list's walk
// draws such spans without a call; `base` is the work area's start, which the caller holds.
[[gnu::always_inline]] inline void Span_Affine_Short(uint16_t *dst, int32_t count, int32_t x_start, const uint8_t *base,
                                                     const uint8_t *s)
{
    const uint8_t *const texels = base + uint32_t(P_Get32(s + SURF_TEXTURE));
    const uint8_t *const colours = texels - SPAN_SHADE_TABLE_BYTES + uint32_t(s[SURF_SHADE]) * 1024 + 2;
    // As Span_Affine_Walk: a span that starts right of the edge's column moves on by whole columns.
    const int32_t dx = x_start - (P_Get32(s + SURF_X) >> 12);
    const uint32_t du = uint32_t(P_Get32(s + SURF_U_X)), dv8 = uint32_t(P_Get32(s + SURF_V_X)) << 8;
    uint32_t u = uint32_t(P_Get32(s + SURF_U)), v8 = uint32_t(P_Get32(s + SURF_V)) << 8;
    if (dx > 0) {
        u += uint32_t(dx) * du;
        v8 += uint32_t(dx) * dv8;
    }
    const auto pixel = [&](int32_t i) {
        dst[i] = Span_Row_Colour(colours, texels[Span_Texel_Offset_V8(u, v8)]);
        u += du;
        v8 += dv8;
    };
    // The first pixel, then the rest of a span of up to seven pixels (nearly all of a mesh's) by an
    // instance for their number, unrolled, so that no pixel tests the count.
    pixel(0);
    const auto rest = [&](auto n) {
#pragma GCC unroll 8
        for (int32_t i = 1; i <= decltype(n)::value; i++) {
            pixel(i);
        }
    };
    switch (count) {
    case 1: break;
    case 2: rest(std::integral_constant<int32_t, 1>{}); break;
    case 3: rest(std::integral_constant<int32_t, 2>{}); break;
    case 4: rest(std::integral_constant<int32_t, 3>{}); break;
    case 5: rest(std::integral_constant<int32_t, 4>{}); break;
    case 6: rest(std::integral_constant<int32_t, 5>{}); break;
    case 7: rest(std::integral_constant<int32_t, 6>{}); break;
    default:
        for (int32_t i = 1; i < count && i < Span_Affine_Group_Threshold - 1; i++) {
            pixel(i);
        }
        break;
    }
}

// A Gouraud span that the short instances of Span_Affine_Gouraud_At do not draw: longer than they go, or
// with a shade that leaves the table's rows somewhere along it. It starts from the values the caller has
// read: the texels, u, v shifted up by 8 and the shade where the span starts, with their steps per
// column. Kept out of line, so that the short spans' path saves fewer registers for it.
[[gnu::noinline]] void Span_Affine_Gouraud_Wide(uint16_t *dst, int32_t count, const uint8_t *texels, uint32_t u,
                                                uint32_t v8, uint32_t shade, uint32_t du, uint32_t dv8, uint32_t ds);

// The Gouraud span (types 22 and 30) of the edge at `s`, `base` the work area's start, which the caller
// holds. Inline, so that the opaque list's walk draws a lit mesh's spans without a call.
[[gnu::always_inline]] inline void Span_Affine_Gouraud_At(uint16_t *dst, int32_t count, int32_t x_start,
                                                          const uint8_t *base, const uint8_t *s)
{
    // A lit mesh's spans are a few pixels each, nearly all with their shade inside the table's rows: such
    // a span is drawn by an instance for its length, without a loop, and from as few values as the
    // pixels need (the shading table found from the texels), so that the call saves few registers.
    const uint8_t *texels = base + uint32_t(P_Get32(s + SURF_TEXTURE));
    const uint32_t ds = uint32_t(P_Get32(s + SURF_GOURAUD_SHADE_X));
    const uint32_t du = uint32_t(P_Get32(s + SURF_U_X)), dv8 = uint32_t(P_Get32(s + SURF_V_X)) << 8;
    uint32_t shade0 = uint32_t(P_Get32(s + SURF_GOURAUD_SHADE));
    uint32_t u0 = uint32_t(P_Get32(s + SURF_U));
    uint32_t v80 = uint32_t(P_Get32(s + SURF_V)) << 8;
    // As Span_Affine_Walk: a span that starts right of the edge's column moves on by whole columns (a
    // mesh's spans start at their edge's column).
    const int32_t dx = x_start - (P_Get32(s + SURF_X) >> 12);
    if (dx > 0) [[unlikely]] {
        shade0 += uint32_t(dx) * ds;
        u0 += uint32_t(dx) * du;
        v80 += uint32_t(dx) * dv8;
    }
    // True when drawn: the shade of the first pixel and of the last inside the 32 rows holds it inside
    // them in between without wrapping; the row's offset in the table is then the shade shifted down to
    // 1024 a row.
    const auto pixels = [&](auto n) {
        constexpr int32_t length = decltype(n)::value;
        if (uint64_t(int64_t(int32_t(shade0)) + int64_t(length - 1) * int32_t(ds)) >= (32u << 16)) {
            return false;
        }
        uint32_t u = u0, v8 = v80, shade = shade0;
#pragma GCC unroll 8
        for (int32_t i = 0; i < length; i++, u += du, v8 += dv8, shade += ds) {
            const uint8_t texel = texels[Span_Texel_Offset_V8(u, v8)];
            dst[i] = Span_Row_Colour(texels - SPAN_SHADE_TABLE_BYTES + 2 + ((shade >> 6) & ~0x3FFu), texel);
        }
        return true;
    };
    if (shade0 < (32u << 16)) {
        switch (count) {
        case 1: if (pixels(std::integral_constant<int32_t, 1>{})) return; break;
        case 2: if (pixels(std::integral_constant<int32_t, 2>{})) return; break;
        case 3: if (pixels(std::integral_constant<int32_t, 3>{})) return; break;
        case 4: if (pixels(std::integral_constant<int32_t, 4>{})) return; break;
        case 5: if (pixels(std::integral_constant<int32_t, 5>{})) return; break;
        case 6: if (pixels(std::integral_constant<int32_t, 6>{})) return; break;
        case 7: if (pixels(std::integral_constant<int32_t, 7>{})) return; break;
        default: break;
        }
    }
    Span_Affine_Gouraud_Wide(dst, count, texels, u0, v80, shade0, du, dv8, ds);
}
