// Scanline visibility resolver. The runs that cover the cursor column form a depth chain, nearest
// first, linked through their behind field; depth is compared only where a run begins or a piece
// ends, and the row's span list is written as the front of the chain changes.
#include "engine3d/resolve.h"

#include <cstdint>
#include <type_traits>

#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/span.h"
#include "engine3d/view.h"
#include "engine3d/workarea.h"

namespace {

// Within this many depth units two runs count as touching, and the one whose depth grows faster to
// the right wins, so that coplanar faces break the tie the same way on every row.
constexpr float Depth_Tolerance = 100.0f;

// Steps one row may take in its loops and chain walks. Well-formed runs need a few per run and span;
// the budget only keeps damaged ones from spinning for ever.
constexpr int32_t Row_Step_Budget = 1 << 22;

int32_t Budget;
bool In_Row;
int32_t Right_Column;

// Insertions asked for outside a row get a budget of their own.
void Arm_Outside_Row()
{
    if (!In_Row) {
        Budget = Row_Step_Budget;
    }
}

bool Spend() { return --Budget > 0; }

uint8_t *P(Addr a) { return W_Ptr(a); }

bool Translucent(const uint8_t *run) { return Is_Translucent_Run_Type(RUN_GET(run, type)); }

// Depth of a run at x (20.12), from its current edge, in whole columns. The walks below take the work
// area's base from their caller: a row walk keeps it in a register, where a store through a record's
// bytes would have it read again from the global.
float Depth_At(const uint8_t *base, const uint8_t *run, int32_t x, float &slope)
{
    Addr c = RUN_GET(run, current_edge);
    if (c == 0) {
        slope = 0.0f;
        return 0.0f;
    }
    const uint8_t *e = base + c;
    int64_t columns = (int64_t(x) - EDGE_GET(e, x)) >> 12;
    slope = EDGE_GET(e, depth_step_x);
    return EDGE_GET(e, depth) + float(columns) * slope;
}

// The newcomer, at its first edge, against a run of the chain at x.
bool Newcomer_Nearer_In(const uint8_t *base, const uint8_t *run, const uint8_t *newcomer, int32_t x)
{
    float slope_a;
    float depth_a = Depth_At(base, run, x, slope_a);
    Addr f = RUN_GET(newcomer, first_edge);
    float depth_n = 0.0f;
    float slope_n = 0.0f;
    if (f != 0) {
        const uint8_t *e = base + f;
        depth_n = EDGE_GET(e, depth);
        slope_n = EDGE_GET(e, depth_step_x);
    }
    return depth_a < depth_n || (depth_a < depth_n + Depth_Tolerance && slope_a < slope_n);
}

bool Newcomer_Nearer(const uint8_t *run, const uint8_t *newcomer, int32_t x) { return Newcomer_Nearer_In(Work_Area, run, newcomer, x); }

// Moves a run's current edge to the piece that covers x; the last opening edge is as far as it goes.
void Advance_Current_In(const uint8_t *base, uint8_t *run, int64_t x)
{
    Addr c = RUN_GET(run, current_edge);
    while (c != 0) {
        Addr next = EDGE_GET(base + c, next_right);
        if (next == 0) {
            break;
        }
        const uint8_t *n = base + next;
        if (EDGE_GET(n, next_right) == 0 || !(x > EDGE_GET(n, x))) {
            break;
        }
        c = next;
    }
    RUN_SET(run, current_edge, c);
}

// The newcomer goes behind the front: it is linked before the first run it is nearer than, and runs
// that have ended at x are unlinked on the way. With `hides`, a run in front that outlasts the
// newcomer hides it wherever it is met.
Addr Insert_Behind(Addr front, Addr newcomer, int32_t x, bool hides)
{
    // The base and the budget in locals: a store through a record's bytes may alias either global.
    uint8_t *const base = Work_Area;
    uint8_t *n = base + newcomer;
    const int32_t n_right = RUN_GET(n, x_right);
    Addr prev = front;
    if (RUN_GET(base + front, behind) == 0) {
        return front;
    }
    int32_t budget = Budget;
    while (--budget > 0) {
        uint8_t *p = base + prev;
        Addr cur = RUN_GET(p, behind);
        uint8_t *c = base + cur;
        if (!hides || n_right > RUN_GET(p, x_right)) {
            if (x >= RUN_GET(c, x_right)) {
                Addr after = RUN_GET(c, behind);
                RUN_SET(p, behind, after);
                if (after == 0) {
                    break;
                }
                continue;
            }
            Advance_Current_In(base, c, x);
            if (Newcomer_Nearer_In(base, c, n, x)) {
                RUN_SET(p, behind, newcomer);
                RUN_SET(n, behind, cur);
                break;
            }
        }
        if (RUN_GET(c, behind) == 0) {
            break;
        }
        prev = cur;
    }
    Budget = budget;
    return front;
}

struct Row_Start {
    int32_t left_x;  // the left sentinel's right end: the viewport's left column in 20.12
    int32_t column;
    Addr first_run;  // the first run after the left sentinel
};

Row_Start Begin_Row(const uint16_t *line)
{
    Budget = Row_Step_Budget;
    In_Row = true;
    Span_Write_Pos = Span_Buffer;
    Span_Buffer[0] = SPAN_Record{1, 0, -1, 0};
    const uint8_t *left = P(Left_Sentinel);
    Row_Start s;
    s.left_x = RUN_GET(left, x_right);
    s.column = s.left_x >> 12;
    s.first_run = RUN_GET(left, next);
    Right_Column = RUN_GET(P(Right_Sentinel), x_left) >> 12;
    if (line == Row_Buffer && Right_Column > Row_Buffer_Pixels) {
        Right_Column = Row_Buffer_Pixels;
    }
    return s;
}

Addr Next_Run(Addr run) { return run != 0 && run != Tail_Surface ? RUN_GET(P(run), next) : run; }

// The first run behind that still covers the column, with its current edge moved there; each run
// passed spends a step of `budget`.
Addr Next_Visible_In(uint8_t *base, Addr run, int32_t column, int32_t &budget)
{
    const int64_t x = int64_t(column) * 4096;
    Addr b = RUN_GET(base + run, behind);
    while (b != 0 && x > RUN_GET(base + b, x_right) && --budget > 0) {
        b = RUN_GET(base + b, behind);
    }
    if (b != 0) {
        Advance_Current_In(base, base + b, x);
    }
    return b;
}

// The resolvers' counters: runs passed from the left column, spans up to the right edge.
void Draw_Counters(uint16_t *line, int32_t runs, int32_t spans)
{
    const int32_t left = OBJ_View.view_x;
    const int32_t right = Right_Column;
    for (int32_t i = 0; i < runs && left + i < right; i++) {
        int32_t column = left + i;
        line[column] = column % 10 == 0 ? 0x00FF : 0xFFFF;
    }
    for (int32_t i = 1; i <= spans && right - 1 - i >= left; i++) {
        int32_t column = right - 1 - i;
        line[column] = column % 10 == 0 ? 0x00FF : 0xFF00;
    }
}

// True when a record a quarter, half or three quarters of the way along the row's list has a type of
// Span_Inline_Types, as most of a mesh's row have: the walk that draws those spans itself then pays for its
// tests of the others. Either walk draws the list the same way.
bool Mostly_Inline_Types(const SPAN_Record *last)
{
    const ptrdiff_t spans = last - Span_Buffer;
    if (spans <= 0) {
        return false;
    }
    const auto inline_type = [](const SPAN_Record &r) {
        return ((Span_Inline_Types >> ((uint32_t(r.type) - uint32_t(Span_Type_First)) & 63)) & 1) != 0;
    };
    const SPAN_Record *const first = Span_Buffer + 1;
    return inline_type(first[(spans - 1) / 2]) || inline_type(first[(spans - 1) / 4]) ||
           inline_type(first[3 * (spans - 1) / 4]);
}

// `inside`: every span written lies inside the viewport's columns and has a type the table draws.
void Finish_Row(uint16_t *line, int32_t runs, bool inside = false)
{
    In_Row = false;
    if (inside && Mostly_Inline_Types(Span_Write_Pos)) {
        Draw_Span_List_Inside_Inline(line, Span_Write_Pos);
    } else if (inside) {
        Draw_Span_List_Inside(line, Span_Write_Pos);
    } else {
        Draw_Span_List(line, Span_Write_Pos);
    }
    if (Debug_Level > 0) {
        Draw_Counters(line, runs, int32_t(Span_Write_Pos - Span_Buffer));
    }
}

// The span list's end, kept in a local over a row's walk: a store through a record's bytes may alias the
// global, which would then be read again after every store. Close writes it back at the row's end.
struct Row_Spans {
    SPAN_Record *out = Span_Write_Pos;
    SPAN_Record *const full = Span_Buffer + (Span_Buffer_Records - 1);
    const int32_t right_column = Right_Column;
    int32_t leftmost = INT32_MAX; // the least x start written

