// The running game's screen on the world's floor: the composition of a game frame, the timed message's
// drawing, and the screen size the options choose with the 3D view that goes with it.
#pragma once
#include <cstdint>

// The game tick's last step: the collision pass, then the 3D render, the letterbox bars and the timed
// message between the frame's begin and end of drawing.
void SCR_ComposeFrame();
// Draws the timed message while it lasts and counts its frames down by the time factor.
void SCR_DrawMessage();

// The 3D view of a screen of that size under the letterbox in force, with the project's far clip:
// set by a resolution change, and given back after the save thumbnail's render.
void OPT_SetView(int32_t width, int32_t height);
// Index 0..5 of the size table (-1: the current one again): the first size from there that the display
// takes, its view and its message. The hot keys F1..F6 and the options screen call it.
void OPT_SetResolution(int32_t index);
