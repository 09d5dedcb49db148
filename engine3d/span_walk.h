// The stepping that span routines of several families share: the affine walk of u and v, the carry
// addressing of 8-bit fractions, and the perspective walk for routines that draw its texels their own way.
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
