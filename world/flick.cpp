// Flickering lights: four slots of lights that follow their owners, attached to the AI-driven actors.
//
// The walks go over the active list of slots only (ACTOR_ActiveList2): the projectiles make, move and
// remove their own lights, and no projectile is lit, so walking them would only give a projectile
// that carries the light flag a second light.
#include "world/flick.h"

#include <cstdint>

#include "core/fconv.h"
#include "core/rand.h"
#include "engine3d/lights.h"
#include "engine3d/object.h"
#include "world/actor.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/tex.h"

FLICK_Slot FLICK_Slots[FLICK_SLOT_COUNT];
int32_t FLICK_LightsPresent;
int32_t FLICK_LightsCreated;

namespace {

constexpr int32_t Carrier_Range = 2000;
constexpr int32_t Carrier_Lift = 200;
constexpr int32_t Hero_Lift = 600;

// A slot whose engine light is live: a refused light (-1) or a removed one, whose engine slot may since
// belong to another light, is never moved.
bool Live(const FLICK_Slot &s) { return (s.flags & FLICK_IN_USE) != 0 && s.light >= 0; }

bool Carries_Light(const ActorRecord *a) { return (a->flags[3] & ACTOR_F3_TINTED) != 0; }

int32_t Hero_Range() { return PRJ_Current != nullptr ? PRJ_Current->view_distance : 0; }

// Attach_Light or Detach_Light over every record of an actor's node table.
template <typename Op> void For_Node_Table(const ActorRecord *a, int32_t light, Op op)
{
    const int32_t count = Get_Obj_Count(a->node);
    for (int32_t i = 0; i < count; i++) {
        op(light, a->node + i);
    }
}

template <typename Op> void For_Lit_Actors(int32_t light, Op op)
{
    const ActorRecord *scene = &ACTOR_Slots[ACTOR_SCENE];
    for (int32_t i = 0; i < ACTOR_ActiveCount2; i++) {
        const ActorRecord *a = ACTOR_ActiveList2[i];
        if ((a->flags[1] & ACTOR_F1_AI) != 0) {
            For_Node_Table(a, light, op);
        }
        // A shaded scene takes the light on its faces too.
        if (a == scene && TEX_Shading.scene_shade_step != 0) {
            For_Node_Table(a, light, op);
        }
    }
}

// The jitter toward a random point about the given position (the owner's, perhaps lifted). Every slot
// the actor owns draws its three numbers, a stale one too (freed, or refused by the engine), so that the
// draws after it stay where they belong; only a live light moves.
void Jitter(const ActorRecord *actor, const double *at)
{
    for (FLICK_Slot &s : FLICK_Slots) {
        if (s.owner != actor) {
            continue;
        }
        const uint32_t r0 = uint32_t(SYS_Rand()), r1 = uint32_t(SYS_Rand()), r2 = uint32_t(SYS_Rand());
        if (!Live(s)) {
            continue;
        }
        const int32_t offset[3] = {int32_t(r0 * 800u / 32767u) - 400, int32_t(r1 * 400u / 32767u) - 200,
                                   int32_t(r2 * 800u / 32767u) - 400};
        for (int i = 0; i < 3; i++) {
            const double target = at[i] + double(offset[i]);
            s.pos[i] = trunc_i32(double(s.pos[i]) + (target - double(s.pos[i])) * 0.125);
        }
        Set_Light_Pos(s.light, s.pos);
    }
}

void Move(const ActorRecord *actor, const double *at)
{
    const int32_t pos[3] = {trunc_i32(at[0]), trunc_i32(at[1]), trunc_i32(at[2])};
    for (FLICK_Slot &s : FLICK_Slots) {
        if (s.owner == actor && Live(s)) {
            Set_Light_Pos(s.light, pos);
        }
    }
}

} // namespace

void FLICK_Reset()
{
    // The engine keeps its lights from one level to the next: the slots give theirs back, or every load
    // of a lit level would leave its lights in the engine's table until none could be made. A light the
    // engine no longer holds (a library started afresh with its table cleared) is not given back twice.
    for (FLICK_Slot &s : FLICK_Slots) {
        if (Live(s) && Light_Table[s.light].type != LIGHT_FREE) {
            Remove_Light(s.light);
        }
        s.flags = 0;
    }
    FLICK_LightsPresent = 0;
}

int32_t FLICK_Create(ActorRecord *actor, int32_t type, int32_t range)
{
    for (FLICK_Slot &s : FLICK_Slots) {
        if ((s.flags & FLICK_IN_USE) != 0) {
            continue;
        }
        s.owner = actor;
        FLICK_LightsPresent = 1;
        for (int i = 0; i < 3; i++) {
            s.pos[i] = trunc_i32(actor->position[i]);
        }
        int32_t matrix[9] = {};
        Get_Obj_Matrix(0, matrix);
        s.light = Add_Light(s.pos, matrix, type, 0, range, 31);
        if (s.light >= 0) {
            s.flags |= FLICK_IN_USE;
            FLICK_AttachAll(s.light);
        }
        return s.light;
    }
    return -1;
}

void FLICK_AttachAll(int32_t light) { For_Lit_Actors(light, Attach_Light); }

void FLICK_DetachAll(int32_t light) { For_Lit_Actors(light, Detach_Light); }

void FLICK_Jitter(ActorRecord *actor) { Jitter(actor, actor->position); }

void FLICK_Move(ActorRecord *actor) { Move(actor, actor->position); }

void FLICK_Remove(ActorRecord *actor)
{
    int32_t present = 0;
    for (FLICK_Slot &s : FLICK_Slots) {
        if ((s.flags & FLICK_IN_USE) != 0 && s.owner == actor) {
            FLICK_DetachAll(s.light);
            Remove_Light(s.light);
            s.flags = 0;
        }
        present |= int32_t(s.flags & FLICK_IN_USE);
    }
    FLICK_LightsPresent = present;
}

void TEX_FindLightActors()
{
    FLICK_LightsCreated = 0;
    ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    for (int32_t i = 0; i < ACTOR_ActiveCount2; i++) {
        ActorRecord *a = ACTOR_ActiveList2[i];
        if (!Carries_Light(a)) {
            continue;
        }
        const int32_t range = a == hero && Hero_Range() != 0 ? Hero_Range() : Carrier_Range;
        FLICK_Create(a, 1, range);
        FLICK_LightsCreated = 1;
    }
}

void TEX_MoveLights()
{
    // The light hangs above its carrier (negative y is up); the carrier's record is not touched.
    const ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    for (int32_t i = 0; i < ACTOR_ActiveCount2; i++) {
        const ActorRecord *a = ACTOR_ActiveList2[i];
        if (!Carries_Light(a)) {
            continue;
        }
        const double lift = a != hero ? Carrier_Lift : Hero_Range() != 0 ? Hero_Lift : Carrier_Lift;
        const double at[3] = {a->position[0], a->position[1] - lift, a->position[2]};
        if (a == hero) {
            Jitter(a, at);
        } else {
            Move(a, at);
        }
    }
}