    // A span for the columns [x start, x end). The list ends at the buffer's last record; nothing is
    // drawn past the viewport, nor past the row buffer when the row is drawn there. False when full.
    bool Emit(int32_t x_end, int32_t x_start, int32_t type, Addr surface)
    {
        if (out >= full) {
            return false;
        }
        *++out = SPAN_Record{x_end > right_column ? right_column : x_end, x_start, type, surface};
        leftmost = x_start < leftmost ? x_start : leftmost;
        return true;
    }
    void Close() const { Span_Write_Pos = out; }

    // Whether the list may be drawn without the walk's tests: every span inside the viewport's columns
    // and of a type the table draws. The row's runs were seen to by the caller (`drawn_types`), the
    // fixed runs are seen to here; the spans end at the right column at the latest.
    bool Inside(const uint8_t *base, bool drawn_types) const
    {
        return drawn_types && leftmost >= OBJ_View.view_x && right_column <= OBJ_View.view_x + OBJ_View.view_width &&
               Span_Type_Drawn(RUN_GET(base + Left_Sentinel, type)) && Span_Type_Drawn(RUN_GET(base + Background_Surface, type));
    }
};

} // namespace

int32_t Span_Is_Nearer(Addr run, Addr newcomer, int32_t x) { return Newcomer_Nearer(P(run), P(newcomer), x) ? 0 : 1; }

