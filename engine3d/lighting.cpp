// Object lighting: the attached lights brought into an object's frame, then one shade level per face,
// or one per face corner for the smooth types.
//
// Levels add over lights, fall off linearly between the inner and the outer radius, and count only
// the side of a face that faces the light. Products of fixed-point vectors are exact (Fix_Dot_Trunc,
// 64-bit differences of positions); distances, contributions and falloff are single-precision float
// expressions in the order written, converted by truncation toward zero.
#include "engine3d/lighting.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fconv.h"
#include "engine3d/lights.h"
#include "engine3d/maths.h"
#include "engine3d/pipeline.h"
#include "engine3d/workarea.h"

namespace {

constexpr uint32_t Face_Light_Byte = 52; // the light byte of a 56-byte face
constexpr float Two_Pow_Minus_30 = 1.0f / 1073741824.0f;

enum class Shading { None, Flat56, Flat68, Corners, Gloss };

Shading Shading_Of(int32_t type)
{
    switch (type) {
    case 1:
        return Shading::Flat56;
    case -15: case -14: case -13: case -12: case -11: case -10: case -9: case -8: case -7: case -6: case -5:
    case -4: case -3: case 2: case 3: case 6: case 9: case 11: case 12: case 18: case 20: case 21: case 24:
    case 28: case 29:
        return Shading::Flat68;
    case 22: case 23: case 25: case 26:
        return Shading::Corners;
    case 30: case 31:
        return Shading::Gloss;
    default:
        return Shading::None;
    }
}

// The attached lights that shade, in list order. An index outside the table, a free slot or a type
// that is neither point nor directed contributes nothing and is left out.
int32_t Shading_Lights(Addr o, OBJ_Light **out)
{
    int32_t count = W_Get32(o + offsetof(OBJ_Record, light_count));
    count = count < 0 ? 0 : (count > MAX_OBJ_LIGHTS ? MAX_OBJ_LIGHTS : count);
    const uint8_t *list = W_Ptr(o + offsetof(OBJ_Record, lights));
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++) {
        if (list[i] >= MAX_LIGHTS) {
            continue;
        }
        OBJ_Light &l = Light_Table[list[i]];
        if (l.type == LIGHT_POINT || l.type == LIGHT_DIRECTED) {
            out[n++] = &l;
        }
    }
    return n;
}

void Diff(const int32_t *a, const int32_t *b, int64_t *out)
{
    for (int i = 0; i < 3; i++) {
        out[i] = int64_t(a[i]) - b[i];
    }
}

// The length of a light-to-point vector; never below one unit, so that a light sitting exactly on a
// face centre or a vertex gives a finite contribution rather than an infinite one.
float Distance(const int64_t *d)
{
    const float x = float(d[0]), y = float(d[1]), z = float(d[2]);
    float s = x * x;
    s = s + y * y;
    s = s + z * z;
    const float dist = std::sqrt(s);
    return dist < 1.0f ? 1.0f : dist;
}

int32_t Falloff(int32_t c, float dist, const OBJ_Light &l)
{
    if (dist <= float(l.inner_radius)) {
        return c;
    }
    if (dist >= float(l.outer_radius)) {
        return 0;
    }
    const float ro = float(l.outer_radius);
    float t = float(c) * (ro - dist);
    t = t / ro;
    return trunc_i32(t);
}

// (plane value - light product) x intensity / distance.
int32_t Point_Contribution(int64_t difference, int32_t intensity, float dist)
{
    float t = float(difference) * float(intensity);
    t = t / dist;
    return trunc_i32(t);
}

int32_t Directed_Contribution(int32_t product, int32_t intensity)
{
    return int32_t(int64_t(product) * intensity / 32768);
}

int32_t Vec_Get(const uint8_t *p, int k) { return P_Get32(p + 4 * k); }

// Scales a 64-bit vector to length 0x8000; one that does not fit 32 bits is halved first, which only
// positions near the ends of the coordinate range need.
void Normalise_Wide(const int64_t *a, int32_t *out)
{
    int64_t v[3] = {a[0], a[1], a[2]};
    while (v[0] != int32_t(v[0]) || v[1] != int32_t(v[1]) || v[2] != int32_t(v[2])) {
        for (int64_t &c : v) {
            c /= 2;
        }
    }
    const int32_t n[3] = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2])};
    Vec_Normalise(n, out);
}

