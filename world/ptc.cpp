// The particle field: the pool and its live list, the parameters read from the project, the forces, and
// the particle model's nodes that show each live particle facing the camera.
#include "world/ptc.h"

#include <cmath>
#include <cstring>

#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/mem.h"
#include "core/rand.h"
#include "core/snd.h"
#include "core/wrap.h"
#include "engine3d/gfx_tint.h"
#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "interface/spr.h"
#include "world/actor.h"
#include "world/level_record.h"
#include "world/prj.h"

// The emission box: Draw_Fresh picks each coordinate independently between corner A and point B.
// Positions are in 1/256 of a world unit, as the follow box and PART_PlaceNode's shift by 8 show.
int32_t PART_EmissionA[3];
int32_t PART_EmissionB[3];

// PART_Count + PART_POOL_SPARE records, zeroed at creation; PART_Pool[0] is the first head.
PART_Record *PART_Pool;
// A stack of records. Alloc hands out entry PART_LiveCount and Free pushes a record back at the
// entry below it, so entries from PART_LiveCount up are the records not in use.
PART_Record **PART_Table;
int32_t PART_Count;
// Starts at 1, because the head is live without ever passing through PART_Alloc.
int32_t PART_LiveCount;
PART_Record *PART_Head;
PART_Params PART_Param;
// Each row holds x, y, z and a strength that caps the pull on each axis.
int32_t PART_Attractors[PART_ATTRACTORS][4];
int32_t PART_On;
int32_t PART_Initialised;
// -1 means no model; node k of the model is PART_Model + k.
int32_t PART_Model = -1;
int32_t PART_Matrix[9];
ActorRecord *PART_FollowActor;
SPR_Set PART_Sprites;
// Running totals kept by PART_Alloc and PART_Free; nothing here resets them.
int32_t PART_Births;
int32_t PART_Deaths;