Addr Span_Insert_Opaque(Addr front, Addr newcomer, int32_t x)
{
    Arm_Outside_Row();
    uint8_t *n = P(newcomer);
    if (Newcomer_Nearer(P(front), n, x)) {
        // Runs that end under the newcomer are hidden for the rest of their extent: dropped.
        const int32_t n_right = RUN_GET(n, x_right);
        Addr r = front;
        while (Spend()) {
            const uint8_t *p = P(r);
            Addr b = RUN_GET(p, behind);
            if (b == 0 || n_right < RUN_GET(p, x_right)) {
                break;
            }
            r = b;
        }
        RUN_SET(n, behind, r);
        return newcomer;
    }
    return Insert_Behind(front, newcomer, x, true);
}

Addr Span_Insert_By_Depth(Addr head, Addr newcomer, int32_t x)
{
    Arm_Outside_Row();
    uint8_t *const base = Work_Area;
    uint8_t *h = base + head;
    if (Translucent(h)) {
        while (x >= RUN_GET(h, x_right) && RUN_GET(h, behind) != 0 && Spend()) {
            head = RUN_GET(h, behind);
            h = base + head;
        }
        Advance_Current_In(base, h, x);
    }
    uint8_t *n = base + newcomer;
    if (Newcomer_Nearer_In(base, h, n, x)) {
        // Nothing is dropped: what lies behind a translucent newcomer still shows.
        RUN_SET(n, behind, head);
        return newcomer;
    }
    return Insert_Behind(head, newcomer, x, false);
}

