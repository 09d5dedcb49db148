// The editor's debug drawing: the edited box and the exits' boxes as wireframes over the scene, and
// the debug point, the object projection, the bar graph and the 16-bit line and pixel writers.
#include "editor/edt_draw.h"

#include <algorithm>

#include "core/dsp.h"
#include "core/fconv.h"
#include "core/scr.h"
#include "editor/edt_records.h"
#include "engine3d/draw2d.h"
#include "engine3d/gfx_screen.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "world/actor.h"
#include "world/level_record.h"
#include "world/prj.h"

int32_t EDT_DebugPoint[2];

namespace {

// The colour the wireframes ask for; EDT_DrawLine keeps its low byte.
constexpr int32_t Wire_Colour = 0xFFFF;

// The twelve edges of a box whose corner i has x from bit 0, y from bit 1 and z from bit 2 of i.
constexpr int Box_Edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Box, exit and point coordinates are kept relative to object slot 2, the scene's reference object.
void reference_position(int32_t *out)
{
    for (int k = 0; k < 3; k++) {
        out[k] = trunc_i32(ACTOR_Slots[2].position[k]);
    }
}

// a + b with a defined wrap: coordinates come from edited records and are not bounded.
int32_t add_wrapped(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

struct Camera {
    int32_t matrix[9];
    int32_t position[3];
};

Camera root_camera()
{
    Camera c{};
    Get_Obj_View_Matrix(0, c.matrix);
    Get_Obj_View_Pos(0, c.position);
    return c;
}

} // namespace

int32_t EDT_ProjectPoint(const int32_t *viewPos, const int32_t *viewMatrix, const int32_t *point, int32_t *x,
                         int32_t *y)
{
    int32_t camera[3];
    Mat_Vec_Mul(viewMatrix, point, camera);
    Vec_Add(camera, viewPos, camera);
    if (camera[2] <= 1) {
        return 0;
    }
    Project_Point(camera, x, y);
    return *x > 0 && *x < OBJ_View.screen_width && *y > 0 && *y < OBJ_View.screen_height ? 1 : 0;
}

void EDT_DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    if (SCR_FrameBuffer == nullptr) {
        return;
    }
    DSP_BeginDraw();
    Draw_Line(SCR_FrameBuffer, x1, y1, x2, y2, uint16_t(colour & 0xFF));
    DSP_EndDraw();
}

void EDT_DrawBox(const int32_t *corner1, const int32_t *corner2)
{
    const Camera camera = root_camera();
    int32_t base[3];
    reference_position(base);
    int32_t sx[8], sy[8], visible[8];
    for (int i = 0; i < 8; i++) {
        const int32_t corner[3] = {add_wrapped((i & 1) != 0 ? corner2[0] : corner1[0], base[0]),
                                   add_wrapped((i & 2) != 0 ? corner2[1] : corner1[1], base[1]),
                                   add_wrapped((i & 4) != 0 ? corner2[2] : corner1[2], base[2])};
        visible[i] = EDT_ProjectPoint(camera.position, camera.matrix, corner, &sx[i], &sy[i]);
    }
    for (const auto &e : Box_Edges) {
        if (visible[e[0]] != 0 && visible[e[1]] != 0) {
            EDT_DrawLine(sx[e[0]], sy[e[0]], sx[e[1]], sy[e[1]], Wire_Colour);
        }
    }
}

void EDT_DrawLine3D(const int32_t (*points)[3], int32_t count)
{
    const Camera camera = root_camera();
    int32_t base[3];
    reference_position(base);
    int32_t last_x = 0, last_y = 0, last_visible = 0;
    for (int32_t i = 0; i < count; i++) {
        const int32_t point[3] = {add_wrapped(points[i][0], base[0]), add_wrapped(points[i][1], base[1]),
                                  add_wrapped(points[i][2], base[2])};
        int32_t x = 0, y = 0;
        const int32_t visible = EDT_ProjectPoint(camera.position, camera.matrix, point, &x, &y);
        if (i > 0 && visible != 0 && last_visible != 0) {
            EDT_DrawLine(last_x, last_y, x, y, Wire_Colour);
        }
        last_x = x;
        last_y = y;
        last_visible = visible;
    }
}

void EDT_DrawZone(const ZoneRecord *box)
{
    if ((box->flags & 1) == 0) {
        return;
    }
    EDT_DrawBox(box->box_min, box->box_max);
    // The count is kept within the 16 points by the editor; a record from elsewhere is held to them too.
    EDT_DrawLine3D(box->points, std::clamp(box->point_count, 0, 16));
}

void EDT_DrawEditBox() { EDT_DrawZone(&EDT_EditedBox); }

