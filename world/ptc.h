// The particle field: one project-wide field of up to 127 particles (snow, rain, motes, sparks) born in
// an emission box, moved in 24.8 fixed point by a constant force and up to four attractors, bounced on a
// floor, ageing, dying and giving birth; each live particle is one node of the project's particle model.
#pragma once
#include <cstdint>

struct ActorRecord;
struct SPR_Set;

inline constexpr int32_t PART_MAX = 127;       // particles of the field, and nodes of the model
inline constexpr int32_t PART_POOL_SPARE = 20; // records the pool holds beyond them
inline constexpr int32_t PART_ATTRACTORS = 4;
// The sprite-set slot the particle sprites are read through at start-up; they are kept in PART_Sprites.
inline constexpr int32_t PART_SPRITE_SLOT = 23;
// Where a dead particle's node is put: far out of sight.
inline constexpr int32_t PART_FAR_AWAY = -40000;

// One particle; memory only. Positions and velocities are value x 256.
struct PART_Record {
    int32_t pos[3];
    int32_t vel[3];
    int32_t index;  // its slot in the pointer table and its node (index + 1)
    int32_t hidden; // 1 while its node is hidden
    int32_t life;
    PART_Record *prev, *next; // the live list
    PART_Record *spare;
};

// The field's parameters as the project gave them (the box itself is PART_EmissionA/B).
struct PART_Params {
    int32_t vel_a[3], vel_b[3];
    int32_t spawn_shift;  // a live particle spawns with probability ((32767 >> s) + 1) / 32768 a tick
    int32_t jitter_shift; // of a copied child's velocity
    int32_t life_a, life_b;
    int32_t decay;        // life lost a tick
    int32_t life_jitter;  // a copied child's life is its parent's minus (r >> (k + 7))
    int32_t mode;         // 1 force, 2 force and attractors, 3 and the floor
    int32_t force[3];
    int32_t birth_count;  // particles born at a restart
    float gain;           // added to the hero's gauges by a particle that reaches it
};

// The box the particle field emits from, corner a and point b in 24.8 fixed point; the vents move it.
extern int32_t PART_EmissionA[3];
extern int32_t PART_EmissionB[3];

extern PART_Record *PART_Pool;    // PART_Count + 20 records
extern PART_Record **PART_Table;  // PART_Count pointers; entries from PART_LiveCount up are free
extern int32_t PART_Count;        // n, the field's size
extern int32_t PART_LiveCount;    // the head included
extern PART_Record *PART_Head;    // the live list; null once every particle died
extern PART_Params PART_Param;
extern int32_t PART_Attractors[PART_ATTRACTORS][4]; // x, y, z (24.8) and strength; 0 is the hero's
extern int32_t PART_On;           // the project has a field
extern int32_t PART_Initialised;  // the parameters were read since the field started
extern int32_t PART_Model;        // the particle model's handle; nodes 1..127 are the particles
extern int32_t PART_Matrix[9];    // the camera's matrix, shared by every node so that they face it
extern ActorRecord *PART_FollowActor;
extern int32_t PART_Births;       // records allocated since start-up, and records freed: a watch for
extern int32_t PART_Deaths;       // the developers' tools
extern SPR_Set PART_Sprites;      // the particle sprites; read by nothing that draws

// Start-up: the saturating add table, and the particle sprites into their slot.
void PTC_LoadSprites();
// Start-up: the pool and the pointer table for `count` particles; 0 when memory runs out.
int32_t PART_Create(int32_t count, int32_t mode, int32_t spawn_shift);
// The level load starts the particle field of the current project.
void PART_Init();
// Reads the project's parameters and starts the field afresh: at the first tick, and whenever the field
// emptied.
void PART_SetParams();
void PART_HideAll();
// The character loader stops a character's emitter: the particles follow that actor.
void PART_SetFollowActor(ActorRecord *actor);
// Called once per frame by the game tick with the hero: the particles' attractor follows it.
void PART_SetAttractor(ActorRecord *actor, int32_t index, int32_t strength);
// Kept without a caller: four attractors along the diagonal.
void PART_InitAttractors();
// Called once per frame by the game tick, after the particle sprite's texels are known.
void PART_Update();

int32_t PART_ResetPool();
// A free record linked after `after`; 0 when the field is full.
int32_t PART_Alloc(PART_Record *after);
// Gives the record back and sends its node out of sight; 0 when nothing is live.
int32_t PART_Free(PART_Record *particle);
void PART_Step(PART_Record *particle);
void PART_ApplyForce(PART_Record *particle);
void PART_ApplyAttractors(PART_Record *particle);
void PART_BounceFloor(PART_Record *particle);
// Places the particle's node, and feeds the hero's gauges when the particle reaches it.
int32_t PART_PlaceNode(PART_Record *particle, int32_t index);
void PART_SpawnAll();
// A uniform draw from a..(2b - a) with the random number r (0..32767).
int32_t PART_Uniform(int32_t a, int32_t b, int32_t r);
// Kept without a caller: two random values 0..64.
void PART_RandomPair(int32_t *out);
// Kept without a caller: draws the existing list afresh, as a restart would.
void PART_Respawn();
// Kept without a caller: where the particle falls on the 256-wide sprite map, into column and row; 1 when
// it is on the map. The blitter it fed is switched off: nothing is drawn.
int32_t PART_DrawSprite(const PART_Record *particle, int32_t *column, int32_t *row);