// How much of a point light the eye sees reflected at a vertex: the light ray mirrored about the
// normal against the direction to the eye, to the fourth power. A surface lit from behind keeps 1.
float Gloss(const int64_t *d, const int32_t *n, const int32_t *eye, const int32_t *v)
{
    const float s = float(d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) * Two_Pow_Minus_30;
    if (s >= 0.0f) {
        return 1.0f;
    }
    int64_t q[3], e[3];
    for (int i = 0; i < 3; i++) {
        const int64_t r = trunc_i32(float(n[i]) * s);
        q[i] = d[i] - r - r;
        e[i] = int64_t(eye[i]) - v[i];
    }
    int32_t qn[3], en[3];
    Normalise_Wide(q, qn);
    Normalise_Wide(e, en);
    const float a = float(int64_t(qn[0]) * en[0] + int64_t(qn[1]) * en[1] + int64_t(qn[2]) * en[2]) * Two_Pow_Minus_30;
    return a * a * a * a;
}

template <typename Visit> void For_Faces(Addr node, Visit visit)
{
    for (Addr face = W_GetAddr(node + offsetof(OBJ_PrimNode, face_chain)); face != 0;
         face = W_GetAddr(face + offsetof(OBJ_Face, next))) {
        uint8_t *fp = W_Ptr(face);
        if ((uint32_t(P_Get32(fp)) & FACE_CULLED) == 0) {
            visit(fp);
        }
    }
}

const uint8_t *Corner_Vertex(const uint8_t *fp, int k)
{
    return W_Ptr(Addr(P_Get32(fp + offsetof(OBJ_Face, v0) + 12 * k)) + offsetof(OBJ_Vertex, position));
}

// One level for the whole face: one centre and one distance per light.
uint8_t Flat_Level(uint8_t *fp, OBJ_Light *const *lights, int32_t count)
{
    const Addr normal = Addr(P_Get32(fp + offsetof(OBJ_Face, normal)));
    if (normal == 0) {
        return 0;
    }
    uint8_t *np = W_Ptr(normal);
    const int32_t n[3] = {Vec_Get(np, 0), Vec_Get(np, 1), Vec_Get(np, 2)};
    int32_t centre[3];
    for (int i = 0; i < 3; i++) {
        int64_t sum = 0;
        for (int k = 0; k < 3; k++) {
            sum += Vec_Get(Corner_Vertex(fp, k), i);
        }
        centre[i] = int32_t(sum / 3);
    }
    const int64_t plane = P_Get32(fp + offsetof(OBJ_Face, plane));
    int64_t level = 0;
    for (int32_t j = 0; j < count; j++) {
        const OBJ_Light &l = *lights[j];
        int64_t d[3];
        Diff(centre, l.obj_position, d);
        const float dist = Distance(d);
        int32_t c;
        if (l.type == LIGHT_POINT) {
            const int32_t w = Fix_Dot_Trunc(l.obj_position, n);
            P_Set32(np + offsetof(OBJ_Normal, w), w);
            c = Point_Contribution(plane - w, l.intensity, dist);
        } else {
            const int32_t w = Fix_Dot_Trunc(l.obj_direction, n);
            P_Set32(np + offsetof(OBJ_Normal, w), w);
            c = Directed_Contribution(w, l.intensity);
        }
        c = Falloff(c, dist, l);
        if (c < 0) {
            level += c;
        }
    }
    return uint8_t(level < -31 ? 31 : -level);
}

// Whether a vector's components lie within 2^16, as a normal's do: its product with a light then
// sums well inside 64 bits.
bool Short_Normal(const int32_t *n)
{
    return uint32_t(n[0]) + 65536u <= 131072u && uint32_t(n[1]) + 65536u <= 131072u && uint32_t(n[2]) + 65536u <= 131072u;
}

// A short normal's product with a light, as Fix_Dot_Trunc gives it, without the call.
int32_t Short_Normal_Product(const int32_t *light, const int32_t *n)
{
    const int64_t q = (int64_t(light[0]) * n[0] + int64_t(light[1]) * n[1] + int64_t(light[2]) * n[2]) / 32768;
    return q < INT32_MIN || q > INT32_MAX ? INT32_MIN : int32_t(q);
}

int32_t Normal_Product(const int32_t *light, const int32_t *n)
{
    return Short_Normal(n) ? Short_Normal_Product(light, n) : Fix_Dot_Trunc(light, n);
}

// The light product of every vertex normal of the object with one light: once per normal, however
// many corners share it.
void Vertex_Products(Addr o, const int32_t *light)
{
    const int32_t count = W_Get32(o + offsetof(OBJ_Record, vnormal_count));
    const Addr normals = W_GetAddr(o + offsetof(OBJ_Record, vnormals));
    if (count <= 0 || normals == 0) {
        return;
    }
    uint8_t *np = W_Ptr(normals);
    for (int32_t i = 0; i < count; i++, np += sizeof(OBJ_Normal)) {
        const int32_t n[3] = {Vec_Get(np, 0), Vec_Get(np, 1), Vec_Get(np, 2)};
        P_Set32(np + offsetof(OBJ_Normal, w), Normal_Product(light, n));
    }
}

