// The option words that the world, the interface and the hot keys read, and the screen size table.
#include "core/opt.h"

int32_t OPT_RealShadow;
int32_t OPT_Cinemascope = 1;
int32_t OPT_Volume = 1;
int32_t GAME_AltHeroModel;
int32_t OPT_CameraPreset;
int32_t OPT_ControlHelp;
float GAME_FadeTimer;
OPT_Resolution OPT_ResolutionTable[6] = {{800, 600}, {640, 480}, {640, 400}, {400, 300}, {320, 400}, {320, 200}};
int32_t OPT_ResolutionIndex = 2;
int32_t OPT_DebugCounters;
int32_t OPT_DebugPanel;
int32_t OPT_AllPowers;
int32_t OPT_AllPowersCount;
