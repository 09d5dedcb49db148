// Primitive set-up: for every visible triangle of a node, its gradients once, the geometry of each
// shared edge once per frame, and the values of the face on the edges that open it.
#include "engine3d/setup.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fconv.h"
#include "engine3d/raster.h"
#include "engine3d/workarea.h"

namespace {

enum Family { FAMILY_FLAT, FAMILY_AFFINE, FAMILY_ALPHA_AFFINE, FAMILY_PERSP, FAMILY_FLAT_SHADE, FAMILY_GOURAUD,
              FAMILY_PERSP_GOURAUD };

constexpr uint32_t Face_Culled = 0x01;
constexpr uint32_t Face_Replaced = 0x02;
constexpr uint32_t Vertex_Clip_Codes = 0x0C; // on or above the top row, below the bottom row
constexpr int32_t Unlit_Colour_Step = 5000;
constexpr uint32_t Flat_Light = 52;          // the light byte of a 56-byte face
constexpr Addr Shade_Table_Bytes = 0x8000;
constexpr Addr Texel_Bytes = 65536;

struct Corner {
    int32_t x, y;
    float depth;
    uint32_t clip;
    int32_t u, v;     // 16.16
    float uz, vz;     // u x depth, v x depth
    int32_t shade;    // 16.16
};

// What one face writes into the edges that open it.
struct Face_Values {
    Addr texture;
    uint16_t colour;
    uint8_t shade;
    float depth_x;
    float u_x, v_x;   // per column: float for the perspective families
    float shade_x;
#if defined(__SSE2__)
    __m128i step_x;   // the affine families: u, v and the shade per column, truncated, in lanes 0 to 2
#endif
};

template <typename T> T Face_Get(const uint8_t *f, size_t offset) { return Rec_Get<T>(f, offset); }

// What a corner without a texture item reads: u and v of 0.
constexpr uint8_t No_Item[8] = {};

// A light byte read as a shade level: a brighter light is a lower row of the shading table, and
// nothing from the data reaches past row 31.
uint8_t Shade_Level(uint32_t light) { return uint8_t(31 - std::min<uint32_t>(light, 31)); }

uint16_t Lit_Colour(uint16_t colour, uint32_t light)
{
    uint32_t blue = std::min<uint32_t>((colour & 0x1F) + light / 4, 31);
    uint32_t green = std::min<uint32_t>(((colour >> 5) & 0x3F) + light / 2, 63);
    uint32_t red = std::min<uint32_t>((colour >> 11) + light / 4, 31);
    return uint16_t(red << 11 | green << 5 | blue);
}

uint16_t Half(uint32_t c) { return uint16_t((c >> 1) & 0x7BEF); }

// The face's colour from its texture: the texel under each corner's first coordinate word, through
// the shading row, averaged.
uint16_t Flat_Shade_Colour(Addr texture, uint8_t shade, const Corner *c)
{
    uint16_t colours[3];
    for (int i = 0; i < 3; i++) {
        uint32_t w = uint32_t(c[i].u);
        uint32_t index = ((uint32_t(c[i].u >> 16)) | ((w >> 8) & 0xFF00)) & 0xFFFF;
        uint32_t texel = Work_Area[texture + index];
        uint32_t entry = uint32_t(W_Get32(texture - Shade_Table_Bytes + (uint32_t(shade) * 256 + texel) * 4));
        colours[i] = uint16_t(entry >> 16);
    }
    return uint16_t(Half(uint32_t(Half(colours[0])) + Half(colours[1])) + Half(colours[2]));
}

// The edge between corners a and b (0 to 2, in either order): e0 joins corners 0 and 1, e1 corners 1
// and 2, e2 corners 2 and 0. The sum of the two corners names the pair.
Addr Edge_Between(const Addr *edges, int a, int b)
{
    static constexpr int8_t Edge_Of_Sum[4] = {2, 0, 2, 1};
    return edges[Edge_Of_Sum[a + b]];
}

// Geometry of an edge, from its upper endpoint a to its lower endpoint b, half a row early so that the
// scan pass's first advance puts it at the centre of its first row.
// The slope is x's change per row, float(dx) / float(rows), from either division.
void Setup_Edge_Geometry(uint8_t *e, const Corner &a, const Corner &b, float slope, float depth_row, float depth_col)
{
    int32_t x_step = trunc_i32(slope * 4096.0f);
    EDGE_SET(e, x_step, x_step);
    EDGE_SET(e, x, trunc_i32(float(a.x) * 4096.0f - 0.5f * float(x_step)));
    float depth_step = depth_row + slope * depth_col;
    EDGE_SET(e, depth_step, depth_step);
    EDGE_SET(e, depth, a.depth - 0.5f * depth_step);
    EDGE_SET(e, flags, EDGE_GET(e, flags) | (a.clip & Vertex_Clip_Codes) | (b.clip & Vertex_Clip_Codes) << 2);
}

float Edge_Slope(const Corner &a, const Corner &b)
{
    return float(int64_t(b.x) - a.x) / float(int64_t(b.y) - a.y);
}

// The families whose values down an opening edge come from one vector division by the rows
// (Open_Quotient), and those of them whose edge geometry, when this face is the first to meet the edge,
// takes its slope from a lane of the same division. The Gouraud family's set-up came out longer with it.
template <Family family>
constexpr bool Vector_Open_Values =
#if defined(__SSE2__)
    family == FAMILY_AFFINE || family == FAMILY_ALPHA_AFFINE || family == FAMILY_GOURAUD;
#else
    false;
#endif
template <Family family> constexpr bool Merged_Division = Vector_Open_Values<family> && family != FAMILY_GOURAUD;

// An integer value along an edge: its truncated change per row, and its value half a row early.
void Edge_Int(int32_t upper, int32_t lower, int64_t rows, int32_t &value, int32_t &step)
{
    step = trunc_i32(float(int64_t(lower) - upper) / float(rows));
    value = trunc_i32(double(upper) - 0.5 * double(step));
}

void Edge_Float(float upper, float lower, int64_t rows, float &value, float &step)
{
    step = (lower - upper) / float(rows);
    value = upper - 0.5f * step;
}

#if defined(__SSE2__)
// u, v, the shade and, when the geometry wants it, x down the edge from a to b, each change over the
// rows in one vector division: lanes 0 and 1 u and v, lane 2 the shade (Gouraud) or x (the others),
// lane 3 x (Gouraud). The differences of u, v and x are taken in doubles or 64 bits, where they are
// exact, and rounded once to float; the division rounds each lane as its own division would.
using Quotient = __m128;
template <Family family> constexpr int Slope_Lane = family == FAMILY_GOURAUD ? 3 : 2;
template <Family family, bool with_x>
[[gnu::always_inline]] inline Quotient Open_Quotient(const Corner &a, const Corner &b)
{
    const auto pair = [](const Corner &k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&k.u)); };
    const __m128 uv = _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtepi32_pd(pair(b)), _mm_cvtepi32_pd(pair(a))));
    __m128 high = with_x ? _mm_set_ss(float(int64_t(b.x) - a.x)) : _mm_setzero_ps();
    if (family == FAMILY_GOURAUD) {
        const float shade = float(int64_t(b.shade) - a.shade);
        high = with_x ? _mm_unpacklo_ps(_mm_set_ss(shade), high) : _mm_set1_ps(shade);
    }
    return _mm_div_ps(_mm_movelh_ps(uv, high), _mm_set1_ps(float(int64_t(b.y) - a.y)));
}