// One light's share at one corner, before the corner's level takes it: n and w are the vertex normal
// and its product with the light, vp the vertex's position.
int32_t Corner_Share(const int32_t *n, int32_t w, const uint8_t *vp, const OBJ_Light &l, bool gloss, const int32_t *eye)
{
    const int32_t v[3] = {Vec_Get(vp, 0), Vec_Get(vp, 1), Vec_Get(vp, 2)};
    int64_t d[3];
    Diff(v, l.obj_position, d);
    const float dist = Distance(d);
    int32_t c;
    if (l.type == LIGHT_POINT) {
        const int64_t plane = (int64_t(n[0]) * v[0] + int64_t(n[1]) * v[1] + int64_t(n[2]) * v[2]) >> 15;
        c = Point_Contribution(plane - w, l.intensity, dist);
        if (gloss) {
            c = trunc_i32(float(c) * Gloss(d, n, eye, v));
        }
    } else {
        c = Directed_Contribution(w, l.intensity);
    }
    return Falloff(c, dist, l);
}

// What a corner's level gains from shares: a level only grows and holds at 31, the brightest the
// shading rows have, where a byte sum would wrap round to dark. Growth that holds at 31 comes out the
// same in any order and in any grouping, so the lights' shares at a corner may be summed first.
uint8_t Gained_Level(uint8_t level, int32_t gain)
{
    return gain > 0 ? uint8_t(std::min<int64_t>(int64_t(level) + gain, 31)) : level;
}

#if defined(__SSE2__)
// Point lights without gloss, four to a group of vector lanes, as Corner_Share takes them: the
// position's components as doubles (a vertex's difference from them is then exact, and rounds to the
// same float as the 64-bit difference does), the intensity and the radii as the floats it converts
// them to. A lane without a light has intensity 0 and an endless inner radius: its share is 0.
struct Point_Lanes {
    __m128d x[2], y[2], z[2]; // lanes 0-1 and 2-3
    __m128 intensity, inner, outer;
    int32_t light[4]; // the lights' indices in Corner_Lights, -1 for an empty lane
    int32_t product[4]; // the index of the product each lane reads: its light's, 0 for an empty lane
};
#endif

// The object's lights as the corners see them: each light with its gloss on the node being lit, and
// the vector its vertex-normal products are taken with.
struct Corner_Lights {
    const OBJ_Light *light[MAX_OBJ_LIGHTS];
    const int32_t *product_with[MAX_OBJ_LIGHTS];
    bool gloss[MAX_OBJ_LIGHTS];
    int32_t count;
    Addr normals;   // the vertex-normal list, whose products follow the light being summed
    uint32_t bytes; // its length
    uint32_t listed_bytes; // the part of it whose sums Listed_Gains keeps
    const int32_t *eye;
#if defined(__SSE2__)
    __m128d product_pairs[3][MAX_OBJ_LIGHTS / 2]; // product_with's x, y and z as doubles, two lights a vector
    Point_Lanes groups[MAX_OBJ_LIGHTS / 4];
    int32_t group_count;
    int32_t others[MAX_OBJ_LIGHTS]; // the lights summed one at a time: directed, or with gloss
    int32_t other_count;
    bool one_group; // every light a point light without gloss, at most four: lane k is light k
#endif
};

