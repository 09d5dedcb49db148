// Flickering lights: up to four lights of the 3D engine that follow the actors carrying them (the
// light-carrying characters, the hero, flame projectiles) and shade every AI-driven character.
#pragma once
#include <cstdint>

struct ActorRecord;

// One light that follows an actor. The light is the engine's light slot (-1 when the engine had none
// free); pos is where the light stands, smoothed toward its jittering target.
struct FLICK_Slot {
    int32_t light;
    uint32_t flags;              // FLICK_IN_USE
    int32_t pos[3];
    ActorRecord *owner;
};
inline constexpr uint32_t FLICK_IN_USE = 0x01;
inline constexpr int32_t FLICK_SLOT_COUNT = 4;

extern FLICK_Slot FLICK_Slots[FLICK_SLOT_COUNT];
// 1 while any light slot is in use: the scene textures then keep all their shade tables current.
extern int32_t FLICK_LightsPresent;
// Set by TEX_FindLightActors when it created a light: the texture step then moves the lights.
extern int32_t FLICK_LightsCreated;

// The level load frees the 4 light slots, and gives back to the engine the lights they held.
void FLICK_Reset();
// At the end of the texture preparation of a level load: a light for every light-carrying actor.
void TEX_FindLightActors();
// Once per tick from the texture step while lights were created: the lights follow their actors.
void TEX_MoveLights();

// A light of the given engine type and outer radius that follows the actor (the light carriers at the
// level load, a flame projectile at its launch); the slot's light index, -1 for none. A fifth request
// while the four slots are in use is ignored.
int32_t FLICK_Create(ActorRecord *actor, int32_t type, int32_t range);
// The light reaches (or no longer reaches) every AI-driven actor of the active list, and the scene when
// it is shaded.
void FLICK_AttachAll(int32_t light);
void FLICK_DetachAll(int32_t light);
// Per tick for a light carrier: its lights move an eighth of the way toward a random point near it.
void FLICK_Jitter(ActorRecord *actor);
// Per frame for a flying projectile (and per tick for a carrier other than the hero): its lights stand
// on it.
void FLICK_Move(ActorRecord *actor);
// When the actor's light is no longer wanted (a projectile ends).
void FLICK_Remove(ActorRecord *actor);