template <Family family> float Slope_Of(const Quotient q)
{
    return _mm_cvtss_f32(Slope_Lane<family> == 2 ? _mm_movehl_ps(q, q) : _mm_shuffle_ps(q, q, 0xFF));
}
#else
struct Quotient {};
#endif

// The quotient is Open_Quotient's for the families of Vector_Open_Values, and unread by the others.
template <Family family>
[[gnu::always_inline]] inline void Write_Open_Values(uint8_t *e, const Face_Values &fv, const Corner &a, const Corner &b,
                                                     [[maybe_unused]] const Quotient quotient)
{
    // In 64 bits, as the edge's slope is: a corner projected from far beside the view lies near the
    // ends of the 32-bit range.
    const int64_t rows = int64_t(b.y) - a.y;
    EDGE_SET(e, depth_step_x, fv.depth_x);
    switch (family) {
    case FAMILY_FLAT:
    case FAMILY_FLAT_SHADE:
        EDGE_SET(e, colour, fv.colour);
        EDGE_SET(e, shade, fv.shade);
        return;
    default:
        break;
    }
    EDGE_SET(e, shade, fv.shade);
    EDGE_SET(e, level, uint8_t(0));
    EDGE_SET(e, texture, fv.texture);
    if (family == FAMILY_ALPHA_AFFINE) {
        EDGE_SET(e, colour, fv.colour);
    }
    if (family == FAMILY_PERSP || family == FAMILY_PERSP_GOURAUD) {
        float value, step;
        Edge_Float(a.uz, b.uz, rows, value, step);
        EDGE_SETF(e, u, value);
        EDGE_SETF(e, u_step, step);
        Edge_Float(a.vz, b.vz, rows, value, step);
        EDGE_SETF(e, v, value);
        EDGE_SETF(e, v_step, step);
        EDGE_SETF(e, u_step_x, fv.u_x);
        EDGE_SETF(e, v_step_x, fv.v_x);
        EDGE_SETF(e, word_88, 16.0f * fv.depth_x);
        EDGE_SETF(e, word_92, 16.0f * fv.u_x);
        EDGE_SETF(e, word_96, 16.0f * fv.v_x);
        if (family == FAMILY_PERSP_GOURAUD) {
            int32_t shade, shade_step;
            Edge_Int(a.shade, b.shade, rows, shade, shade_step);
            EDGE_SET(e, shade_x, shade);
            EDGE_SET(e, shade_step, shade_step);
            EDGE_SET(e, shade_step_x, trunc_i32(fv.shade_x));
        }
        return;
    }
#if defined(__SSE2__)
    // u, v and the shade down the edge, each lane Edge_Int's steps: the quotient's lanes truncated, and
    // the values half a row early in doubles, where a 32-bit value less half a 32-bit step is exact.
    const __m128d uv_a = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&a.u)));
    const __m128i steps = _mm_cvttps_epi32(quotient);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i uv = _mm_cvttpd_epi32(_mm_sub_pd(uv_a, _mm_mul_pd(half, _mm_cvtepi32_pd(steps))));
    // u, v, u_step and v_step lie side by side, and so do u_step_x and v_step_x after them.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(e + offsetof(SPAN_Surface, u)), _mm_unpacklo_epi64(uv, steps));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(e + offsetof(SPAN_Surface, u_step_x)), fv.step_x);
    if (family == FAMILY_GOURAUD) {
        const __m128i shade_steps = _mm_unpackhi_epi64(steps, steps);
        const __m128i shade = _mm_cvttpd_epi32(
            _mm_sub_pd(_mm_set_sd(double(a.shade)), _mm_mul_pd(half, _mm_cvtepi32_pd(shade_steps))));
        // word_88 the shade, word_92 its step, word_96 its step per column.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(e + offsetof(SPAN_Surface, word_88)),
                         _mm_unpacklo_epi32(shade, shade_steps));
        EDGE_SET(e, word_96, _mm_cvtsi128_si32(_mm_unpackhi_epi64(fv.step_x, fv.step_x)));
    }