#if defined(__SSE2__)
// Sorts the node's lights into lane groups and the rest, once per node.
void Group_Lights(Corner_Lights &cl)
{
    cl.group_count = 0;
    cl.other_count = 0;
    int32_t in_lanes = 0;
    for (int32_t j = 0; j < cl.count; j++) {
        if (cl.light[j]->type != LIGHT_POINT || cl.gloss[j]) {
            cl.others[cl.other_count++] = j;
            continue;
        }
        Point_Lanes &g = cl.groups[in_lanes / 4];
        const int32_t lane = in_lanes % 4;
        if (lane == 0) {
            cl.group_count++;
            for (int32_t &l : g.light) {
                l = -1;
            }
        }
        g.light[lane] = j;
        in_lanes++;
    }
    for (int32_t gi = 0; gi < cl.group_count; gi++) {
        Point_Lanes &g = cl.groups[gi];
        double pos[3][4] = {};
        alignas(16) float intensity[4], inner[4], outer[4];
        for (int32_t lane = 0; lane < 4; lane++) {
            const int32_t j = g.light[lane];
            g.product[lane] = j < 0 ? 0 : j;
            if (j < 0) {
                intensity[lane] = 0.0f;
                inner[lane] = INFINITY;
                outer[lane] = INFINITY;
                continue;
            }
            const OBJ_Light &l = *cl.light[j];
            for (int i = 0; i < 3; i++) {
                pos[i][lane] = double(l.obj_position[i]);
            }
            intensity[lane] = float(l.intensity);
            inner[lane] = float(l.inner_radius);
            outer[lane] = float(l.outer_radius);
        }
        for (int h = 0; h < 2; h++) {
            g.x[h] = _mm_loadu_pd(&pos[0][2 * h]);
            g.y[h] = _mm_loadu_pd(&pos[1][2 * h]);
            g.z[h] = _mm_loadu_pd(&pos[2][2 * h]);
        }
        g.intensity = _mm_load_ps(intensity);
        g.inner = _mm_load_ps(inner);
        g.outer = _mm_load_ps(outer);
    }
    cl.one_group = cl.group_count == 1 && cl.other_count == 0;
}

// v minus the lanes' positions, as floats.
__m128 Lane_Difference(double v, const __m128d *p)
{
    const __m128d vv = _mm_set1_pd(v);
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(vv, p[0])), _mm_cvtpd_ps(_mm_sub_pd(vv, p[1])));
}

// The sum of a group's shares at a vertex, each held at 32: Corner_Share, Falloff and the hold of
// Corner_Gain in four lanes, every float step the same operation on the same values.
// `difference` holds each lane's plane value less its light's product, as a float.
[[gnu::always_inline]] inline int32_t Lane_Gain_Of(const Point_Lanes &g, const int32_t *v, __m128 difference)
{
    const __m128 x = Lane_Difference(double(v[0]), g.x);
    const __m128 y = Lane_Difference(double(v[1]), g.y);
    const __m128 z = Lane_Difference(double(v[2]), g.z);
    __m128 s = _mm_mul_ps(x, x);
    s = _mm_add_ps(s, _mm_mul_ps(y, y));
    s = _mm_add_ps(s, _mm_mul_ps(z, z));
    const __m128 dist = _mm_max_ps(_mm_sqrt_ps(s), _mm_set1_ps(1.0f));
    const __m128i c = _mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(difference, g.intensity), dist));
    const __m128 t = _mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(c), _mm_sub_ps(g.outer, dist)), g.outer);
    const __m128i faded = _mm_andnot_si128(_mm_castps_si128(_mm_cmpge_ps(dist, g.outer)), _mm_cvttps_epi32(t));
    const __m128i inside = _mm_castps_si128(_mm_cmple_ps(dist, g.inner));
    const __m128i share = _mm_or_si128(_mm_and_si128(inside, c), _mm_andnot_si128(inside, faded));
    // A negative share gains its size, at most 32; the rest gain nothing.
    const __m128i floor = _mm_set1_epi32(-32);
    const __m128i above = _mm_cmpgt_epi32(share, floor);
    const __m128i held = _mm_or_si128(_mm_and_si128(above, share), _mm_andnot_si128(above, floor));
    const __m128i gain = _mm_and_si128(_mm_cmplt_epi32(share, _mm_setzero_si128()), _mm_sub_epi32(_mm_setzero_si128(), held));
    __m128i sum = _mm_add_epi32(gain, _mm_shuffle_epi32(gain, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}

int32_t Lane_Gain(const Point_Lanes &g, const int32_t *v, int64_t plane, const int32_t *w)
{
    // An empty lane reads the first light's product: its intensity of 0 makes its share 0 whatever
    // the difference (a finite float times 0, over a distance of at least 1, truncates to 0).
    return Lane_Gain_Of(g, v,
                        _mm_setr_ps(float(plane - w[g.product[0]]), float(plane - w[g.product[1]]),
                                    float(plane - w[g.product[2]]), float(plane - w[g.product[3]])));
}

#endif

// Whether a corner's normal is an entry of the vertex-normal list or lies clear of it: the product of
// either with any light is known without the list's pass for that light.
bool Normal_Known(Addr normal, const Corner_Lights &cl)
{
    const uint32_t at = normal - cl.normals;
    if (at < cl.bytes) {
        return at % sizeof(OBJ_Normal) == 0;
    }
    return uint64_t(normal) >= uint64_t(cl.normals) + cl.bytes || uint64_t(normal) + sizeof(OBJ_Normal) <= cl.normals;
}

#if defined(__SSE2__)
// Sets the lights' vectors in pairs for Short_Products, once per object.
void Pair_Products(Corner_Lights &cl)
{
    for (int i = 0; i < 3; i++) {
        for (int32_t j = 0; j < MAX_OBJ_LIGHTS; j += 2) {
            const double a = j < cl.count ? double(cl.product_with[j][i]) : 0.0;
            const double b = j + 1 < cl.count ? double(cl.product_with[j + 1][i]) : 0.0;
            cl.product_pairs[i][j / 2] = _mm_setr_pd(a, b);
        }
    }
}

// A short normal's products with every light, as Short_Normal_Product gives them, two lights a vector:
// a light's component (32 bits) times the normal's (at most 2^16) is exact in a double, so are the sum
// of three (below 2^49) and the sum over 32768; the conversion truncates toward zero as the 64-bit
// division does, and gives INT32_MIN where the result lies outside 32 bits, as the check does. w has
// room for MAX_OBJ_LIGHTS products.
void Short_Products(const Corner_Lights &cl, const int32_t *n, int32_t *w)
{
    const __m128d nx = _mm_set1_pd(double(n[0])), ny = _mm_set1_pd(double(n[1])), nz = _mm_set1_pd(double(n[2]));
    const __m128d scale = _mm_set1_pd(1.0 / 32768.0);
    for (int32_t j = 0; j < cl.count; j += 2) {
        __m128d sum = _mm_mul_pd(cl.product_pairs[0][j / 2], nx);
        sum = _mm_add_pd(sum, _mm_mul_pd(cl.product_pairs[1][j / 2], ny));
        sum = _mm_add_pd(sum, _mm_mul_pd(cl.product_pairs[2][j / 2], nz));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(w + j), _mm_cvttpd_epi32(_mm_mul_pd(sum, scale)));
    }
}