namespace {

// What a project that leaves the mode or the spawn shift at 0 gets: start-up's values.
int32_t Default_Mode = 2;
int32_t Default_Spawn_Shift = 1;
// The head's life while it is pinned to corner a, and the switch that pins it. Nothing changes either.
int32_t Pinned_Life = 0;
int32_t Pin_Head = 1;

constexpr int32_t Default_Jitter_Shift = 4;
constexpr int32_t Default_Birth_Count = 16;
constexpr int32_t Follow_Reach = 25600; // 100 units each way about the follow actor
// In node units, after the shift by 8, on each axis separately.
constexpr int32_t Hero_Reach = 100;
// The chime plays only while the gauge, with this particle's gain already added, is still below
// this.
constexpr float Chime_Gauge_Limit = 90.0f;
constexpr int32_t Chime_Sound = 6;

// The particle parameters begin at offset 328 of the project record: word i is at 328 + 4 i.
enum Param_Word {
    Word_Corner_A = 0,
    Word_Point_B = 3,
    Word_Vel_A = 6,
    Word_Vel_B = 9,
    Word_Spawn_Shift = 12,
    Word_Jitter_Shift = 13,
    Word_Life_A = 14,
    Word_Life_B = 15,
    Word_Decay = 16,
    Word_Life_Jitter = 17,
    Word_Mode = 18,
    Word_Force = 19,
    Word_Attractor_1 = 22,
    Word_Attractor_2 = 26,
};

// Shift counts from the project are held to what a 32-bit shift can take.
int32_t Shift_Count(int32_t s) { return s < 0 ? 0 : s > 31 ? 31 : s; }

// Particle nodes start at the model's node 1. Indices at or past PART_MAX - 1, as the spare
// records have, all share the last node, PART_Model + PART_MAX.
int32_t Node_Of(const PART_Record *p) { return PART_Model + (p->index < PART_MAX - 1 ? p->index : PART_MAX - 1) + 1; }

// A node of the model exists only when the model holds that many: a model with fewer nodes leaves the
// others alone instead of moving whatever object follows it in the table.
bool Has_Node(int32_t node) { return PART_Model >= 0 && node - PART_Model < Get_Obj_Count(PART_Model); }

// Does nothing when the node is beyond the model's own count.
void Move_Node(int32_t node, int32_t x, int32_t y, int32_t z)
{
    if (Has_Node(node)) {
        const int32_t v[3] = {x, y, z};
        Set_Obj_Pos(node, v);
    }
}

// Seven SYS_Rand draws, so position, velocity and life are all independent.
void Draw_Fresh(PART_Record *p)
{
    for (int i = 0; i < 3; i++) {
        p->pos[i] = PART_Uniform(PART_EmissionA[i], PART_EmissionB[i], SYS_Rand());
    }
    for (int i = 0; i < 3; i++) {
        p->vel[i] = PART_Uniform(PART_Param.vel_a[i], PART_Param.vel_b[i], SYS_Rand());
    }
    p->life = PART_Uniform(PART_Param.life_a, PART_Param.life_b, SYS_Rand());
}

// Mode 1 adds the constant force, mode 2 adds attractors as well, and mode 3 also bounces off the
// floor. Mode 0 and any other value apply no forces.
void Apply_Mode_Forces(PART_Record *p)
{
    const int32_t mode = PART_Param.mode;
    if (mode >= 1 && mode <= 3) {
        PART_ApplyForce(p);
    }
    if (mode == 2 || mode == 3) {
        PART_ApplyAttractors(p);
    }
    if (mode == 3) {
        PART_BounceFloor(p);
    }
}

// A child that copies its parent with its velocity shaken and a little less life.
void Copy_Jittered(PART_Record *child, const PART_Record *parent)
{
    // SYS_Rand() - 16383 centres the shake on zero; with jitter shift 4 the velocity moves by at
    // most about ±1024. The life loss shifts by life_jitter + 7, so life_jitter 0 takes off up to
    // 255.
    const int32_t j = Shift_Count(PART_Param.jitter_shift);
    for (int i = 0; i < 3; i++) {
        child->pos[i] = parent->pos[i];
        child->vel[i] = Wrap_Add(parent->vel[i], (SYS_Rand() - 16383) >> j);
    }
    child->life = Wrap_Sub(parent->life, SYS_Rand() >> Shift_Count(Wrap_Add(PART_Param.life_jitter, 7)));
    Apply_Mode_Forces(child);
}

// Held between 0 and PART_Count, so a project asking for more births than the pool holds gets the
// whole pool.
int32_t Births()
{
    const int32_t count = PART_Param.birth_count;
    return count < 0 ? 0 : count > PART_Count ? PART_Count : count;
}

// Any axis 100 or more away ends the check. A hero in physics mode 2 gains four times the gain in
// air. The particle's life is divided by 8, so a particle that feeds the hero soon dies.
void Feed_Hero(PART_Record *p, const int32_t *at)
{
    ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    for (int i = 0; i < 3; i++) {
        const int64_t d = int64_t(trunc_i32(hero->position[i])) - at[i];
        if (d <= -Hero_Reach || d >= Hero_Reach) {
            return;
        }
    }
    if (hero->physics_mode == 2) {
        hero->air += PART_Param.gain * 4.0f;
    }
    hero->second_gauge += PART_Param.gain;
    if (hero->second_gauge < Chime_Gauge_Limit) {
        const SND_Request chime = {1, Chime_Sound, 1, hero, 0};
        SND_PlayEffect(&chime);
    }
    p->life >>= 3;
}

// Removing the head moves PART_Head on to the next record. Clearing the record's own links is left
// to the caller.
void Unlink(PART_Record *p)
{
    if (p->prev != nullptr) {
        p->prev->next = p->next;
    }
    if (p->next != nullptr) {
        p->next->prev = p->prev;
    }
    if (PART_Head == p) {
        PART_Head = p->next;
    }
}

// One pass over the live list; false when a free failed.
bool Pass()
{
    // spawn_shift 1 gives 16383, so a living particle spawns on about half its ticks, provided the
    // table still has a free record. copy_above is the births' share of 32767: 16 births in a pool
    // of 64 gives 8191, so about three children in four copy their parent and the rest are drawn
    // fresh.
    const int32_t chance = 32767 >> Shift_Count(PART_Param.spawn_shift);
    const int32_t copy_above = int32_t(int64_t(Births()) * 32767 / (PART_Count > 0 ? PART_Count : 1));
    PART_Record *p = PART_Head;
    while (p != nullptr) {
        // While paused, particles neither move nor age, but they still spawn and are placed.
        if (GAME_Paused == 0) {
            PART_Step(p);
        }
        if (p->life > 0) {
            if (SYS_Rand() <= chance && PART_Alloc(p)) {
                // PART_Alloc links the child straight after p, and p then moves on to it. The
                // child is therefore stepped, and may spawn, within the same pass.
                PART_Record *child = p->next;
                if (SYS_Rand() > copy_above) {
                    Copy_Jittered(child, p);
                } else {
                    Draw_Fresh(child);
                }
            }
            PART_PlaceNode(p, p->index);
            p = p->next;
        } else {
            // Read before PART_Free, which clears the record's links.
            PART_Record *next = p->next;
            if (!PART_Free(p)) {
                return false;
            }
            p = next;
        }
    }
    return true;
}

} // namespace