#else
    int32_t value, step;
    Edge_Int(a.u, b.u, rows, value, step);
    EDGE_SET(e, u, value);
    EDGE_SET(e, u_step, step);
    Edge_Int(a.v, b.v, rows, value, step);
    EDGE_SET(e, v, value);
    EDGE_SET(e, v_step, step);
    EDGE_SET(e, u_step_x, trunc_i32(fv.u_x));
    EDGE_SET(e, v_step_x, trunc_i32(fv.v_x));
    if (family == FAMILY_GOURAUD) {
        Edge_Int(a.shade, b.shade, rows, value, step);
        EDGE_SET(e, word_88, value);
        EDGE_SET(e, word_92, step);
        EDGE_SET(e, word_96, trunc_i32(fv.shade_x));
    }
#endif
}

// The material word of a textured node names the cache entry's data word, which names the texels; the
// shading table lies right before them. 0 when the node has no texture to draw with.
Addr Node_Texture(const uint8_t *node)
{
    Addr material = Rec_Get<Addr>(node, offsetof(OBJ_PrimNode, material));
    if (material == 0 || !W_Fits(material, 4)) {
        return 0;
    }
    Addr texture = W_GetAddr(material);
    if (texture < Shade_Table_Bytes || !W_Fits(texture - Shade_Table_Bytes, Shade_Table_Bytes + Texel_Bytes)) {
        return 0;
    }
    return texture;
}