// The plane value less a short normal's product with each of the first four lights, as floats in the
// lanes of Lane_Gain_Of, without the products leaving the registers: a product is Short_Products'
// integer brought back to a double, the plane value (below 2^34 for a short normal) is exact in a
// double, and so is their difference, which rounds once to float as the 64-bit difference does.
__m128 Short_Differences(const Corner_Lights &cl, const int32_t *n, int64_t plane)
{
    const __m128d nx = _mm_set1_pd(double(n[0])), ny = _mm_set1_pd(double(n[1])), nz = _mm_set1_pd(double(n[2]));
    const __m128d scale = _mm_set1_pd(1.0 / 32768.0), p = _mm_set1_pd(double(plane));
    __m128 half[2];
    for (int h = 0; h < 2; h++) {
        __m128d sum = _mm_mul_pd(cl.product_pairs[0][h], nx);
        sum = _mm_add_pd(sum, _mm_mul_pd(cl.product_pairs[1][h], ny));
        sum = _mm_add_pd(sum, _mm_mul_pd(cl.product_pairs[2][h], nz));
        const __m128d w = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(sum, scale)));
        half[h] = _mm_cvtpd_ps(_mm_sub_pd(p, w));
    }
    return _mm_movelh_ps(half[0], half[1]);
}
#endif

// Corner_Gain for any corner: its products stored one by one, whatever the lights. Kept out of line,
// so that the lanes' path saves no registers for it.
[[gnu::noinline]] int32_t Corner_Gain_Stored(Addr normal, Addr vertex, const Corner_Lights &cl)
{
    const uint8_t *np = W_Ptr(normal);
    const uint8_t *vp = W_Ptr(vertex + offsetof(OBJ_Vertex, position));
    const int32_t n[3] = {Vec_Get(np, 0), Vec_Get(np, 1), Vec_Get(np, 2)};
    const bool listed = normal - cl.normals < cl.bytes;
    const int32_t stored = Vec_Get(np, 3);
#if defined(__SSE2__)
    int32_t w[MAX_OBJ_LIGHTS];
    if (!listed) {
        std::fill(w, w + cl.count, stored);
    } else if (Short_Normal(n)) {
        Short_Products(cl, n, w);
    } else {
        for (int32_t j = 0; j < cl.count; j++) {
            w[j] = Fix_Dot_Trunc(cl.product_with[j], n);
        }
    }
    const int32_t v[3] = {Vec_Get(vp, 0), Vec_Get(vp, 1), Vec_Get(vp, 2)};
    const int64_t plane = (int64_t(n[0]) * v[0] + int64_t(n[1]) * v[1] + int64_t(n[2]) * v[2]) >> 15;
    int32_t gain = 0;
    for (int32_t g = 0; g < cl.group_count; g++) {
        gain += Lane_Gain(cl.groups[g], v, plane, w);
    }
    for (int32_t k = 0; k < cl.other_count; k++) {
        const int32_t j = cl.others[k];
        const int32_t c = Corner_Share(n, w[j], vp, *cl.light[j], cl.gloss[j], cl.eye);
        gain += c < 0 ? -std::max(c, -32) : 0;
    }
#else
    int32_t gain = 0;
    for (int32_t j = 0; j < cl.count; j++) {
        const int32_t w = listed ? Fix_Dot_Trunc(cl.product_with[j], n) : stored;
        const int32_t c = Corner_Share(n, w, vp, *cl.light[j], cl.gloss[j], cl.eye);
        gain += c < 0 ? -std::max(c, -32) : 0;
    }
#endif
    return gain;
}