void PTC_LoadSprites()
{
    GFX_BuildSaturateTable();
    SPR_ClearAll();
    // The sprites are the module's own: the font loading that follows clears the shared slots. The set
    // goes through a slot to be read (the one held from an earlier start is freed there) and is taken out.
    SPR_Sets[PART_SPRITE_SLOT] = PART_Sprites;
    SPR_LoadSet("data\\objet\\particle.spr", PART_SPRITE_SLOT);
    PART_Sprites = SPR_Sets[PART_SPRITE_SLOT];
    SPR_Sets[PART_SPRITE_SLOT] = SPR_Set{};
}

// Any earlier pool is freed first. The count is held to 1..PART_MAX, and a failed allocation
// leaves neither buffer and PART_Count at 0. Mode and spawn shift become the fall-backs
// PART_SetParams uses when a project leaves those words at 0. The field stays off until PART_Init.
int32_t PART_Create(int32_t count, int32_t mode, int32_t spawn_shift)
{
    MEM_FreePtr(&PART_Pool);
    MEM_FreePtr(&PART_Table);
    PART_Count = count < 1 ? 1 : count > PART_MAX ? PART_MAX : count;
    const size_t records = size_t(PART_Count + PART_POOL_SPARE);
    PART_Pool = static_cast<PART_Record *>(MEM_Alloc(records * sizeof(PART_Record)));
    PART_Table = static_cast<PART_Record **>(MEM_Alloc(size_t(PART_Count) * sizeof(PART_Record *)));
    if (PART_Pool == nullptr || PART_Table == nullptr) {
        MEM_FreePtr(&PART_Pool);
        MEM_FreePtr(&PART_Table);
        PART_Count = 0;
        return 0;
    }
    std::memset(PART_Pool, 0, records * sizeof(PART_Record));
    Default_Mode = mode;
    Default_Spawn_Shift = spawn_shift;
    PART_Param = PART_Params{};
    PART_Param.mode = mode;
    PART_Param.spawn_shift = spawn_shift;
    PART_Param.jitter_shift = Default_Jitter_Shift;
    PART_Param.birth_count = Default_Birth_Count;
    PART_ResetPool();
    PART_LiveCount = 1;
    PART_Head = &PART_Pool[0];
    PART_On = 0;
    PART_Initialised = 0;
    return 1;
}

void PART_Init()
{
    PART_On = 0;
    PART_Model = -1;
    // A field needs a pool from PART_Create and a project with particles on.
    if (PRJ_Current == nullptr || PRJ_Current->particles_on == 0 || PART_Pool == nullptr) {
        return;
    }
    PART_FollowActor = nullptr;
    // A project whose particle model cannot be read has no field.
    PART_Model = Load_Obj("data/3dc/particl2.3dc");
    if (PART_Model < 0) {
        return;
    }
    Link_Obj(PART_Model, 0);
    PART_On = 1;
    for (int32_t k = 1; k < PART_MAX; k++) {
        const int32_t node = PART_Model + k;
        if (!Has_Node(node)) {
            break;
        }
        // Each node gets its own turn on top of its model orientation and is parked far away. Its
        // scale cycles with k: 0.6, 0.8, 1.0, 1.2.
        const int32_t angle = (k * 16384 / PART_MAX) & 0xFFF;
        int32_t turn[9], own[9], m[9];
        Mat_Rotate(angle, angle, angle, turn);
        Get_Obj_Matrix(node, own);
        Mat_Mul(turn, own, m);
        Set_Obj_Matrix(node, m);
        Move_Node(node, PART_FAR_AWAY, PART_FAR_AWAY, PART_FAR_AWAY);
        const float scale = float((k & 3) + 3) * 0.2f;
        Scale_Obj(node, scale, scale, scale);
    }
    PART_SetParams();
    PART_HideAll();
}

