// The editor's mode words: the input poll, the frame handler, the world and the level load read them,
// so they sit on the core's floor; the editor (editor/) sets them.
#pragma once
#include <cstdint>

extern int32_t EDT_CaptureContinuous; // 1 while the editor captures every frame
extern int32_t EDT_CaptureOnce;       // 1: capture the next frame, then back to 0
extern int32_t EDT_Active;            // non-zero in editor mode
extern int32_t EDT_Modified;          // 1 once a project record was changed; cleared when the database loads