void Scan_Resolve_Line(uint16_t *line, bool drawn_types)
{
    const Row_Start row = Begin_Row(line);
    Addr f = Left_Sentinel;
    Addr e = RUN_GET(P(f), current_edge);
    int32_t column = row.column;
    Addr n = row.first_run;
    int32_t runs = 0;

    // Runs that begin left of the viewport join the chain if they reach into it.
    while (n != 0 && n != Tail_Surface && RUN_GET(P(n), x_left) < row.left_x && Spend()) {
        const uint8_t *p = P(n);
        if (RUN_GET(p, x_right) > row.left_x) {
            f = Span_Insert_Opaque(f, n, RUN_GET(p, x_left));
        }
        n = Next_Run(n);
        runs++;
    }

    // The walk of the row's pieces: a piece a drawn span, about a hundred a row of a mesh of small
    // faces. The budget, the list's end and the work area's base are kept in locals across it: a store
    // through a record's bytes may alias any global, which would have each of them read again from
    // memory after every store. The globals are brought up to date around the calls that use them.
    uint8_t *const base = Work_Area;
    const Addr right_sentinel = Right_Sentinel;
    const Addr tail = Tail_Surface;
    int32_t budget = Budget;
    Row_Spans spans;
    // The front run has ended at the column: the first run behind it that still covers the column comes
    // to the front, at its current edge. False when none does.
    const auto behind = [&]() {
        f = Next_Visible_In(base, f, column, budget);
        if (f == 0) {
            return false;
        }
        e = RUN_GET(base + f, current_edge);
        return true;
    };
    while (f != right_sentinel && e != 0 && --budget > 0) {
        uint8_t *const fp = base + f;
        Addr r = EDGE_GET(base + e, next_right);
        // The front run's pieces one after another while none is cut, its last opening edge is not
        // reached and the list has room: the run's type and the next run's start hold over them, and its
        // current edge, which nothing reads meanwhile, is stored once when the walk leaves them. A piece
        // is cut where the next run begins at least a whole column before the piece ends.
        const int64_t cut_from = n != 0 ? int64_t(RUN_GET(base + n, x_left)) + 4096 : INT64_MAX;
        if (r != 0 && int64_t(EDGE_GET(base + r, x)) < cut_from) {
            const int32_t type = RUN_GET(fp, type);
            enum Left { Cut, Last, Stop };
            // Each piece written spends a step, but the last when the run's pieces end there. Where the
            // budget outlasts the list's room (every row but a damaged one's), the list fills before the
            // budget could run out: the pieces go without the budget's test, and their steps are taken
            // off once they end.
            const auto pieces = [&](auto spend_each) {
                for (;;) {
                    const int32_t end = EDGE_GET(base + r, x);
                    if (!spans.Emit(end >> 12, column, type, e)) {
                        return Stop;
                    }
                    column = end >> 12;
                    const Addr after = EDGE_GET(base + r, next_right);
                    if (after == 0) {
                        return Last;
                    }
                    if (decltype(spend_each)::value && --budget <= 0) {
                        return Stop;
                    }
                    e = r;
                    r = after;
                    if (int64_t(EDGE_GET(base + r, x)) >= cut_from) {
                        return Cut;
                    }
                }
            };
            Left left;
            if (int64_t(budget) > spans.full - spans.out) {
                const SPAN_Record *const from = spans.out;
                left = pieces(std::false_type{});
                budget -= int32_t(spans.out - from) - (left == Last ? 1 : 0);
            } else {
                left = pieces(std::true_type{});
            }
            RUN_SET(fp, current_edge, e);
            if (left == Stop) {
                break;
            }
            if (left == Last) {
                if (!behind()) {
                    break;
                }
                continue;
            }
            // Cut: the piece of e is cut below, as the loop's next step.
        }
        if (r != 0 && n != 0 && ((int64_t(EDGE_GET(base + r, x)) - RUN_GET(base + n, x_left)) >> 12) > 0) {
            RUN_SET(fp, current_edge, e);
            const int32_t x = RUN_GET(base + n, x_left);
            Budget = budget;
            const Addr g = Span_Insert_Opaque(f, n, x);
            budget = Budget;
            if (g != f) {
                if (!spans.Emit(x >> 12, column, RUN_GET(fp, type), e)) {
                    break;
                }
                column = x >> 12;
                f = g;
            }
            e = RUN_GET(base + f, current_edge);
            n = n != tail ? RUN_GET(base + n, next) : n;
            runs++;
            continue;
        }
        // The current piece ends first.
        RUN_SET(fp, current_edge, e);
        const int32_t end = r != 0 ? EDGE_GET(base + r, x) : RUN_GET(fp, x_right);
        if (!spans.Emit(end >> 12, column, RUN_GET(fp, type), e)) {
            break;
        }
        column = end >> 12;
        if (r != 0 && EDGE_GET(base + r, next_right) != 0) {
            e = r;
            continue;
        }
        if (!behind()) {
            break;
        }
    }
    Budget = budget;
    spans.Close();
    Finish_Row(line, runs, spans.Inside(base, drawn_types));
}