void PART_SetParams()
{
    // Without a project every word reads 0, which selects every fall-back.
    const int32_t *w = PRJ_Current != nullptr ? PRJ_Current->particle_params : nullptr;
    auto word = [w](int32_t i) { return w != nullptr ? w[i] : 0; };
    for (int i = 0; i < 3; i++) {
        PART_EmissionA[i] = word(Word_Corner_A + i);
        PART_EmissionB[i] = word(Word_Point_B + i);
        PART_Param.vel_a[i] = word(Word_Vel_A + i);
        PART_Param.vel_b[i] = word(Word_Vel_B + i);
        PART_Param.force[i] = word(Word_Force + i);
        PART_Attractors[1][i] = word(Word_Attractor_1 + i);
        PART_Attractors[2][i] = word(Word_Attractor_2 + i);
        PART_Attractors[3][i] = 0;
    }
    PART_Attractors[1][3] = word(Word_Attractor_1 + 3);
    PART_Attractors[2][3] = word(Word_Attractor_2 + 3);
    PART_Attractors[3][3] = 0;
    auto or_else = [&word](int32_t i, int32_t fallback) { return word(i) != 0 ? word(i) : fallback; };
    PART_Param.spawn_shift = or_else(Word_Spawn_Shift, Default_Spawn_Shift);
    PART_Param.jitter_shift = or_else(Word_Jitter_Shift, Default_Jitter_Shift);
    // A zero life word keeps the previous value, where the other words fall back to defaults.
    // Decay and life jitter are taken as they are, zero included.
    PART_Param.life_a = or_else(Word_Life_A, PART_Param.life_a);
    PART_Param.life_b = or_else(Word_Life_B, PART_Param.life_b);
    PART_Param.decay = word(Word_Decay);
    PART_Param.life_jitter = word(Word_Life_Jitter);
    PART_Param.mode = or_else(Word_Mode, Default_Mode);
    const int32_t births = PRJ_Current != nullptr ? PRJ_Current->particle_count : 0;
    PART_Param.birth_count = births != 0 ? births : Default_Birth_Count;
    // The project's scale is in hundredths: 50 gives a gain of 0.5 per feed.
    PART_Param.gain = float((PRJ_Current != nullptr ? PRJ_Current->particle_scale : 0) * 0.01);
    // Every call restarts the field: the list is rebuilt from the head and filled with fresh
    // births.
    PART_ResetPool();
    PART_LiveCount = 1;
    PART_Head = &PART_Pool[0];
    PART_SpawnAll();
    PART_Initialised = 1;
}

void PART_HideAll()
{
    // Runs up to PART_MAX inclusive, matching Node_Of's highest node. Marking every record hidden
    // makes PART_Alloc show its node again.
    for (int32_t k = 1; k <= PART_MAX; k++) {
        if (Has_Node(PART_Model + k)) {
            Hide_Obj(PART_Model + k);
        }
    }
    for (int32_t i = 0; i < PART_Count + PART_POOL_SPARE; i++) {
        PART_Pool[i].hidden = 1;
    }
    PART_Head = &PART_Pool[0];
}

void PART_SetFollowActor(ActorRecord *actor) { PART_FollowActor = actor; }

// An index outside the table is ignored. The actor's position is scaled by 256 into particle
// units.
void PART_SetAttractor(ActorRecord *actor, int32_t index, int32_t strength)
{
    if (index < 0 || index >= PART_ATTRACTORS) {
        return;
    }
    for (int i = 0; i < 3; i++) {
        PART_Attractors[index][i] = trunc_i32(actor->position[i] * 256.0);
    }
    PART_Attractors[index][3] = strength;
}

// Row i sits at i × 16384 on every axis with strength 32 (i + 1), so row 1 is at 16384 with
// strength 64. PART_SetParams later overwrites rows 1 to 3 but not row 0.
void PART_InitAttractors()
{
    for (int32_t i = 0; i < PART_ATTRACTORS; i++) {
        PART_Attractors[i][0] = PART_Attractors[i][1] = PART_Attractors[i][2] = i * 16384;
        PART_Attractors[i][3] = 32 * (i + 1);
    }
}

