// The editor's debug drawing: wireframes of the edited box and of the current project's exits over the
// scene, and the small pixel, line and bar-graph writers of the same family.
#pragma once
#include <cstdint>

#include "engine3d/records.h"

struct ZoneRecord;

// The point in camera space (view matrix x point + view position) projected to the screen: 1 when it
// lies in front (depth above 1) and strictly inside the library's screen, else 0 (x and y then hold
// whatever the projection gave, or nothing for a point behind).
int32_t EDT_ProjectPoint(const int32_t *viewPos, const int32_t *viewMatrix, const int32_t *point, int32_t *x,
                         int32_t *y);
// One clipped line into the back buffer. Only the colour's low byte reaches the line.
void EDT_DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// The 12 edges of the axis-aligned box between two corners given relative to object slot 2, seen by
// the root camera; an edge is drawn only when both its ends are visible.
void EDT_DrawBox(const int32_t *corner1, const int32_t *corner2);
// The polyline through the first count points (relative to object slot 2): each segment between two
// consecutive visible points.
void EDT_DrawLine3D(const int32_t (*points)[3], int32_t count);
// The box record's corners and its point list (the edited box, when in use): called by the editor's
// frame, once before and once after the editor's own state is brought up to date.
void EDT_DrawZone(const ZoneRecord *box);
void EDT_DrawEditBox();
// The boxes of the current project's exits in use, by the editor's frame.
void EDT_DrawLinkBoxes();

// A debug point in screen pixels, shown white by EDT_PlotDebugPoint. Nothing sets it in play.
extern int32_t EDT_DebugPoint[2];
void EDT_PlotDebugPoint();
// The screen point of an object's position taken through its own matrix; 1 when the object has a
// matrix and lies in front of the camera, else 0.
int32_t EDT_ProjectObject(OBJ_Handle handle, int32_t *x, int32_t *y);

// A framed horizontal bar graph of a value against a limit, for measuring things on the screen.
struct EDT_GraphRecord {
    int32_t length; // pixels
    int32_t ticks;
    int32_t limit;  // at most ticks
    int32_t value;
    int32_t x, y;   // left end of the base line
    int32_t scale;  // pixels a unit: length / ticks, 0 without ticks
};
void EDT_InitGraph(EDT_GraphRecord *graph, int32_t x, int32_t y, int32_t length, int32_t ticks, int32_t limit);
// Takes v when 1 <= v <= limit; any other value leaves the graph as it was.
void EDT_SetGraphValue(EDT_GraphRecord *graph, int32_t v);
void EDT_DrawGraph(const EDT_GraphRecord *graph);

// Runs and single pixels into the back buffer (row stride the screen width); pixels off the screen are
// left out.
void EDT_DrawHLine16(int32_t x, int32_t y, int32_t length, uint16_t colour);
void EDT_DrawVLine16(int32_t x, int32_t y, int32_t length, uint16_t colour);
void EDT_PutPixel16(int32_t x, int32_t y, uint16_t colour);