// The sum of every light's share at a corner, each held at 32 (more than a level can gain).
int32_t Corner_Gain(Addr normal, Addr vertex, const Corner_Lights &cl)
{
#if defined(__SSE2__)
    const uint8_t *np = W_Ptr(normal);
    const int32_t n[3] = {Vec_Get(np, 0), Vec_Get(np, 1), Vec_Get(np, 2)};
    if (cl.one_group && normal - cl.normals < cl.bytes && Short_Normal(n)) {
        const uint8_t *vp = W_Ptr(vertex + offsetof(OBJ_Vertex, position));
        const int32_t v[3] = {Vec_Get(vp, 0), Vec_Get(vp, 1), Vec_Get(vp, 2)};
        const int64_t plane = (int64_t(n[0]) * v[0] + int64_t(n[1]) * v[1] + int64_t(n[2]) * v[2]) >> 15;
        return Lane_Gain_Of(cl.groups[0], v, Short_Differences(cl, n, plane));
    }
#endif
    return Corner_Gain_Stored(normal, vertex, cl);
}

// A vertex of a mesh sits in about six faces, and its corners mostly carry the same vertex normal:
// the lights' shares at a corner depend on nothing else, so their sum is worked out once per vertex
// and normal for each node and kept here, marked with the pass that made it. Vertex records lie 40
// bytes apart, so consecutive vertices take consecutive slots of the five-strided map; a vertex that
// meets another in its slot only has its sum worked out again.
struct Kept_Gain {
    uint32_t pass;
    Addr vertex, normal;
    int32_t gain;
};
constexpr uint32_t Kept_Slots = 16384;
Kept_Gain Kept_Gains[Kept_Slots];

// The same sums for corners whose normal is an entry of the vertex-normal list (a mesh's corners all
// are), kept by the entry's index: the slot names the normal, so one 64-bit word (the pass above the
// vertex) tells whether the sum is this pass's and this vertex's. Entries past the table's end use the
// map above.
struct Listed_Gain {
    uint64_t key; // pass << 32 | vertex
    int32_t gain;
};
Listed_Gain Listed_Gains[Kept_Slots];
uint32_t Gain_Pass;

// Starts a pass over one node: the sums kept before no longer count.
uint32_t Begin_Gain_Pass()
{
    if (++Gain_Pass == 0) {
        std::fill(Kept_Gains, Kept_Gains + Kept_Slots, Kept_Gain{});
        std::fill(Listed_Gains, Listed_Gains + Kept_Slots, Listed_Gain{});
        Gain_Pass = 1;
    }
    return Gain_Pass;
}

// A face whose normal lies across the vertex-normal list: its products change with each light's
// pass over the list, so the face is lit one light at a time, after that light's pass.
void Light_Corners_By_Light(Addr o, uint8_t *fp, const Corner_Lights &cl)
{
    for (int32_t j = 0; j < cl.count; j++) {
        Vertex_Products(o, cl.product_with[j]);
        for (int k = 0; k < 3; k++) {
            const Addr normal = Addr(P_Get32(fp + offsetof(OBJ_Face, n0) + 12 * k));
            if (normal == 0) {
                continue;
            }
            const uint8_t *np = W_Ptr(normal);
            const int32_t n[3] = {Vec_Get(np, 0), Vec_Get(np, 1), Vec_Get(np, 2)};
            const int32_t c = Corner_Share(n, Vec_Get(np, 3), Corner_Vertex(fp, k), *cl.light[j], cl.gloss[j], cl.eye);
            uint8_t &level = fp[offsetof(OBJ_Face, corner_light) + size_t(k)];
            level = Gained_Level(level, c < 0 ? -std::max(c, -32) : 0);
        }
    }
}

