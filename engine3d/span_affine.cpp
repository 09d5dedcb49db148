// Affine textured spans: u and v step linearly across the span in 16.16 texels.
#include "engine3d/span_walk.h"

using Affine = Span_Affine_Walk;

// Its texel offsets eight at a time (Span_Affine_Groups8), its last eight too, over pixels the groups
// before may have written already with the same colours.
void Span_Affine_Long(uint16_t *dst, int32_t count, int32_t x_start, const uint8_t *s)
{
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    Affine a(s, x_start);
    const Affine start = a;
    const auto put = [&](uint16_t *out) {
        return [&colours, &tex, out](auto, int32_t k, uint32_t at) { out[k] = Span_Row_Colour(colours, tex.texels[at]); };
    };
    Span_Affine_Groups8(a, count / 8, put(dst), [](int32_t) {});
    if (count % 8 != 0) {
        Affine last = start;
        last.u = start.u + uint32_t(count - 8) * start.du;
        last.v = start.v + uint32_t(count - 8) * start.dv;
        Span_Affine_Groups8(last, 1, put(dst + count - 8), [](int32_t) {});
    }
}

void Span_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    // A listed span always names its edge: the base is added without W_Ptr's test for none, and the
    // texture's offset then adds to the same base read once.
    assert(surface != 0 && surface <= Work_Size);
    const uint8_t *s = Work_Area + surface;
    // On a short span the set-up of the vector lanes costs more than it saves. A count below 1 draws
    // nothing.
    if (uint32_t(count - 1) < uint32_t(Span_Affine_Group_Threshold - 1)) {
        Span_Affine_Short(dst, count, x_start, Work_Area, s);
    } else if (count > 0) {
        Span_Affine_Long(dst, count, x_start, s);
    }
}

void Span_Affine_Hicolour(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    const Span_Texture tex = Span_Get_Texture(W_Ptr(surface));
    Affine a(W_Ptr(surface), x_start);
    for (int32_t i = 0; i < count; i++, a.Step()) {
        // Two bytes a texel: the byte offset is kept inside the 64 KB map, so the index wraps at 0x8000.
        const uint32_t at = (a.Texel() * 2) & 0xFFFF;
        dst[i] = uint16_t(tex.texels[at] | (tex.texels[at + 1] << 8));
    }
}

void Span_Blend_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    Affine a(s, x_start);
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time: the colours gathered into vector lanes, each pixel's pair mask by its
    // address, which repeats from group to group; the first pixel of the span keeps blue whole.
    const int32_t whole = count / 8;
    if (count >= Span_Affine_Group_Threshold) {
        const bool odd = (reinterpret_cast<uintptr_t>(dst) & 2) != 0;
        const __m128i masks = odd ? _mm_setr_epi16(-0x822, -0x821, -0x822, -0x821, -0x822, -0x821, -0x822, -0x821)
                                  : _mm_setr_epi16(-0x821, -0x822, -0x821, -0x822, -0x821, -0x822, -0x821, -0x822);
        const __m128i first = _mm_insert_epi16(masks, 0xF7DF, 0);
        const __m128i one = _mm_set1_epi16(1);
        __m128i colour8 = _mm_setzero_si128();
        Span_Affine_Groups8(
            a, whole,
            [&](auto lane, int32_t, uint32_t at) {
                colour8 = _mm_insert_epi16(colour8, Span_Row_Colour(colours, tex.texels[at]), decltype(lane)::value);
            },
            [&](int32_t k) {
                __m128i *out = reinterpret_cast<__m128i *>(dst + k);
                const __m128i m = k == 0 ? first : masks;
                const __m128i x = _mm_and_si128(colour8, m), y = _mm_and_si128(_mm_loadu_si128(out), m);
                // (x + y) / 2 over 17 bits, in 16-bit lanes.
                const __m128i half = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(x, 1), _mm_srli_epi16(y, 1)),
                                                   _mm_and_si128(_mm_and_si128(x, y), one));
                _mm_storeu_si128(out, half);
            });
        i = whole * 8;
    }
#endif
    for (; i < count; i++, a.Step()) {
        dst[i] = Span_Half_Sum(Span_Row_Colour(colours, tex.texels[a.Texel()]), dst[i], Span_Pair_Mask(dst, i));
    }
}

void Span_Key_Blend_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    Affine a(s, x_start);
    for (int32_t i = 0; i < count; i++, a.Step()) {
        const uint8_t texel = tex.texels[a.Texel()];
        if (texel != 0) {
            dst[i] = Span_Half_Sum(Span_Row_Colour(colours, texel), dst[i], 0xF7DF);
        }
    }
}

// The Gouraud spans that the short instances do not draw, from the values they read.
void Span_Affine_Gouraud_Wide(uint16_t *dst, int32_t count, const uint8_t *texels, uint32_t u, uint32_t v8,
                               uint32_t shade, uint32_t du, uint32_t dv8, uint32_t ds)
{
    const uint8_t *const shades = texels - SPAN_SHADE_TABLE_BYTES;
    // Where the shade stays inside the 32 rows from the first pixel to the last without wrapping, it
    // needs no holding, and the row's offset in the table is the shade shifted down to 1024 a row.
    const int64_t last = int64_t(int32_t(shade)) + int64_t(count - 1) * int32_t(ds);
    if (int32_t(shade) >= 0 && int32_t(shade) < (32 << 16) && last >= 0 && last < (32 << 16)) {
        for (int32_t i = 0; i < count; i++, u += du, v8 += dv8, shade += ds) {
            dst[i] = Span_Row_Colour(shades + 2 + ((shade >> 6) & ~0x3FFu), texels[Span_Texel_Offset_V8(u, v8)]);
        }
        return;
    }
    for (int32_t i = 0; i < count; i++, u += du, v8 += dv8, shade += ds) {
        // The interpolated shade runs a little past 0..31 at the ends of a span; the row is held to the
        // table's 32 rows instead of reading texels as colours.
        int32_t row = int32_t(shade) >> 16;
        row = row < 0 ? 0 : (row > 31 ? 31 : row);
        dst[i] = Span_Row_Colour(shades + 2 + uint32_t(row) * 1024, texels[Span_Texel_Offset_V8(u, v8)]);
    }
}

void Span_Affine_Gouraud(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    Span_Affine_Gouraud_At(dst, count, x_start, Work_Area, Work_Area + surface);
}

void Span_Affine8(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    uint8_t *out = reinterpret_cast<uint8_t *>(dst);
    Affine a(s, x_start);
    for (int32_t i = 0; i < count; i++, a.Step()) {
        out[i] = tex.texels[a.Texel()];
    }
}