void PART_Update()
{
    if (PART_On == 0 || PART_Pool == nullptr) {
        return;
    }
    // The emission box becomes a cube 25600 particle units either side of the follow actor.
    if (PART_FollowActor != nullptr) {
        for (int i = 0; i < 3; i++) {
            const int32_t c = trunc_i32(PART_FollowActor->position[i] * 256.0);
            PART_EmissionA[i] = Wrap_Sub(c, Follow_Reach);
            PART_EmissionB[i] = Wrap_Add(c, Follow_Reach);
        }
    }
    // Every placed node takes this matrix of object 0.
    Get_Obj_Matrix(0, PART_Matrix);
    // A field whose every particle died starts again, as after a failed pass.
    if (PART_Initialised == 0 || PART_Head == nullptr || PART_LiveCount <= 0) {
        PART_SetParams();
    }
    // The head is set back to corner A with velocity A and the pinned life before each pass.
    if (Pin_Head == 1) {
        for (int i = 0; i < 3; i++) {
            PART_Head->pos[i] = PART_EmissionA[i];
            PART_Head->vel[i] = PART_Param.vel_a[i];
        }
        PART_Head->life = Pinned_Life;
    }
    // A failed free restarts the whole field.
    if (!Pass()) {
        PART_SetParams();
    }
}

// Pool record k gets index k and goes into table entry k. Spare records beyond PART_Count never
// enter the table.
int32_t PART_ResetPool()
{
    for (int32_t k = 0; k < PART_Count + PART_POOL_SPARE; k++) {
        PART_Pool[k].index = k;
        // Links from the last field would chain stale records into the new one.
        PART_Pool[k].prev = PART_Pool[k].next = nullptr;
    }
    for (int32_t k = 0; k < PART_Count; k++) {
        PART_Table[k] = &PART_Pool[k];
    }
    PART_Head = &PART_Pool[0];
    return PART_Count;
}

// Refuses once PART_LiveCount reaches PART_Count. The record is linked directly after the given
// one, and its node is shown only when it was hidden.
int32_t PART_Alloc(PART_Record *after)
{
    if (PART_LiveCount >= PART_Count) {
        return 0;
    }
    PART_Record *p = PART_Table[PART_LiveCount++];
    PART_Births++;
    p->prev = after;
    p->next = after->next;
    if (after->next != nullptr) {
        after->next->prev = p;
    }
    after->next = p;
    if (p->hidden != 0) {
        if (Has_Node(Node_Of(p))) {
            Show_Obj(Node_Of(p));
        }
        p->hidden = 0;
    }
    return 1;
}

// Refuses when nothing is live. The node is hidden and parked far away, and the record goes back
// onto the table where PART_Alloc takes it next.
int32_t PART_Free(PART_Record *particle)
{
    if (PART_LiveCount <= 0) {
        return 0;
    }
    const int32_t node = Node_Of(particle);
    if (particle->hidden == 0) {
        if (Has_Node(node)) {
            Hide_Obj(node);
        }
        particle->hidden = 1;
    }
    PART_Table[--PART_LiveCount] = particle;
    PART_Deaths++;
    Unlink(particle);
    particle->prev = particle->next = nullptr;
    Move_Node(node, PART_FAR_AWAY, PART_FAR_AWAY, PART_FAR_AWAY);
    return 1;
}

void PART_Step(PART_Record *particle)
{
    for (int i = 0; i < 3; i++) {
        particle->pos[i] = Wrap_Add(particle->pos[i], particle->vel[i]);
    }
    // Only this step's own factor: a frame of no measured time counts as one frame.
    const double factor = GAME_TimeFactor == 0.0 ? 1.0 : GAME_TimeFactor;
    // Rounds the time factor to whole frames, so 1.4 gives 1 and 1.6 gives 2. The life loss is dt
    // × decay halved: decay 6 at dt 2 takes 6.
    const int32_t dt = trunc_i32(std::floor(factor + 0.5));
    particle->life = Wrap_Sub(particle->life, Wrap_Mul(dt, PART_Param.decay) >> 1);
    if (particle->life < 0) {
        particle->life = 0;
    }
    Apply_Mode_Forces(particle);
}