// The next face's corners: a mesh's next row of vertices is first met in the set-up, which is too long
// a face for the processor to reach them on its own before it waits on them (its texture items and
// edges come in order and need no hint). A hint changes nothing else.
void Prefetch_Face(const uint8_t *wa, const uint8_t *fp)
{
    for (size_t word : {offsetof(OBJ_Face, v0), offsetof(OBJ_Face, v1), offsetof(OBJ_Face, v2)}) {
        __builtin_prefetch(wa + Face_Get<Addr>(fp, word));
    }
}

// One instance a family: the family's tests fold away at compile time, out of the loop over a node's
// faces (a lit mesh's node has twenty thousand).
template <Family family> void Setup_Faces(Addr node, Addr record)
{
    // The work area's base, read once: stores through the records' byte pointers may alias the global,
    // which would otherwise be read again at every access.
    uint8_t *const wa = Work_Area;
    const auto at = [wa](Addr a) {
        assert(a <= Work_Size);
        return wa + a;
    };
    // The texture items' check (W_Fits's), from the area's size read once for the same reason: an item
    // from 1 to the size less 8, in one unsigned comparison of the item less 1 (0 wraps past the limit).
    const uint64_t item_limit = Work_Size >= 8 ? uint64_t(Work_Size) - 8 : 0;
    const uint8_t *np = W_Ptr(node);
    const uint8_t *rec = W_Ptr(record);
    const bool lit = Rec_Get<int32_t>(rec, offsetof(OBJ_Record, light_count)) > 0;
    const uint32_t shade_word = Rec_Get<uint32_t>(rec, offsetof(OBJ_Record, shade));
    const uint32_t material = Rec_Get<uint32_t>(np, offsetof(OBJ_PrimNode, material));
    const bool textured = family != FAMILY_FLAT;

    Face_Values fv{};
    if (textured) {
        fv.texture = Node_Texture(np);
        if (fv.texture == 0) {
            return;
        }
    }
    if (family == FAMILY_ALPHA_AFFINE) {
        fv.colour = uint16_t(shade_word & 0x1F00);
    }

    uint32_t faces_met = 0;
    for (Addr f = Rec_Get<Addr>(np, offsetof(OBJ_PrimNode, face_chain)); f != 0; faces_met++) {
        uint8_t *fp = at(f);
        const uint32_t flags = Face_Get<uint32_t>(fp, offsetof(OBJ_Face, flags));
        f = Face_Get<Addr>(fp, offsetof(OBJ_Face, next));
        const Addr edges[3] = {Face_Get<Addr>(fp, offsetof(OBJ_Face, e0)), Face_Get<Addr>(fp, offsetof(OBJ_Face, e1)),
                               Face_Get<Addr>(fp, offsetof(OBJ_Face, e2))};
        if (f != 0) {
            Prefetch_Face(wa, at(f));
        }
        if (flags & Face_Replaced) {
            for (Addr e : edges) {
                if (e != 0) {
                    EDGE_SET(at(e), clip, uint32_t(0));
                }
            }
            continue;
        }
        if (flags & Face_Culled) {
            continue;
        }
        const Addr vertices[3] = {Face_Get<Addr>(fp, offsetof(OBJ_Face, v0)),
                                  Face_Get<Addr>(fp, offsetof(OBJ_Face, v1)),
                                  Face_Get<Addr>(fp, offsetof(OBJ_Face, v2))};
        Corner c[3];
        for (int i = 0; i < 3; i++) {
            // Only what a face without texture items or corner levels reads is cleared: x, y, depth and
            // clip are read next, u/z and v/z are formed before use, and a textured family reads u and v
            // from its items (or from No_Item).
            if (!textured) {
                c[i].u = 0;
                c[i].v = 0;
            }
            c[i].shade = 0;
            const uint8_t *v = at(vertices[i]);
            c[i].clip = uint32_t(P_Get32(v + offsetof(OBJ_Vertex, flags)));
            c[i].x = P_Get32(v + offsetof(OBJ_Vertex, screen_x));
            c[i].y = P_Get32(v + offsetof(OBJ_Vertex, screen_y));
            c[i].depth = Rec_Get<float>(v, offsetof(OBJ_Vertex, inverse_depth));
        }
        if (textured && ((c[0].x == c[1].x && c[0].y == c[1].y) || (c[1].x == c[2].x && c[1].y == c[2].y) ||
                         (c[0].x == c[2].x && c[0].y == c[2].y))) {
            continue;
        }
        const int64_t dx10 = int64_t(c[1].x) - c[0].x, dx21 = int64_t(c[2].x) - c[1].x;
        const int64_t dy10 = int64_t(c[1].y) - c[0].y, dy21 = int64_t(c[2].y) - c[1].y;
        const int64_t area = dx10 * dy21 - dx21 * dy10;
        if (area >= 0) {
            continue;
        }
        const float inv = 1.0f / float(area);
        auto gradient = [&](float d10, float d21, float &col, float &row) {
            col = (float(dy21) * d10 - float(dy10) * d21) * inv;
            row = -(float(dx21) * d10 - float(dx10) * d21) * inv;
        };
        float depth_col, depth_row;
        gradient(c[1].depth - c[0].depth, c[2].depth - c[1].depth, depth_col, depth_row);
        fv.depth_x = depth_col;

        // The family's face values.
        if (family == FAMILY_FLAT) {
            fv.colour = lit ? Lit_Colour(uint16_t(material), fp[Flat_Light])
                            : uint16_t(material + faces_met * uint32_t(Unlit_Colour_Step));
        } else {
            const uint8_t light = fp[offsetof(OBJ_Face, light)];
            if (family == FAMILY_ALPHA_AFFINE && !lit) {
                fv.shade = uint8_t(31 - (shade_word & 0x1F));
            } else {
                fv.shade = lit ? Shade_Level(light) : Shade_Level(shade_word & 0xFF);
            }
            const bool smooth = family == FAMILY_GOURAUD || family == FAMILY_PERSP_GOURAUD;
#if defined(__SSE2__)
            // The corners' shade levels from their light bytes at once, in 16.16 (the face's own light
            // byte rides along in lane 0): each byte held at 31 and taken from 31, as Shade_Level does.
            alignas(16) int32_t corner_shades[4];
            if (smooth) {
                const __m128i top = _mm_set1_epi8(31), zero = _mm_setzero_si128();
                const __m128i bytes = _mm_cvtsi32_si128(Face_Get<int32_t>(fp, offsetof(OBJ_Face, light)));
                const __m128i levels = _mm_sub_epi8(top, _mm_min_epu8(bytes, top));
                _mm_store_si128(reinterpret_cast<__m128i *>(corner_shades),
                                _mm_slli_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(levels, zero), zero), 16));
            }
#endif
            for (int i = 0; i < 3; i++) {
                // A missing item, or one past the area's end, gives 0 and 0.
                const Addr item = Face_Get<Addr>(fp, offsetof(OBJ_Face, uv) + size_t(i) * 4);
                const uint8_t *uv = uint64_t(item) - 1 < item_limit ? wa + item : No_Item;
                c[i].u = P_Get32(uv);
                c[i].v = P_Get32(uv + 4);
                if (smooth) {
#if defined(__SSE2__)
                    c[i].shade = corner_shades[i + 1];
#else
                    c[i].shade = int32_t(uint32_t(Shade_Level(fp[offsetof(OBJ_Face, corner_light) + size_t(i)])) << 16);
#endif
                }
            }
            float row_unused;
            if (family == FAMILY_FLAT_SHADE) {
                fv.colour = Flat_Shade_Colour(fv.texture, fv.shade, c);
            } else if (family == FAMILY_PERSP || family == FAMILY_PERSP_GOURAUD) {
                for (Corner &k : c) {
                    k.uz = float(k.u) * k.depth;
                    k.vz = float(k.v) * k.depth;
                }
                gradient(c[1].uz - c[0].uz, c[2].uz - c[1].uz, fv.u_x, row_unused);
                gradient(c[1].vz - c[0].vz, c[2].vz - c[1].vz, fv.v_x, row_unused);
            } else {
#if defined(__SSE2__)
                // u, v and the shade across the face in three vector lanes, each lane the same float steps as
                // the gradient's: u and v as doubles, whose differences are exact and round once to float as
                // the 64-bit differences do.
                const auto uv = [&c](int i) { return _mm_setr_pd(double(c[i].u), double(c[i].v)); };
                const auto shade = [&c](int i, int j) {
                    return smooth ? float(int64_t(c[i].shade) - c[j].shade) : 0.0f;
                };
                // The shade's differences in lane 2, and again in lane 3, which nothing reads.
                const __m128 d10 = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(uv(1), uv(0))), _mm_set1_ps(shade(1, 0)));
                const __m128 d21 = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(uv(2), uv(1))), _mm_set1_ps(shade(2, 1)));
                const __m128 col = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(float(dy21)), d10),
                                                         _mm_mul_ps(_mm_set1_ps(float(dy10)), d21)),
                                              _mm_set1_ps(inv));
                fv.step_x = _mm_cvttps_epi32(col);
