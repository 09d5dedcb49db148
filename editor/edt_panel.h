// The editor's panel of labelled rows, sliders and toggles over the scene, and the hero's offset that
// its rows and the box points take.
#pragma once
#include <cstdint>

// The hero's position relative to object slot 2 as three rounded integers, and the hero's heading.
// Called by the box's point list and by the panel's rows.
void EDT_StoreHeroOffset(int32_t offset[3], int32_t *heading);
// The panel tree at (x, y), drawn by the editor's frame when no screen is served.
void EDT_PanelDraw(int32_t x, int32_t y);
