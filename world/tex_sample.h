// Scene tint sampling: characters take on the colour of the scene around them.
#pragma once
#include <cstdint>

struct ActorRecord;

// Once per tick from the texture step, for each AI-driven actor of the active list: samples the
// picture last presented around the actor and moves its hit tint toward it.
void TEX_SampleObjectTint(ActorRecord *actor);

// A 16-bit RGB565 pixel, replaced in place by 0x00RRGGBB with the low bits of each byte 0. The tint
// sampling converts its samples with it; the editor's debug drawing uses it as well.
void TEX_Rgb565To888(uint32_t *value);
// The same for an RGB555 pixel, for a display that runs 15-bit.
void TEX_Rgb555To888(uint32_t *value);
// The bit-exact average of four 0x00RRGGBB colours that the sampling takes, 24 bits.
uint32_t TEX_AverageOfFour(const uint32_t colours[4]);