#else
                gradient(float(int64_t(c[1].u) - c[0].u), float(int64_t(c[2].u) - c[1].u), fv.u_x, row_unused);
                gradient(float(int64_t(c[1].v) - c[0].v), float(int64_t(c[2].v) - c[1].v), fv.v_x, row_unused);
                if (smooth) {
                    gradient(float(int64_t(c[1].shade) - c[0].shade), float(int64_t(c[2].shade) - c[1].shade),
                             fv.shade_x, row_unused);
                }
#endif
            }
            if (family == FAMILY_PERSP_GOURAUD) {
                gradient(float(int64_t(c[1].shade) - c[0].shade), float(int64_t(c[2].shade) - c[1].shade), fv.shade_x,
                         row_unused);
            }
        }

        // The face's edges, once an order of the corners (as constants, so that the corners picked as
        // top, middle and bottom need no reads by index).
        const auto edges_of = [&](auto top_c, auto mid_c, auto bot_c) __attribute__((always_inline)) {
            constexpr int top = decltype(top_c)::value, mid = decltype(mid_c)::value, bot = decltype(bot_c)::value;
            // Visited in the vertex order, the short edges lie on the face's left.
            const bool short_left = (mid == (top + 1) % 3) && (bot == (mid + 1) % 3);
            const Corner &ct = c[top], &cm = c[mid], &cb = c[bot];
            const Addr top_mid = Edge_Between(edges, top, mid);
            const Addr mid_bot = Edge_Between(edges, mid, bot);
            const Addr top_bot = Edge_Between(edges, top, bot);
            // An edge of no height, or missing, takes no part in the face's rows.
            const bool flat_tm = ct.y == cm.y || top_mid == 0;
            const bool flat_mb = cm.y == cb.y || mid_bot == 0;
            const bool flat_tb = ct.y == cb.y || top_bot == 0;
            // The first face to meet an edge this frame sets its geometry; an edge the face opens takes
            // its slope from the opened values' division (made here, written with the values below).
            Quotient q_tm{}, q_mb{}, q_tb{};
            const auto geometry = [&](Addr edge, const Corner &a, const Corner &b, Quotient *quotient) {
                uint8_t *e = at(edge);
                const bool fresh = EDGE_GET(e, flags) == 0;
#if defined(__SSE2__)
                if (Merged_Division<family> && quotient != nullptr) {
                    if (fresh) {
                        *quotient = Open_Quotient<family, true>(a, b);
                        Setup_Edge_Geometry(e, a, b, Slope_Of<family>(*quotient), depth_row, depth_col);
                        return e;
                    }
                    *quotient = Open_Quotient<family, false>(a, b);
                }
#endif
                if (fresh) {
                    Setup_Edge_Geometry(e, a, b, Edge_Slope(a, b), depth_row, depth_col);
                }
                return e;
            };
            uint8_t *const e_tm = flat_tm ? nullptr : geometry(top_mid, ct, cm, short_left ? &q_tm : nullptr);
            uint8_t *const e_mb = flat_mb ? nullptr : geometry(mid_bot, cm, cb, short_left ? &q_mb : nullptr);
            uint8_t *const e_tb = flat_tb ? nullptr : geometry(top_bot, ct, cb, short_left ? nullptr : &q_tb);
            const auto open = [&](uint8_t *e, Addr right, const Corner &a, const Corner &b, const Quotient &quotient) {
                if (e == nullptr) {
                    return;
                }
                EDGE_SET(e, flags, EDGE_GET(e, flags) | EDGE_OPENS);
                EDGE_SET(e, next_right, right);
#if defined(__SSE2__)
                if (Vector_Open_Values<family> && !Merged_Division<family>) {
                    Write_Open_Values<family>(e, fv, a, b, Open_Quotient<family, false>(a, b));
                    return;
                }
#endif
                Write_Open_Values<family>(e, fv, a, b, quotient);
            };
            const auto close = [](uint8_t *e, uint32_t bits) {
                if (e != nullptr) {
                    EDGE_SET(e, flags, EDGE_GET(e, flags) | bits);
                }
            };
            if (short_left) {
                open(e_tm, top_bot, ct, cm, q_tm);
                open(e_mb, top_bot, cm, cb, q_mb);
                close(e_tb, EDGE_CLOSES);
            } else {
                open(e_tb, top_mid, ct, cb, q_tb);
                close(e_tm, EDGE_CLOSES);
                close(e_mb, EDGE_CLOSES | EDGE_REPLACES);
                if (e_mb != nullptr) {
                    EDGE_SET(e_mb, predecessor, top_bot);
                }
            }
        };
        using C0 = std::integral_constant<int, 0>;
        using C1 = std::integral_constant<int, 1>;
        using C2 = std::integral_constant<int, 2>;
        // Top, middle and bottom by screen y, in the comparisons' own order.
        if (c[0].y < c[1].y) {
            if (c[2].y < c[0].y) {
                edges_of(C2{}, C0{}, C1{});
            } else if (c[1].y < c[2].y) {
                edges_of(C0{}, C1{}, C2{});
            } else {
                edges_of(C0{}, C2{}, C1{});
            }
        } else {
            if (c[2].y < c[1].y) {
                edges_of(C2{}, C1{}, C0{});
            } else if (c[0].y < c[2].y) {
                edges_of(C1{}, C0{}, C2{});
            } else {
                edges_of(C1{}, C2{}, C0{});
            }
        }
    }
}

} // namespace

