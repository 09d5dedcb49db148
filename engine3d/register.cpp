// Edge registration: after an object's subtree, each edge its set-up touched is entered in the row
// buckets by its flags, brought down to the viewport's top row when it starts above it, and made
// ready for the next frame's set-up.
#include "engine3d/raster.h"
#include "engine3d/setup.h"
#include "engine3d/view.h"
#include "engine3d/workarea.h"

namespace {

// Advances an edge by k rows: one multiply-add per value, in the value's own arithmetic.
template <Run_Group group> void Advance_Edge(uint8_t *e, int32_t k)
{
    // The integer values are stepped in unsigned arithmetic, so a large k wraps modulo 2^32
    // instead of overflowing; for example k = 3 with x_step = 0x1000 adds 0x3000 to x.
    const uint32_t uk = uint32_t(k);
    const float fk = float(k);
    EDGE_SET(e, x, int32_t(uint32_t(EDGE_GET(e, x)) + uk * uint32_t(EDGE_GET(e, x_step))));
    EDGE_SET(e, depth, EDGE_GET(e, depth) + fk * EDGE_GET(e, depth_step));
    // Each shaded group adds its own shade value and then falls through to the texture values that
    // it shares with its unshaded group.
    switch (group) {
    case GROUP_AFFINE_SHADED:
        EDGE_SET(e, word_88, int32_t(uint32_t(EDGE_GET(e, word_88)) + uk * uint32_t(EDGE_GET(e, word_92))));
        [[fallthrough]];
    case GROUP_AFFINE:
        EDGE_SET(e, u, int32_t(uint32_t(EDGE_GET(e, u)) + uk * uint32_t(EDGE_GET(e, u_step))));
        EDGE_SET(e, v, int32_t(uint32_t(EDGE_GET(e, v)) + uk * uint32_t(EDGE_GET(e, v_step))));
        break;
    case GROUP_PERSP_SHADED:
        EDGE_SET(e, shade_x, int32_t(uint32_t(EDGE_GET(e, shade_x)) + uk * uint32_t(EDGE_GET(e, shade_step))));
        [[fallthrough]];
    case GROUP_PERSP:
        EDGE_SETF(e, u, EDGE_GETF(e, u) + fk * EDGE_GETF(e, u_step));
        EDGE_SETF(e, v, EDGE_GETF(e, v) + fk * EDGE_GETF(e, v_step));
        break;
    default:
        break;
    }
}

// The buckets cover rows 0..1023 only; a push to any other row is not made.
bool Row_Ok(int32_t row) { return row >= 0 && row < Bucket_Rows; }

void Push_Start(int32_t row, Addr edge, int32_t type)
{
    // A row outside the buckets is dropped before the allocation, so no heap space is spent on an
    // entry that could not be reached.
    if (!Row_Ok(row)) {
        return;
    }
    // The entry comes from the frame heap that Render_Scene resets with Heap_Init, so it lasts
    // only until the next frame's walk.
    Addr entry = Heap_Alloc(sizeof(SPAN_Start));
    uint8_t *p = W_Ptr(entry);
    // New entries go in front of the row's old head, so each bucket lists its starts in the
    // reverse of their registration order.
    Rec_Set<Addr>(p, offsetof(SPAN_Start, next), Start_Bucket[row]);
    Rec_Set<Addr>(p, offsetof(SPAN_Start, first_edge), edge);
    Rec_Set<int32_t>(p, offsetof(SPAN_Start, type), type);
    Start_Bucket[row] = entry;
}

void Push(Addr *bucket, int32_t row, uint8_t *e, Addr edge)
{
    if (!Row_Ok(row)) {
        return;
    }
    // The link is the edge's own bucket_link field, so an edge can sit in one bucket list at a
    // time; each flag case below makes at most one Push.
    EDGE_SET(e, bucket_link, bucket[row]);
    bucket[row] = edge;
}

// One instance a group, so that the group's choice of values folds away out of the loop over the
// node's edges; the work area's base and the view's top row are read once (the stores to the edges may
// alias the globals).
template <Run_Group group> void Register_Edges(Addr node)
{
    uint8_t *const wa = Work_Area;
    // The lambda reads 32 bits at an address and asserts that all four bytes lie inside the work
    // area.
    const auto get32 = [wa](Addr a) {
        assert(W_Fits(a, 4));
        return P_Get32(wa + a);
    };
    // The node's type is stored in every start entry made for its edges.
    const int32_t type = W_Get32(node + Addr(offsetof(OBJ_EdgeNode, type)));
    const int32_t vt = OBJ_View.view_y;
    for (Addr a = W_GetAddr(node + Addr(offsetof(OBJ_EdgeNode, edge_list))); a != 0;) {
        uint8_t *e = wa + a;
        const uint32_t flags = EDGE_GET(e, flags);
        // An edge whose flags are zero was not touched by set-up this frame and is skipped
        // untouched.
        if (flags != 0) {
            const int32_t y0 = get32(EDGE_GET(e, v0) + Addr(offsetof(OBJ_Vertex, screen_y)));
            const int32_t y1 = get32(EDGE_GET(e, v1) + Addr(offsetof(OBJ_Vertex, screen_y)));
            const int32_t top = y0 < y1 ? y0 : y1;
            const int32_t bottom = y0 < y1 ? y1 : y0;
            // The count of rows from the edge's top down to the viewport's top row, computed
            // unsigned so that the subtraction wraps rather than overflows; for example vt = 10
            // and top = 4 gives k = 6.
            const int32_t k = int32_t(uint32_t(vt) - uint32_t(top));
            switch (flags) {
            // These values only clear next_right: the edge enters no bucket.
            case 1: case 9: case 33:
                EDGE_SET(e, next_right, Addr(0));
                break;
            // Starts at its own top row and retires at its bottom row, with no advance.
            case 2:
                EDGE_SET(e, predecessor, Addr(0));
                Push_Start(top, a, type);
                Push(Retire_Bucket, bottom, e, a);
                break;
            // The edge is moved down k rows to the viewport's top row, and then next_right is
            // cleared.
            case 5: case 17: case 25: case 37:
                Advance_Edge<group>(e, k);
                EDGE_SET(e, next_right, Addr(0));
                break;
            case 6: case 18:
                EDGE_SET(e, predecessor, Addr(0));
                // An edge whose bottom is the viewport's top row has no rows left to draw, so it
                // is neither advanced nor entered.
                if (bottom != vt) {
                    Advance_Edge<group>(e, k);
                    Push_Start(vt, a, type);
                    Push(Retire_Bucket, bottom, e, a);
                }
                break;
            case 7: case 19: case 27: case 39:
                Advance_Edge<group>(e, k);
                break;
            // Started at its top row but never entered for retirement.
            case 10: case 34:
                EDGE_SET(e, predecessor, Addr(0));
                Push_Start(top, a, type);
                break;
            case 26: case 38:
                EDGE_SET(e, predecessor, Addr(0));
                if (bottom != vt) {
                    Advance_Edge<group>(e, k);
                    Push_Start(vt, a, type);
                }
                break;
            // Entered in the replace bucket at its own top row without an advance; 124 does the
            // same but keeps next_right.
            case 65: case 73: case 97:
                Push(Replace_Bucket, top, e, a);
                EDGE_SET(e, next_right, Addr(0));
                break;
            case 67: case 75: case 99:
                Push(Replace_Bucket, top, e, a);
                break;
            // Advanced to the viewport's top row and entered for replacement there rather than at
            // its top.
            case 69: case 81: case 89: case 101:
                Advance_Edge<group>(e, k);
                Push(Replace_Bucket, vt, e, a);
                EDGE_SET(e, next_right, Addr(0));
                break;
            case 71: case 83: case 91: case 103:
                Advance_Edge<group>(e, k);
                Push(Replace_Bucket, vt, e, a);
                break;
            // Other nonzero values enter no bucket, but their flags are still cleared below.
            default:
                break;
            }
            // Clearing the flags leaves the edge ready for the next frame's set-up and keeps it
            // from being registered twice.
            EDGE_SET(e, flags, uint32_t(0));
        }
        // The walk follows the `next` field, which no push writes, so entering a bucket does not
        // change the walk's order.
        a = EDGE_GET(e, next);
    }
}

} // namespace

