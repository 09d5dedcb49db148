// The game receiver's handler: one game frame a dispatch round while the game runs.
#pragma once
#include <cstdint>

#include "core/game_frame.h"

// Installed by the start-up as the game receiver's handler (message 38): reads the round's events into
// the raw input words, runs one game frame unless a film holds the game, measures the frame time and
// answers the hot keys. 0 once the game asked to end.
uint8_t GAME_FrameHandler();
