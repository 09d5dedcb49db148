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
    const Span_Affine_Walk a(s, x_start);
    // A texel's offset is whole v's low byte times 256 plus whole u, kept to 16 bits: the top half of
    // u plus v's bits 16 to 23 moved to the top byte. With v kept shifted left by 8 (which wraps as v
    // does), that is one mask, one add and one shift a pixel.
    uint32_t u = a.u, v8 = a.v << 8;
    const uint32_t du = a.du, dv8 = a.dv << 8;
    const auto texel = [&tex](uint32_t uu, uint32_t vv) { return tex.texels[Span_Texel_Offset_V8(uu, vv)]; };
    int32_t i = 0;
    // A first pixel at an odd pixel address goes alone: the groups of sixteen start on pairs, which
    // decides where the last pixels' coarser stepping begins.
    if (count > 0 && (reinterpret_cast<uintptr_t>(dst) & 2) != 0) {
        Put(dst, colours, texel(u, v8));
        u += du;
        v8 += dv8;
        i = 1;
    }
    // Whole groups of sixteen step u and v in full. Each pixel is tested on its own: that measured faster
    // than staging the texels and writing each group of four by its mask, with holes or without, and
    // faster than choosing every pixel without a branch.
    for (; count - i >= 16; i += 16) {
        for (int32_t k = 0; k < 16; k++, u += du, v8 += dv8) {
            Put(dst + i + k, colours, texel(u, v8));
        }
    }
    // The last 1 to 15 pixels step with 8-bit fractions: the low byte of u, v and their steps drops.
    // Kept as the same offsets take them (u with its low byte cleared, v shifted left by 16), which
    // wrap as the 8-bit values do.
    uint32_t uc = u & 0xFFFFFF00u, vc = v8 & 0xFFFF0000u;
    const uint32_t suc = du & 0xFFFFFF00u, svc = dv8 & 0xFFFF0000u;
    for (; i < count; i++, uc += suc, vc += svc) {
        Put(dst + i, colours, texel(uc, vc));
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