// Rows with translucent runs: a translucent run's span is written before the spans of what lies behind
// it over the same columns, and the list is drawn from its last record, so the runs behind are drawn
// first and the translucent one over them. Once a translucent run becomes visible, the column where it
// did (s) and the run after it (q) are kept: when it ends or is cut, the walk goes back there.
void Scan_Resolve_Line_Ext(uint16_t *line, bool drawn_types)
{
    const Row_Start row = Begin_Row(line);
    Addr v = Left_Sentinel;
    int32_t column = row.column;
    Addr n = row.first_run;
    int32_t runs = 0;

    while (n != 0 && n != Tail_Surface && RUN_GET(P(n), x_left) < row.left_x && Spend()) {
        const uint8_t *p = P(n);
        if (RUN_GET(p, x_right) > row.left_x) {
            v = Span_Insert_By_Depth(v, n, RUN_GET(p, x_left));
        }
        n = Next_Run(n);
        runs++;
    }
    // The walk of the row's pieces, with the work area's base, the step budget and the span list's end
    // in locals, as the opaque walk keeps them; the globals are brought up to date around the insertion,
    // which uses them.
    uint8_t *const base = Work_Area;
    const Addr right_sentinel = Right_Sentinel;
    const Addr tail = Tail_Surface;
    int32_t budget = Budget;
    Row_Spans spans;
    const auto next_run = [base, tail](Addr a) { return a != 0 && a != tail ? RUN_GET(base + a, next) : a; };
    const auto nearer = [base](Addr run, Addr newcomer, int32_t x) { return Newcomer_Nearer_In(base, base + run, base + newcomer, x); };
    const auto translucent = [base](Addr run) { return Translucent(base + run); };

    Addr e = RUN_GET(base + v, current_edge);
    Addr h = v;
    int32_t saved_column = row.column;
    Addr resume = row.first_run;

    while (v != right_sentinel && e != 0 && --budget > 0) {
        uint8_t *const vp = base + v;
        Addr r = EDGE_GET(base + e, next_right);
        // The pieces of the visible run that end before the next run begins and have a piece after them,
        // most of a row's: each is a span, and the walk goes on to the next without the rest of the
        // tests. The run's current edge is stored where the walk leaves them, as nothing reads it while
        // they last.
        if (r != 0) {
            const int32_t type = RUN_GET(vp, type);
            // The next run cuts a piece that ends a whole column or more past its left end.
            const int64_t cut_at = n != 0 ? int64_t(RUN_GET(base + n, x_left)) + 4096 : INT64_MAX;
            bool stop = false;
            for (;;) {
                const int32_t end = EDGE_GET(base + r, x);
                const Addr after = EDGE_GET(base + r, next_right);
                if (after == 0 || end >= cut_at) {
                    break;
                }
                if (!spans.Emit(end >> 12, column, type, e)) {
                    stop = true;
                    break;
                }
                column = end >> 12;
                if (--budget <= 0) {
                    stop = true;
                    break;
                }
                e = r;
                r = after;
            }
            if (stop) {
                RUN_SET(vp, current_edge, e);
                break;
            }
        }
        // Cuts: the next run begins at least a whole column before the piece ends.
        if (r != 0 && n != 0 && ((int64_t(EDGE_GET(base + r, x)) - RUN_GET(base + n, x_left)) >> 12) > 0) {
            RUN_SET(vp, current_edge, e);
            const int32_t x = RUN_GET(base + n, x_left);
            if (!Translucent(vp)) {
                const Addr w = v;
                const bool n_nearer = nearer(v, n, x);
                Addr t = n_nearer ? n : v;
                Addr h2;
                if (h == v && n_nearer) {
                    // The insertion's own test at an opaque head is the one just made: the newcomer
                    // goes in front of it.
                    RUN_SET(base + n, behind, h);
                    h2 = n;
                } else {
                    Budget = budget;
                    h2 = Span_Insert_By_Depth(h, n, x);
                    budget = Budget;
                    if (h2 != h && RUN_GET(base + h2, behind) == h && translucent(h)) {
                        t = n;
                    }
                }
                h = h2;
                v = t;
                if (t == n) {
                    if (translucent(n)) {
                        RUN_SET(base + w, current_edge, e);
                        resume = next_run(n);
                        saved_column = x >> 12;
                    }
                    if (!spans.Emit(x >> 12, column, RUN_GET(base + w, type), e)) {
                        break;
                    }
                    column = x >> 12;
                }
                n = next_run(n);
                runs++;
                e = RUN_GET(base + v, current_edge);
            } else if (!nearer(v, n, x)) {
                // Behind the translucent run: met again after the walk goes back.
                n = next_run(n);
                runs++;
            } else {
                if (!spans.Emit(x >> 12, column, RUN_GET(vp, type), e)) {
                    break;
                }
                column = saved_column;
                RUN_SET(vp, current_edge, RUN_GET(vp, first_edge));
                n = resume;
                v = Next_Visible_In(base, v, column, budget);
                if (v == 0) {
                    break;
                }
                e = RUN_GET(base + v, current_edge);
            }
            continue;
        }
        // The current piece ends first.
        RUN_SET(vp, current_edge, e);
        const int32_t end = r != 0 ? EDGE_GET(base + r, x) : RUN_GET(vp, x_right);
        if (!spans.Emit(end >> 12, column, RUN_GET(vp, type), e)) {
            break;
        }
        column = end >> 12;
        if (r != 0 && EDGE_GET(base + r, next_right) != 0) {
            e = r;
            continue;
        }
        if (Translucent(vp)) {
            column = saved_column;
            n = resume;
        }
        const Addr b = Next_Visible_In(base, v, column, budget);
        if (v == h) {
            h = b;
        }
        if (b == 0) {
            break;
        }
        if (translucent(b)) {
            resume = n;
            saved_column = column;
        }
        v = b;
        e = RUN_GET(base + v, current_edge);
    }
    Budget = budget;
    spans.Close();
    Finish_Row(line, runs, spans.Inside(base, drawn_types));
}
