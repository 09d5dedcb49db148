// The wrappers of the effects that the fight, the projectiles and the moves ask for (see fx_recorder.h).
#include "tests/world/fx_recorder.h"

#include "world/flick.h"
#include "world/fx.h"

namespace fx_recorder {

// The counters sit in a function-local static, so they exist before the first wrapper call
// whatever order the test files start in, and every test in the process shares them until Forget.
Calls &Seen()
{
    static Calls calls;
    return calls;
}

void Forget()
{
    // Resets each counter and each last-call record to the defaults declared in Calls.
    Seen() = Calls{};
    FX_Clear();
    FLICK_Reset();
}

} // namespace fx_recorder

// The link names of the wrapped routines (their C++ names, mangled) with the linker's prefixes.
extern "C" {
// Each __real_ symbol is bound by the link's --wrap option to the routine itself. The declarations
// spell the mangled names because the wrapped routines have C++ linkage.
void __real__Z8FX_TrailP11ActorRecord(ActorRecord *actor);
void __real__Z20FX_SpawnHitParticlesP11ActorRecord(ActorRecord *actor);
void __real__Z14FX_SpawnEffectP11ActorRecord(ActorRecord *actor);
void __real__Z9FX_SparksP11ActorRecord(ActorRecord *actor);
void __real__Z13FX_AttachBalliP11ActorRecordS0_i(int32_t mode, ActorRecord *actor, ActorRecord *second, int32_t time);
int32_t __real__Z12FLICK_CreateP11ActorRecordii(ActorRecord *actor, int32_t type, int32_t range);
void __real__Z12FLICK_RemoveP11ActorRecord(ActorRecord *actor);

// Each wrapper counts the call first and then forwards it, so the effect still happens and a test
// can check both the count and what the effect did.
void __wrap__Z8FX_TrailP11ActorRecord(ActorRecord *actor)
{
    fx_recorder::Seen().trails++;
    __real__Z8FX_TrailP11ActorRecord(actor);
}

void __wrap__Z20FX_SpawnHitParticlesP11ActorRecord(ActorRecord *actor)
{
    fx_recorder::Seen().hit_particles++;
    __real__Z20FX_SpawnHitParticlesP11ActorRecord(actor);
}

void __wrap__Z14FX_SpawnEffectP11ActorRecord(ActorRecord *actor)
{
    fx_recorder::Seen().effects++;
    __real__Z14FX_SpawnEffectP11ActorRecord(actor);
}

void __wrap__Z9FX_SparksP11ActorRecord(ActorRecord *actor)
{
    fx_recorder::Seen().sparks++;
    // Only the latest actor is kept, so after several sparks this holds the last one.
    fx_recorder::Seen().last_sparks = actor;
    __real__Z9FX_SparksP11ActorRecord(actor);
}

void __wrap__Z13FX_AttachBalliP11ActorRecordS0_i(int32_t mode, ActorRecord *actor, ActorRecord *second, int32_t time)
{
    fx_recorder::Seen().balls++;
    // Overwritten on each request, including the ones the real routine then ignores.
    fx_recorder::Seen().last_ball = {mode, actor, second, time};
    __real__Z13FX_AttachBalliP11ActorRecordS0_i(mode, actor, second, time);
}

int32_t __wrap__Z12FLICK_CreateP11ActorRecordii(ActorRecord *actor, int32_t type, int32_t range)
{
    fx_recorder::Seen().lights++;
    fx_recorder::Seen().last_light = {actor, type, range};
    // Hands back the real routine's result unchanged, so callers behave as they would without the
    // wrapper.
    return __real__Z12FLICK_CreateP11ActorRecordii(actor, type, range);
}

void __wrap__Z12FLICK_RemoveP11ActorRecord(ActorRecord *actor)
{
    fx_recorder::Seen().removed_lights++;
    fx_recorder::Seen().last_removed = actor;
    __real__Z12FLICK_RemoveP11ActorRecord(actor);
}

} // extern "C"
