// The option words of the running game and the screen size table; the hot keys that set them are
// game/opt.h, the size change world/screen.h.
#pragma once
#include <cstdint>

struct OPT_Resolution {
    int32_t width;
    int32_t height;
};

extern int32_t OPT_RealShadow;        // 1 true shadows, 0 flat ones
extern int32_t OPT_Cinemascope;       // 1 letterboxed 3D view, 0 the full screen
extern int32_t OPT_Volume;            // 1 the sound at full volume, 0 lowered
extern int32_t GAME_AltHeroModel;     // which of the hero's two models loads next
extern int32_t OPT_CameraPreset;      // 0..5, read by CAM_LoadPreset
extern int32_t OPT_ControlHelp;       // 1: the next game frame draws the key help
extern float GAME_FadeTimer;          // counted down by the world; the Ctrl toggles wait for 0
extern OPT_Resolution OPT_ResolutionTable[6];
extern int32_t OPT_ResolutionIndex;
// Overlays that nothing in the game switches on.
extern int32_t OPT_DebugCounters;
extern int32_t OPT_DebugPanel;
extern int32_t OPT_AllPowers;
extern int32_t OPT_AllPowersCount;