// One plain entry for each group, each an instance of Register_Edges for that group.
void Register_Flat(Addr node) { Register_Edges<GROUP_FLAT>(node); }
void Register_Affine(Addr node) { Register_Edges<GROUP_AFFINE>(node); }
void Register_Persp(Addr node) { Register_Edges<GROUP_PERSP>(node); }
void Register_Gouraud(Addr node) { Register_Edges<GROUP_AFFINE_SHADED>(node); }
void Register_Persp_Gouraud(Addr node) { Register_Edges<GROUP_PERSP_SHADED>(node); }

void Build_Prims_B(Addr record)
{
    // A record marked to skip its tree registers none of its edges.
    if (W_Get32(record + Addr(offsetof(OBJ_Record, flags))) & OBJ_FLAG_SKIP_TREE) {
        return;
    }
    for (Addr node = W_GetAddr(record + Addr(offsetof(OBJ_Record, prims_b))); node != 0;) {
        // The node's type picks the group of values that its edges carry; a type that none of the
        // cases lists leaves its edges untouched, flags included.
        switch (W_Get32(node + Addr(offsetof(OBJ_EdgeNode, type)))) {
        case -2: case 1: case 4: case 5: case 7: case 8: case 10: case 17: case 27:
            Register_Flat(node);
            break;
        case -15: case -14: case -13: case -11: case -10: case -8: case -5: case -3: case 2: case 6: case 11:
        case 18: case 21: case 24:
            Register_Affine(node);
            break;
        case -12: case -9: case -7: case -6: case -4: case 3: case 9: case 12: case 20: case 28: case 29:
            Register_Persp(node);
            break;
        case 22: case 25: case 30:
            Register_Gouraud(node);
            break;
        case 23: case 26:
            Register_Persp_Gouraud(node);
            break;
        default:
            break;
        }
        node = W_GetAddr(node + Addr(offsetof(OBJ_EdgeNode, next)));
    }
}