void EDT_DrawLinkBoxes()
{
    const LevelRecord *project = PRJ_Current;
    if (project == nullptr) {
        return;
    }
    for (const ExitRecord &exit : project->exits) {
        if ((exit.flags & 1) != 0) {
            EDT_DrawBox(exit.box_min, exit.box_max);
        }
    }
}

void EDT_PlotDebugPoint()
{
    // The plotter writes into a buffer of 640 x 400 pixels: a smaller screen has no room for it.
    if (SCR_FrameBuffer == nullptr || SCR_Width < 640 || SCR_Height < 400) {
        return;
    }
    GFX_PlotPixel(EDT_DebugPoint[0], EDT_DebugPoint[1], SCR_FrameBuffer);
}

int32_t EDT_ProjectObject(OBJ_Handle handle, int32_t *x, int32_t *y)
{
    int32_t matrix[9], position[3], p[3];
    if (Get_Obj_Matrix(handle, matrix) != 0 || Get_Obj_Pos(handle, position) != 0) {
        return 0;
    }
    Mat_Vec_Mul(matrix, position, p);
    if (p[2] <= 0) {
        return 0;
    }
    Project_Point(p, x, y);
    return 1;
}

void EDT_InitGraph(EDT_GraphRecord *graph, int32_t x, int32_t y, int32_t length, int32_t ticks, int32_t limit)
{
    graph->length = length;
    graph->ticks = ticks;
    graph->limit = std::min(limit, ticks);
    graph->value = 0;
    graph->x = x;
    graph->y = y;
    // A graph without ticks has no scale: it draws no ticks and its bar stays empty.
    graph->scale = ticks > 0 ? length / ticks : 0;
}

void EDT_SetGraphValue(EDT_GraphRecord *graph, int32_t v)
{
    if (v >= 1 && v <= graph->limit) {
        graph->value = v;
    }
}

// The graph from its base line up: the base line in white with a black shadow one pixel lower and
// right; on the row above, the bar in white to the value, blue to the limit and red to the end; on the
// row above that a white tick every scale pixels; and three white pixels above the value's end.
void EDT_DrawGraph(const EDT_GraphRecord *graph)
{
    // In 64 bits, clamped back to the writers' range: the graph's place and size are not bounded.
    auto at = [](int64_t n) { return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)); };
    auto span = [](int64_t n) { return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX)); };
    const int64_t x = graph->x, y = graph->y, length = graph->length;
    const int64_t value_end = int64_t(graph->value) * graph->scale;
    const int64_t limit_end = int64_t(graph->limit) * graph->scale;
    DSP_BeginDraw();
    EDT_DrawHLine16(at(x), at(y), span(length), 0xFFFF);
    EDT_DrawHLine16(at(x + 1), at(y + 1), span(length), 0x0000);
    EDT_DrawHLine16(at(x), at(y - 1), span(value_end), 0xFFFF);
    EDT_DrawHLine16(at(x + value_end), at(y - 1), span(limit_end - value_end), 0x001F);
    EDT_DrawHLine16(at(x + limit_end), at(y - 1), span(length - limit_end), 0xF800);
    if (graph->scale > 0) {
        // Only the ticks that land on the screen are visited.
        const int64_t scale = graph->scale;
        const int64_t first = x < 0 ? (-x + scale - 1) / scale * scale : 0;
        const int64_t end = std::min<int64_t>(length, int64_t(SCR_Width) - x);
        for (int64_t tick = first; tick < end; tick += scale) {
            EDT_PutPixel16(at(x + tick), at(y - 2), 0xFFFF);
        }
    }
    EDT_DrawVLine16(at(x + value_end), at(y - 5), 3, 0xFFFF);
    DSP_EndDraw();
}

namespace {

// A run of pixels from (x, y) to the right or downwards, with the part off the screen left out.
void write_run(int32_t x, int32_t y, int32_t length, uint16_t colour, bool down)
{
    if (SCR_FrameBuffer == nullptr) {
        return;
    }
    const int64_t across = down ? x : y, limit_across = down ? SCR_Width : SCR_Height;
    if (across < 0 || across >= limit_across) {
        return;
    }
    const int64_t start = down ? y : x, limit_along = down ? SCR_Height : SCR_Width;
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(start + length, limit_along);
    for (int64_t i = from; i < to; i++) {
        const int64_t px = down ? x : i, py = down ? i : y;
        SCR_FrameBuffer[size_t(py) * SCR_Width + size_t(px)] = colour;
    }
}

} // namespace

void EDT_DrawHLine16(int32_t x, int32_t y, int32_t length, uint16_t colour) { write_run(x, y, length, colour, false); }

void EDT_DrawVLine16(int32_t x, int32_t y, int32_t length, uint16_t colour) { write_run(x, y, length, colour, true); }

void EDT_PutPixel16(int32_t x, int32_t y, uint16_t colour) { EDT_DrawHLine16(x, y, 1, colour); }