void PART_ApplyForce(PART_Record *particle)
{
    for (int i = 0; i < 3; i++) {
        particle->vel[i] = Wrap_Add(particle->vel[i], PART_Param.force[i]);
    }
}

// Every attractor pulls, each axis on its own, by the distance held to ±strength. At strength 64,
// a distance of 1000 adds 64 and a distance of -10 adds -10; a zero strength adds nothing.
void PART_ApplyAttractors(PART_Record *particle)
{
    for (const int32_t *a : PART_Attractors) {
        const int32_t strength = a[3];
        for (int i = 0; i < 3; i++) {
            int32_t d = Wrap_Sub(a[i], particle->pos[i]);
            d = d > strength ? strength : d < Wrap_Sub(0, strength) ? Wrap_Sub(0, strength) : d;
            particle->vel[i] = Wrap_Add(particle->vel[i], d);
        }
    }
}

void PART_BounceFloor(PART_Record *particle)
{
    // y grows downward: below the floor is above 0.
    if (particle->pos[1] > 0) {
        particle->pos[1] = 0;
        particle->vel[1] = Wrap_Sub(0, particle->vel[1]);
    }
}

// Positions shift down by 8 into node units. The index is held to 0..PART_MAX-1, negative ones
// included. The hero feed uses the true position even on a blink tick.
int32_t PART_PlaceNode(PART_Record *particle, int32_t index)
{
    int32_t at[3] = {particle->pos[0] >> 8, particle->pos[1] >> 8, particle->pos[2] >> 8};
    const int32_t node = PART_Model + (index < 0 ? 0 : index > PART_MAX - 1 ? PART_MAX - 1 : index) + 1;
    // Blinking before death: some ticks the node stands at the origin, out of the way.
    const bool blink = particle->life < 16 && (particle->life & 3) != 0;
    if (Has_Node(node)) {
        const int32_t origin[3] = {0, 0, 0};
        Set_Obj_Pos(node, blink ? origin : at);
        Set_Obj_Matrix(node, PART_Matrix);
    }
    Feed_Hero(particle, at);
    return 1;
}

// Always at least one particle. Each new one is allocated after the last, so 16 births make a
// chain of 16 unless the table runs out first.
void PART_SpawnAll()
{
    const int32_t count = Births() > 0 ? Births() : 1;
    PART_Record *p = PART_Head;
    for (int32_t i = 0; i < count && p != nullptr; i++) {
        Draw_Fresh(p);
        if (i + 1 < count) {
            if (!PART_Alloc(p)) {
                break;
            }
            p = p->next;
        }
    }
}

// r from 0 to 32767 maps a onto b: r = 0 gives a and r = 32767 gives b. For a = 0, b = 100 and r =
// 16383 the value is 49.998, truncated to 49. Values outside the int32 range wrap through the
// unsigned conversion.
int32_t PART_Uniform(int32_t a, int32_t b, int32_t r)
{
    const double v = double(a) + double(r) * (double(b) - double(a)) / 16383.5;
    return int32_t(uint32_t(uint64_t(int64_t(std::trunc(v)))));
}

void PART_RandomPair(int32_t *out)
{
    // Each value falls in 0..64; 64 comes only from a draw of 32767.
    out[0] = SYS_Rand() * 64 / 32767;
    out[1] = SYS_Rand() * 64 / 32767;
}

// Redraws the first Births() records of the list in place, without changing any links or
// allocating.
void PART_Respawn()
{
    const int32_t count = Births();
    PART_Record *p = PART_Head;
    for (int32_t i = 0; i < count && p != nullptr; i++, p = p->next) {
        Draw_Fresh(p);
    }
}

// x and y shift by 9 and z by 11, then the column is x - 3z and the row 3z - y + 128. A particle
// at the origin lands at column 0, row 128; the result is 1 only inside columns -128..127 and rows
// 0..255.
int32_t PART_DrawSprite(const PART_Record *particle, int32_t *column, int32_t *row)
{
    const int32_t x = particle->pos[0] >> 9, y = particle->pos[1] >> 9, z = particle->pos[2] >> 11;
    *column = int32_t(int64_t(x) - 3 * int64_t(z));
    *row = int32_t(int64_t(z) * 3 - y + 128);
    return *column >= -128 && *column <= 127 && *row >= 0 && *row <= 255;
}
