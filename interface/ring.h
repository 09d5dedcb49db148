// The ring menu: a tree of spells shown as labelled 3D entries that fly out of the hero on spiral paths
// and form rings of three and six that the player turns through and opens. The game itself never opens
// it; the developers' programs do, and write its command word from keys.
#pragma once
#include <cstdint>

#include "engine3d/records.h"

struct ActorRecord;

// Node flags.
inline constexpr int32_t RING_STARTED = 0x01;      // its flight has begun
inline constexpr int32_t RING_ARRIVED = 0x04;      // came to rest at t = 0
inline constexpr int32_t RING_OPEN = 0x10;         // its ring is the one shown and commanded
inline constexpr int32_t RING_BUSY = 0x20;         // one of its children still flies
inline constexpr int32_t RING_GONE = 0x40;         // flew out to t = 1, its object deleted
inline constexpr int32_t RING_AROUND_HERO = 0x100; // its children are placed around the hero
inline constexpr int32_t RING_ON_CIRCLE = 0x200;   // its children are placed on a circle around it
inline constexpr int32_t RING_ROOT = 0x010000;     // a root ring of 3 entries
inline constexpr int32_t RING_SUB = 0x020000;      // a sub-ring of 6 entries

// The command word's values.
inline constexpr int32_t RING_PREVIOUS = 1;
inline constexpr int32_t RING_NEXT = 2;
inline constexpr int32_t RING_CANCEL = 16;
inline constexpr int32_t RING_CHOOSE = 32;

inline constexpr int32_t RING_CHILDREN = 6;
inline constexpr int32_t RING_NODE_COUNT = 22;
inline constexpr int32_t RING_LABEL_BYTES = 32;

// Flight speeds, in t per 30 Hz frame: in along a new path, out to vanish, and the fast way in.
inline constexpr float RING_SPEED_LAUNCH = -0.015f;
inline constexpr float RING_SPEED_OUT = 0.005f;
inline constexpr float RING_SPEED_IN = -0.03f;

// An entry of the menu. The path runs from its place (P0, at t = 0) out along a widening spiral to P3.
struct RING_Node {
    int32_t flags;
    int32_t value; // the command code of a spell entry
    char label[RING_LABEL_BYTES];
    RING_Node *parent;
    RING_Node *children[RING_CHILDREN];
    int32_t selected;
    OBJ_Handle object; // a copy of the ring model under object 0; -1 for none
    float path[4][3];
    float turn;        // radians, taken from the parent at launch
    float t;
    float speed;
};

// The tree: [0] the root " Magic", then each of "Attack", "Creator" and "Defence" followed by its six
// entries.
extern RING_Node RING_Nodes[RING_NODE_COUNT];
inline RING_Node *const RING_Root = &RING_Nodes[0];
// The command word: written by the developers' programs from keys, read and cleared by the open ring.
extern int32_t RING_Command;
// The actor the menu opened around (the hero).
extern ActorRecord *RING_Actor;
// The loaded ring model, hidden: the template of every entry's copy (0: none).
extern OBJ_Handle RING_Model;

// Puts the tree back to its start state and forgets every object, without touching the 3D library:
// for a library that was started again.
void RING_Clear();
// Opens the menu around the actor: deletes the copies an earlier opening left, loads the ring model
// ("data\3dc\ring.3dc", through the library's file source), copies the actor's position into the root,
// opens it and launches its three entries.
void RING_Open(ActorRecord *actor);

// Each frame, after the scene was drawn: flies the node's started children, updates its open or busy
// children, and when the node is open draws its labels and takes the command word. 1 while a child
// still flies.
int32_t RING_Update(RING_Node *node);
void RING_HandleCommand(RING_Node *node);
// Gives each child not yet started its path (from the node's place, or the hero's) and starts it; a
// child without an object gets a new copy of the model.
void RING_LaunchChildren(RING_Node *node);
// Moves the child along its path to t and steps t.
void RING_FlyChild(RING_Node *child);
// Every started child flies out (recursively into busy or started children).
void RING_ResetSpeeds(RING_Node *node);
// The node's started children fly out; all its children fly in fast.
void RING_ResetSpeedsOut(RING_Node *node);
void RING_ResetSpeedsIn(RING_Node *node);
// The children's labels at (40, 280 + 15 i), the selected one in font 0, the others in font 1.
void RING_DrawLabels(RING_Node *node);
// A child's spiral path from the centre, first angle a (radians, wrapped into 0..2 pi): each of the four
// points at the radii (200, 150, 200) above and around the centre, the radii doubled and the angle a
// quarter turn further at each next point; t = 1 and the launch speed, so that it flies in from P3.
void RING_BuildPath(RING_Node *child, const float *centre, float a);
// An angle brought into 0..2 pi by one turn added or taken off.
float RING_WrapAngle(float a);
// The status page: the actor's life, mana, experience and level at (40, 200 + 15 i) in font 1.
void RING_DrawStatus(const ActorRecord *actor);
// A child's count of entries: 3 in a root ring, 6 in a sub-ring.
int32_t RING_RingSize(const RING_Node *node);
