// Scanline visibility resolver: orders the runs that cover each column by depth and writes a row's spans.
#pragma once
#include <cstdint>

#include "engine3d/records.h"

// An opaque row, and a row with translucent runs. `drawn_types`: the caller found every run of the row of
// a type the span list's walk draws from its table (not -1, which ends the walk), so that the list may be
// drawn without its tests.
void Scan_Resolve_Line(uint16_t *line, bool drawn_types = false);
void Scan_Resolve_Line_Ext(uint16_t *line, bool drawn_types = false);

Addr Span_Insert_Opaque(Addr front, Addr newcomer, int32_t x);
Addr Span_Insert_By_Depth(Addr head, Addr newcomer, int32_t x);
int32_t Span_Is_Nearer(Addr run, Addr newcomer, int32_t x);

// Runs of types -15..-2 are drawn blended over what lies behind them.
inline bool Is_Translucent_Run_Type(int32_t type) { return type >= -15 && type <= -2; }
