// The span list walk, the table of span routines by surface type, and the state the routines share.
#include "engine3d/span.h"

#include <cassert>

#include "engine3d/span_routines.h"
#include "engine3d/span_walk.h"
#include "engine3d/view.h"

uint16_t *Span_Line = nullptr;
uint16_t Span_Half_Mask = 0x7BEF;

void Set_Blend_Mask(int32_t bits) { Span_Half_Mask = bits == 15 ? 0x3DEF : 0x7BEF; }

void Span_List_End(uint16_t *, int32_t, int32_t, uint32_t) {}

// The types that have no drawing at all (0, 4, 8, 16, 19, 31) draw nothing.
Span_Routine Span_Routines[Span_Routine_Count] = {
    Span_Depth_Key_Blend,      // -15
    Span_Key_Blend_Affine,     // -14
    Span_Alpha_Affine,         // -13
    Span_Alpha_Persp,          // -12
    Span_Depth_Key,            // -11
    Span_Depth_Blend,          // -10
    Span_Texel_Alpha_Persp,    // -9
    Span_Texel_Alpha_Affine,   // -8
    Span_Blend_Persp_Wrap,     // -7
    Span_Key_Persp,            // -6
    Span_Key_Affine,           // -5
    Span_Blend_Persp,          // -4
    Span_Blend_Affine,         // -3
    Span_Blend_Flat,           // -2
    Span_List_End,             // -1
    Span_Skip,                 // 0
    Span_Flat,                 // 1
    Span_Affine,               // 2
    Span_Persp,                // 3
    Span_Skip,                 // 4
    Span_Flat,                 // 5
    Span_Affine,               // 6
    Span_Flat,                 // 7
    Span_Skip,                 // 8
    Span_Persp_Wrap,           // 9
    Span_Flat8,                // 10
    Span_Affine8,              // 11
    Span_Persp8,               // 12
    Span_Clear8,               // 13
    Span_Clear,                // 14
    Span_Background,           // 15
    Span_Skip,                 // 16
    Span_Depth_Flat,           // 17
    Span_Depth_Affine,         // 18
    Span_Skip,                 // 19
    Span_Persp,                // 20: no level directory; the row is the edge's shade level
    Span_Affine_Level,         // 21
    Span_Affine_Gouraud,       // 22
    Span_Persp,                // 23
    Span_Affine,               // 24
    Span_Affine_Gouraud_Level, // 25
    Span_Persp_Level,          // 26
    Span_Fill_Marker,          // 27
    Span_Flat,                 // 28
    Span_Persp_Hicolour,       // 29
    Span_Affine_Gouraud,       // 30
    Span_Skip,                 // 31
};

void Draw_Span_List(uint16_t *line, const SPAN_Record *last)
{
    assert(last >= Span_Buffer && last < Span_Buffer + Span_Buffer_Records);
    Span_Line = line;
    const int32_t left = OBJ_View.view_x;
    const int32_t right = OBJ_View.view_x + OBJ_View.view_width;
    // The buffer's start in a local: a routine's stores may alias the global, which would be read again
    // after every span.
    const SPAN_Record *const first = Span_Buffer;
    // The walk ends at entry 0 whatever it holds, so a list cannot lead it off the buffer; a type -1
    // record of positive width ends it sooner. A record of no width draws nothing, cut to the viewport
    // or not.
    for (const SPAN_Record *r = last;; r--) {
        if (r->x_end > r->x_start) {
            const int32_t type = r->type;
            if (type == -1) {
                return;
            }
            // Spans are cut to the viewport's columns, so a far-off edge cannot draw outside the line.
            const int32_t x_start = r->x_start < left ? left : r->x_start;
            const int32_t x_end = r->x_end > right ? right : r->x_end;
            if (x_end > x_start && uint32_t(type) - uint32_t(Span_Type_First) <= uint32_t(Span_Type_Last - Span_Type_First)) {
                Span_Routines[type - Span_Type_First](line + x_start, x_end - x_start, x_start, r->surface);
            }
        }
        if (r == first) {
            return;
        }
    }
}

namespace {

// The walk of a list whose spans all lie inside the viewport and have drawn types, from its last record
// back. Inline: the short affine spans and the Gouraud spans are drawn here without the call.
template <bool Inline> inline void Walk_Inside(uint16_t *line, const SPAN_Record *last)
{
    assert(last >= Span_Buffer && last < Span_Buffer + Span_Buffer_Records);
    Span_Line = line;
    // The routines never move the buffer nor the work area: their starts are read once.
    const SPAN_Record *const first = Span_Buffer;
    [[maybe_unused]] const uint8_t *const base = Work_Area;
    for (const SPAN_Record *r = last; r != first; r--) {
        const int32_t x_start = r->x_start;
        if (r->x_end > x_start) {
            const int32_t count = r->x_end - x_start;
            assert(x_start >= OBJ_View.view_x && r->x_end <= OBJ_View.view_x + OBJ_View.view_width);
            assert(Span_Type_Drawn(r->type));
            // The type widened before the table's first type is taken off, so that the subtraction folds
            // into the entry's address.
            const Span_Routine routine = Span_Routines[int64_t(r->type) - Span_Type_First];
            if constexpr (Inline) {
                // A short affine span, most of a mesh's, is drawn here without the call and its entry's
                // work (its edge is always named: the base is added without W_Ptr's test for none).
                if (routine == Span_Affine) {
                    assert(r->surface != 0 && r->surface <= Work_Size);
                    if (count < Span_Affine_Group_Threshold) {
                        Span_Affine_Short(line + x_start, count, x_start, base, base + r->surface);
                    } else {
                        Span_Affine_Long(line + x_start, count, x_start, base + r->surface);
                    }
                    continue;
                }
                if (routine == Span_Affine_Gouraud) {
                    // So is a lit mesh's Gouraud span.
                    Span_Affine_Gouraud_At(line + x_start, count, x_start, base, base + r->surface);
                    continue;
                }
            }
            routine(line + x_start, count, x_start, r->surface);
        }
    }
}

} // namespace

void Draw_Span_List_Inside(uint16_t *line, const SPAN_Record *last) { Walk_Inside<false>(line, last); }

void Draw_Span_List_Inside_Inline(uint16_t *line, const SPAN_Record *last) { Walk_Inside<true>(line, last); }
