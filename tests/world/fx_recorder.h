// The calls of the fight's, projectiles' and moves' effects, seen through link-time wrappers (--wrap of
// FX_Trail, FX_SpawnHitParticles, FX_SpawnEffect, FX_Sparks, FX_AttachBall, FLICK_Create and
// FLICK_Remove in world_tests); the wrappers call the real routines.
#pragma once
#include <cstdint>

struct ActorRecord;

namespace fx_recorder {

struct Calls {
    int32_t trails = 0;
    int32_t hit_particles = 0;
    int32_t effects = 0;
    int32_t sparks = 0;
    ActorRecord *last_sparks = nullptr;
    // Glow balls asked for, and the last request's arguments.
    int32_t balls = 0;
    struct {
        int32_t mode = 0;
        ActorRecord *actor = nullptr, *second = nullptr;
        int32_t time = 0;
    } last_ball;
    // Flickering lights asked for and given back.
    int32_t lights = 0;
    struct {
        ActorRecord *actor = nullptr;
        int32_t type = 0, range = 0;
    } last_light;
    int32_t removed_lights = 0;
    ActorRecord *last_removed = nullptr;
};

Calls &Seen();
// Empties what was seen, and the effects themselves (FX_Clear): a bench built without the level load
// holds no effect nodes. The flickering lights are given back to the engine (FLICK_Reset), whose light
// table outlives every test.
void Forget();

} // namespace fx_recorder