// Every light's share of the three corner levels of a face; with `fresh` the levels start at 0 instead
// of the levels the face holds.
// A listed corner's sum, from Listed_Gains or worked out and kept there.
int32_t Listed_Corner_Gain(uint32_t at, Addr normal, Addr vertex, const Corner_Lights &cl, uint64_t pass_key)
{
    Listed_Gain &kept = Listed_Gains[at / sizeof(OBJ_Normal)];
    const uint64_t key = pass_key | vertex;
    if (kept.key != key) {
        kept = {key, Corner_Gain(normal, vertex, cl)};
    }
    return kept.gain;
}

// A mesh's face with fresh levels: all three corners' normals listed. Their levels are their sums held
// at 31 (a sum is never negative). False, with nothing done, for any other face.
bool Light_Listed_Corners(uint8_t *fp, const Corner_Lights &cl, uint64_t pass_key)
{
    Addr normal[3], vertex[3];
    uint32_t at[3];
    for (int k = 0; k < 3; k++) {
        normal[k] = Addr(P_Get32(fp + offsetof(OBJ_Face, n0) + 12 * k));
        vertex[k] = Addr(P_Get32(fp + offsetof(OBJ_Face, v0) + 12 * k));
        at[k] = normal[k] - cl.normals;
    }
    const bool listed = normal[0] != 0 && normal[1] != 0 && normal[2] != 0 &&
                        ((at[0] | at[1] | at[2]) % sizeof(OBJ_Normal)) == 0 && at[0] < cl.listed_bytes &&
                        at[1] < cl.listed_bytes && at[2] < cl.listed_bytes;
    if (!listed) {
        return false;
    }
    for (int k = 0; k < 3; k++) {
        const int32_t gain = Listed_Corner_Gain(at[k], normal[k], vertex[k], cl, pass_key);
        fp[offsetof(OBJ_Face, corner_light) + size_t(k)] = uint8_t(gain < 31 ? gain : 31);
    }
    return true;
}

void Light_Corners(Addr o, uint8_t *fp, const Corner_Lights &cl, uint32_t pass, bool fresh)
{
    if (fresh && Light_Listed_Corners(fp, cl, uint64_t(pass) << 32)) {
        return;
    }
    int32_t gains[3];
    for (int k = 0; k < 3; k++) {
        const Addr normal = Addr(P_Get32(fp + offsetof(OBJ_Face, n0) + 12 * k));
        gains[k] = 0;
        if (normal == 0) {
            continue;
        }
        const Addr vertex = Addr(P_Get32(fp + offsetof(OBJ_Face, v0) + 12 * k));
        const uint32_t at = normal - cl.normals;
        if (at < cl.listed_bytes && at % sizeof(OBJ_Normal) == 0) {
            gains[k] = Listed_Corner_Gain(at, normal, vertex, cl, uint64_t(pass) << 32);
            continue;
        }
        if (!Normal_Known(normal, cl)) {
            if (fresh) {
                for (int i = 0; i < 3; i++) {
                    fp[offsetof(OBJ_Face, corner_light) + size_t(i)] = 0;
                }
            }
            Light_Corners_By_Light(o, fp, cl);
            return;
        }
        Kept_Gain &kept = Kept_Gains[(vertex >> 3) & (Kept_Slots - 1)];
        if (kept.pass != pass || kept.vertex != vertex || kept.normal != normal) {
            kept = {pass, vertex, normal, Corner_Gain(normal, vertex, cl)};
        }
        gains[k] = kept.gain;
    }
    // The levels are written last: a byte store may alias anything, and would have every value of
    // the corners read again.
    for (int k = 0; k < 3; k++) {
        uint8_t &level = fp[offsetof(OBJ_Face, corner_light) + size_t(k)];
        level = Gained_Level(fresh ? uint8_t(0) : level, gains[k]);
    }
}

} // namespace

// Each attached light's position, and a directed light's direction, in the object's own frame.
void Compute_Face_Illum(Addr o)
{
    OBJ_Light *lights[MAX_OBJ_LIGHTS];
    const int32_t count = Shading_Lights(o, lights);
    if (count == 0) {
        return;
    }
    int32_t m[9], p[3];
    for (int i = 0; i < 9; i++) {
        m[i] = W_Get32(o + offsetof(OBJ_Record, cam_matrix) + 4 * Addr(i));
    }
    for (int i = 0; i < 3; i++) {
        p[i] = W_Get32(o + offsetof(OBJ_Record, cam_position) + 4 * Addr(i));
    }
    for (int32_t j = 0; j < count; j++) {
        OBJ_Light &l = *lights[j];
        int64_t to_light[3];
        Diff(l.cam_position, p, to_light);
        for (int i = 0; i < 3; i++) {
            const int32_t column[3] = {m[i], m[3 + i], m[6 + i]};
            if (l.type == LIGHT_DIRECTED) {
                const int32_t direction[3] = {l.cam_matrix[2], l.cam_matrix[5], l.cam_matrix[8]};
                l.obj_direction[i] = Fix_Dot_Trunc(column, direction);
            }
            l.obj_position[i] = Fix_Dot_Trunc(column, to_light);
        }
    }
}