void Setup_Flat(Addr node, Addr record) { Setup_Faces<FAMILY_FLAT>(node, record); }
void Setup_Affine(Addr node, Addr record) { Setup_Faces<FAMILY_AFFINE>(node, record); }
void Setup_Alpha_Affine(Addr node, Addr record) { Setup_Faces<FAMILY_ALPHA_AFFINE>(node, record); }
void Setup_Persp(Addr node, Addr record) { Setup_Faces<FAMILY_PERSP>(node, record); }
void Setup_Flat_Shade(Addr node, Addr record) { Setup_Faces<FAMILY_FLAT_SHADE>(node, record); }
void Setup_Persp_Gouraud(Addr node, Addr record) { Setup_Faces<FAMILY_PERSP_GOURAUD>(node, record); }

// Types 22 and 25 on an object without lights become plain affine type 24 for good, in both lists.
void Setup_Gouraud(Addr node, Addr record)
{
    uint8_t *np = W_Ptr(node);
    int32_t type = Rec_Get<int32_t>(np, offsetof(OBJ_PrimNode, type));
    bool lit = W_Get32(record + Addr(offsetof(OBJ_Record, light_count))) > 0;
    if ((type == 22 || type == 25) && !lit) {
        Rec_Set<int32_t>(np, offsetof(OBJ_PrimNode, type), 24);
        Addr edge_node = Rec_Get<Addr>(np, offsetof(OBJ_PrimNode, edge_node));
        if (edge_node != 0) {
            W_Set32(edge_node + Addr(offsetof(OBJ_EdgeNode, type)), 24);
        }
        Setup_Faces<FAMILY_AFFINE>(node, record);
        return;
    }
    Setup_Faces<FAMILY_GOURAUD>(node, record);
}

