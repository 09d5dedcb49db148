// Colour-keyed spans: texel 0 is transparent and leaves the pixel under it.
#include <vector>

#include "engine3d/span_walk.h"

namespace {

void Put(uint16_t *pixel, const uint8_t *colours, uint8_t texel)
{
    if (texel != 0) {
        *pixel = Span_Row_Colour(colours, texel);
    }
}

} // namespace

void Span_Key_Affine(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    Span_Affine_Walk a(s, x_start);
    int32_t i = 0;
    // A first pixel at an odd pixel address goes alone: the groups of sixteen start on pairs, which
    // decides where the last pixels' coarser stepping begins.
    if (count > 0 && (reinterpret_cast<uintptr_t>(dst) & 2) != 0) {
        Put(dst, colours, tex.texels[a.Texel()]);
        a.Step();
        i = 1;
    }
    // Whole groups of sixteen step u and v in full. Each pixel is tested on its own: that measured faster
    // than staging the texels and writing each group of four by its mask, with holes or without, and
    // faster than choosing every pixel without a branch.
    for (; count - i >= 16; i += 16) {
        for (int32_t k = 0; k < 16; k++, a.Step()) {
            Put(dst + i + k, colours, tex.texels[a.Texel()]);
        }
    }
    // The last 1 to 15 pixels step with 8-bit fractions: the low byte of u, v and their steps drops.
    uint32_t u = uint32_t(int32_t(a.u) >> 8), v = uint32_t(int32_t(a.v) >> 8);
    const uint32_t su = uint32_t(int32_t(a.du) >> 8), sv = uint32_t(int32_t(a.dv) >> 8);
    for (; i < count; i++, u += su, v += sv) {
        Put(dst + i, colours, tex.texels[Span_Carry_Texel(u, v)]);
    }
}

void Span_Key_Persp(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    if (count < 1) {
        return;
    }
    const uint8_t *s = W_Ptr(surface);
    const Span_Texture tex = Span_Get_Texture(s);
    const uint8_t *colours = Span_Shade_Row(tex, s[SURF_SHADE]);
    // The texels first, then the drawing: a row's span fits the buffer; a longer one takes its own.
    static uint8_t buffer[4096];
    std::vector<uint8_t> longer;
    uint8_t *texels = buffer;
    if (count > int32_t(sizeof buffer)) {
        longer.resize(size_t(count));
        texels = longer.data();
    }
    Span_Persp_Texels(s, count, x_start, texels);
    for (int32_t i = 0; i < count; i++) {
        Put(dst + i, colours, texels[i]);
    }
}