// The shade levels of the faces drawn this frame. An object without attached lights keeps the levels
// it has: those of its file, or of the last frame it was lit.
void Build_Obj_Lights(Addr o)
{
    if (W_Get32(o + offsetof(OBJ_Record, light_count)) <= 0) {
        return;
    }
    OBJ_Light *lights[MAX_OBJ_LIGHTS];
    const int32_t count = Shading_Lights(o, lights);
    // The corner levels start at 0 before any light adds to them. With lights and one node lit per
    // corner (a mesh), the corner pass starts each face's levels at 0 itself: the same levels, without
    // a pass over the faces to clear them. With several such nodes the levels are cleared first, as
    // the nodes' chains could share faces.
    int32_t corner_nodes = 0;
    for (Addr node = W_GetAddr(o + offsetof(OBJ_Record, prims_a)); node != 0;
         node = W_GetAddr(node + offsetof(OBJ_PrimNode, next))) {
        const Shading shading = Shading_Of(W_Get32(node + offsetof(OBJ_PrimNode, type)));
        corner_nodes += shading == Shading::Corners || shading == Shading::Gloss ? 1 : 0;
    }
    const bool fresh = count > 0 && corner_nodes == 1;
    bool corners = false;
    for (Addr node = W_GetAddr(o + offsetof(OBJ_Record, prims_a)); node != 0;
         node = W_GetAddr(node + offsetof(OBJ_PrimNode, next))) {
        switch (Shading_Of(W_Get32(node + offsetof(OBJ_PrimNode, type)))) {
        case Shading::Flat56:
            For_Faces(node, [&](uint8_t *fp) { fp[Face_Light_Byte] = Flat_Level(fp, lights, count); });
            break;
        case Shading::Flat68:
            For_Faces(node, [&](uint8_t *fp) { fp[offsetof(OBJ_Face, light)] = Flat_Level(fp, lights, count); });
            break;
        case Shading::Corners:
        case Shading::Gloss:
            corners = true;
            if (fresh) {
                break;
            }
            For_Faces(node, [](uint8_t *fp) {
                for (int k = 0; k < 3; k++) {
                    fp[offsetof(OBJ_Face, corner_light) + size_t(k)] = 0;
                }
            });
            break;
        case Shading::None:
            break;
        }
    }
    if (!corners) {
        return;
    }
    if (count == 0) {
        return;
    }
    int32_t eye[3];
    Obj_Eye(o, eye);
    const int32_t normal_count = W_Get32(o + offsetof(OBJ_Record, vnormal_count));
    Corner_Lights cl{};
    cl.count = count;
    cl.normals = W_GetAddr(o + offsetof(OBJ_Record, vnormals));
    cl.bytes = normal_count > 0 && cl.normals != 0 ? uint32_t(normal_count) * uint32_t(sizeof(OBJ_Normal)) : 0;
    cl.listed_bytes = std::min<uint32_t>(cl.bytes, Kept_Slots * uint32_t(sizeof(OBJ_Normal)));
    cl.eye = eye;
    for (int32_t j = 0; j < count; j++) {
        cl.light[j] = lights[j];
        cl.product_with[j] = lights[j]->type == LIGHT_POINT ? lights[j]->obj_position : lights[j]->obj_direction;
    }
#if defined(__SSE2__)
    Pair_Products(cl);
#endif
    for (Addr node = W_GetAddr(o + offsetof(OBJ_Record, prims_a)); node != 0;
         node = W_GetAddr(node + offsetof(OBJ_PrimNode, next))) {
        const Shading shading = Shading_Of(W_Get32(node + offsetof(OBJ_PrimNode, type)));
        if (shading == Shading::Corners || shading == Shading::Gloss) {
            for (int32_t j = 0; j < count; j++) {
                cl.gloss[j] = shading == Shading::Gloss && lights[j]->type == LIGHT_POINT;
            }
#if defined(__SSE2__)
            Group_Lights(cl);
#endif
            const uint32_t pass = Begin_Gain_Pass();
            For_Faces(node, [&](uint8_t *fp) { Light_Corners(o, fp, cl, pass, fresh); });
        }
    }
    // The list keeps the products with the last light, as a pass per light leaves it.
    Vertex_Products(o, cl.product_with[count - 1]);
}