void Prim_Read_Sizes(int32_t type, uint32_t *face, uint32_t *edge)
{
    *face = sizeof(OBJ_Face);
    switch (type) {
    case -2: case 1: case 4: case 5: case 7: case 8: case 10: case 17: case 27:
        *face = OBJ_FLAT_FACE_SIZE;
        *edge = 60;
        break;
    case -15: case -14: case -13: case -11: case -10: case -8: case -5: case -3: case 2: case 6: case 11:
    case 18: case 21: case 24:
        *edge = 88;
        break;
    case -12: case -9: case -7: case -6: case -4: case 3: case 9: case 12: case 20: case 28: case 29:
    case 22: case 25: case 30:
        *edge = 100;
        break;
    case 23: case 26:
        *edge = 112;
        break;
    default:
        *face = 0;
        *edge = 0;
        break;
    }
}

void Build_Prims(Addr record)
{
    for (Addr node = W_GetAddr(record + Addr(offsetof(OBJ_Record, prims_a))); node != 0;) {
        const int32_t type = W_Get32(node + Addr(offsetof(OBJ_PrimNode, type)));
        switch (type) {
        case -2: case 1: case 4: case 5: case 7: case 8: case 10: case 17: case 27:
            Setup_Flat(node, record);
            break;
        case -15: case -14: case -11: case -10: case -8: case -5: case -3: case 2: case 6: case 11: case 18:
        case 21: case 24:
            Setup_Affine(node, record);
            break;
        case -13:
            Setup_Alpha_Affine(node, record);
            break;
        case -12: case -9: case -7: case -6: case -4: case 3: case 9: case 12: case 20: case 29:
            Setup_Persp(node, record);
            break;
        case 28:
            Setup_Flat_Shade(node, record);
            break;
        case 22: case 25: case 30:
            Setup_Gouraud(node, record);
            break;
        case 23: case 26:
            Setup_Persp_Gouraud(node, record);
            break;
        default:
            break;
        }
        node = W_GetAddr(node + Addr(offsetof(OBJ_PrimNode, next)));
    }
}
