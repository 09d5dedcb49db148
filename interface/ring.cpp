// The ring menu: its tree of spell entries, their flights on spiral paths, the command word and the
// labels and status page drawn over the frame.
#include "interface/ring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/fconv.h"
#include "core/game_frame.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "interface/txt.h"
#include "world/actor.h"

RING_Node RING_Nodes[RING_NODE_COUNT];
int32_t RING_Command;
ActorRecord *RING_Actor;
OBJ_Handle RING_Model;

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr float RADII[3] = {200.0f, 150.0f, 200.0f};
constexpr int32_t GROWTH = 512; // in 256ths, per quarter turn

// The tree as the game defines it: label, command code, parent, first child (children follow in a run
// of six), flags. Entries 2.5 and 2.6 name "Attack" as their parent although they are Creator's.
struct Entry {
    const char *label;
    int32_t value;
    int8_t parent;
    int8_t first_child; // -1: a leaf
    int32_t flags;
};
constexpr int32_t ROOT = 0, ATTACK = 1, CREATOR = 8, DEFENCE = 15;
const Entry TREE[RING_NODE_COUNT] = {
    {" Magic", 0, -1, -1, RING_ROOT | RING_AROUND_HERO},
    {"Attack", 0, ROOT, ATTACK + 1, RING_SUB | RING_ON_CIRCLE},
    {"L0 Missile", 1, ATTACK, -1, 0},
    {"L0 Mine", 17, ATTACK, -1, 0},
    {"L2 Sword", 18, ATTACK, -1, 0},
    {"L3 Bow", 19, ATTACK, -1, 0},
    {"L3 Enemi change de camps", 5, ATTACK, -1, 0},
    {"L4 ressucite un enemi", 7, ATTACK, -1, 0},
    {"Creator", 0, ROOT, CREATOR + 1, RING_SUB | RING_ON_CIRCLE},
    {"L1 Life to Mana", 0x1000008, CREATOR, -1, 0},
    {"L2 Temps ralenti", 0x1000004, CREATOR, -1, 0},
    {"L2 Spirit", 0x100001, CREATOR, -1, 0},
    {"L3 Temps suspendu", 0x1000005, CREATOR, -1, 0},
    {"L2 Sword", 18, ATTACK, -1, 0},
    {"L3 Bow", 19, ATTACK, -1, 0},
    {"Defence", 0, ROOT, DEFENCE + 1, RING_SUB | RING_ON_CIRCLE},
    {"L0 Go to Shaman", 0x1000009, DEFENCE, -1, 0},
    {"L1 Soigne le joueur", 0x1000002, DEFENCE, -1, 0},
    {"L2 donne de la mana \x85 un ami", 0x10003, DEFENCE, -1, 0},
    {"L2 Protect", 0x1000006, DEFENCE, -1, 0},
    {"L2 Open Object", 0x1000007, DEFENCE, -1, 0},
    {"L2 Ressucite un ami", 0x10004, DEFENCE, -1, 0},
};

int32_t Child_Count(const RING_Node *node)
{
    int32_t n = 0;
    while (n < RING_CHILDREN && node->children[n] != nullptr) {
        n++;
    }
    return n;
}

void Delete_Object(RING_Node *node)
{
    if (node->object > 0) {
        Delete_Obj(node->object);
    }
    node->object = -1;
}

// A copy of the ring model under object 0, shown (the model itself stays hidden); -1 when the library
// refuses it.
OBJ_Handle New_Entry()
{
    if (RING_Model <= 0) {
        return -1;
    }
    const OBJ_Handle copy = Clone_Obj(RING_Model);
    if (copy <= 0) {
        return -1;
    }
    Link_Obj(copy, 0);
    Show_Obj_Tree(copy);
    return copy;
}

// The node's ring goes back to its parent: its entries fly out, the parent opens again and its entries
// fly back in on new paths.
void Return_To_Parent(RING_Node *node)
{
    node->flags = (node->flags & ~RING_OPEN) | RING_BUSY;
    RING_ResetSpeedsOut(node);
    RING_Node *parent = node->parent;
    if (parent == nullptr) {
        return;
    }
    parent->flags |= RING_OPEN;
    for (int32_t i = 0; i < Child_Count(parent); i++) {
        parent->children[i]->flags &= ~(RING_STARTED | RING_ARRIVED | RING_GONE);
    }
    RING_LaunchChildren(parent);
    RING_ResetSpeedsIn(parent);
}

} // namespace

float RING_WrapAngle(float a)
{
    if (double(a) >= TWO_PI) {
        return float(double(a) - TWO_PI);
    }
    if (a < 0.0f) {
        return float(double(a) + TWO_PI);
    }
    return a;
}

void RING_Clear()
{
    for (int32_t i = 0; i < RING_NODE_COUNT; i++) {
        RING_Node &n = RING_Nodes[i];
        const Entry &e = TREE[i];
        n = RING_Node{};
        n.flags = e.flags;
        n.value = e.value;
        std::memcpy(n.label, e.label, std::strlen(e.label) + 1);
        n.parent = e.parent >= 0 ? &RING_Nodes[e.parent] : nullptr;
        if (e.first_child >= 0) {
            for (int32_t c = 0; c < RING_CHILDREN; c++) {
                n.children[c] = &RING_Nodes[e.first_child + c];
            }
        }
        n.object = -1;
    }
    // The root ring holds the three sub-rings.
    RING_Nodes[ROOT].children[0] = &RING_Nodes[ATTACK];
    RING_Nodes[ROOT].children[1] = &RING_Nodes[CREATOR];
    RING_Nodes[ROOT].children[2] = &RING_Nodes[DEFENCE];
    for (int32_t c = 3; c < RING_CHILDREN; c++) {
        RING_Nodes[ROOT].children[c] = nullptr;
    }
    RING_Command = 0;
    RING_Actor = nullptr;
    RING_Model = 0;
}

void RING_Open(ActorRecord *actor)
{
    for (RING_Node &n : RING_Nodes) {
        Delete_Object(&n);
    }
    const OBJ_Handle model = RING_Model;
    RING_Clear();
    RING_Model = model;
    if (RING_Model <= 0) {
        RING_Model = Load_Obj("data\\3dc\\ring.3dc");
        if (RING_Model > 0) {
            Hide_Obj_Tree(RING_Model);
        } else {
            RING_Model = 0;
        }
    }
    RING_Actor = actor;
    RING_Node *root = RING_Root;
    for (int32_t c = 0; c < 3; c++) {
        root->path[0][c] = float(actor->position[c]);
    }
    root->flags |= RING_OPEN;
    RING_LaunchChildren(root);
}

int32_t RING_RingSize(const RING_Node *node) { return (node->flags & RING_ROOT) != 0 ? 3 : 6; }

void RING_BuildPath(RING_Node *child, const float *centre, float a)
{
    float r[3] = {RADII[0], RADII[1], RADII[2]};
    a = RING_WrapAngle(a);
    for (int32_t k = 0; k < 4; k++) {
        if (k > 0) {
            for (float &radius : r) {
                radius = radius * float(GROWTH) / 256.0f;
            }
            a = RING_WrapAngle(float(double(a) + TWO_PI / 4.0));
        }
        child->path[k][0] = float(double(centre[0]) + double(r[0]) * std::cos(double(a)));
        child->path[k][1] = centre[1] - r[1];
        child->path[k][2] = float(double(centre[2]) + double(r[2]) * std::sin(double(a)));
    }
    child->t = 1.0f;
    child->speed = RING_SPEED_LAUNCH;
}

void RING_LaunchChildren(RING_Node *node)
{
    // Around the hero the centre is the hero's place, copied into the node; on a circle it is the node's
    // own place.
    if ((node->flags & RING_AROUND_HERO) != 0 && RING_Actor != nullptr) {
        for (int32_t c = 0; c < 3; c++) {
            node->path[0][c] = float(RING_Actor->position[c]);
        }
    }
    const int32_t count = Child_Count(node);
    const double step = TWO_PI / double(RING_RingSize(node));
    for (int32_t i = 0; i < count; i++) {
        RING_Node *child = node->children[i];
        if ((child->flags & RING_STARTED) != 0) {
            continue;
        }
        child->turn = node->turn;
        RING_BuildPath(child, node->path[0], float(double(i) * step + double(node->turn)));
        child->flags = (child->flags & ~(RING_ARRIVED | RING_GONE)) | RING_STARTED;
        if (child->object <= 0) {
            child->object = New_Entry();
        }
    }
}

void RING_FlyChild(RING_Node *child)
{
    const double t = child->t, s = 1.0 - t;
    const double w[4] = {s * s * s, 3.0 * t * s * s, 3.0 * t * t * s, t * t * t};
    if (child->object > 0) {
        int32_t position[3];
        for (int32_t c = 0; c < 3; c++) {
            position[c] = trunc_i32(w[0] * child->path[0][c] + w[1] * child->path[1][c] + w[2] * child->path[2][c] +
                                    w[3] * child->path[3][c]);
        }
        Set_Obj_Pos(child->object, position);
        // Object 0's matrix turns the entry to face the camera.
        int32_t matrix[9];
        if (Get_Obj_Matrix(0, matrix) == 0) {
            Set_Obj_Matrix(child->object, matrix);
        }
    }
    child->t = float(double(child->t) + double(child->speed) * GAME_TimeFactor);
    if (child->t >= 1.0f && child->speed > 0.0f) {
        // Out at the far end: the copy goes; its handle is forgotten so that no later call reaches an
        // object the library has given to someone else.
        child->t = 1.0f;
        Delete_Object(child);
        child->speed = -child->speed;
        child->flags |= RING_GONE;
    } else if (child->t <= 0.0f) {
        child->t = 0.0f;
        child->speed = 0.0f;
        child->flags |= RING_ARRIVED;
    }
}

int32_t RING_Update(RING_Node *node)
{
    int32_t flying = 0;
    for (int32_t i = 0; i < Child_Count(node); i++) {
        RING_Node *child = node->children[i];
        if ((child->flags & RING_STARTED) != 0) {
            RING_FlyChild(child);
        }
        if ((child->flags & (RING_OPEN | RING_BUSY)) != 0) {
            if (RING_Update(child)) {
                child->flags |= RING_BUSY;
                flying = 1;
            } else {
                child->flags &= ~RING_BUSY;
            }
        }
    }
    if ((node->flags & RING_OPEN) != 0) {
        RING_DrawLabels(node);
        RING_HandleCommand(node);
    }
    // Counted after the command, which may have just sent the entries off: the ring that let them go
    // stays busy, and so updated, until they are out.
    for (int32_t i = 0; i < Child_Count(node); i++) {
        const RING_Node *child = node->children[i];
        if ((child->flags & RING_STARTED) != 0 && child->speed != 0.0f) {
            flying = 1;
        }
    }
    return flying;
}

void RING_HandleCommand(RING_Node *node)
{
    const int32_t command = RING_Command;
    if (command == 0) {
        return;
    }
    RING_Command = 0;
    const int32_t size = RING_RingSize(node);
    const bool root = (node->flags & RING_ROOT) != 0;
    switch (command) {
    case RING_PREVIOUS:
        node->selected = (node->selected + size - 1) % size;
        break;
    case RING_NEXT:
        node->selected = (node->selected + 1) % size;
        break;
    case RING_CANCEL:
        if (root) {
            // The menu closes: every entry flies out.
            node->flags &= ~RING_OPEN;
            RING_ResetSpeeds(node);
        } else {
            Return_To_Parent(node);
        }
        break;
    case RING_CHOOSE:
        if (root) {
            RING_Node *child = node->children[node->selected];
            if (child == nullptr) {
                break;
            }
            node->flags &= ~RING_OPEN;
            RING_ResetSpeedsOut(node);
            child->flags |= RING_OPEN;
            for (int32_t i = 0; i < Child_Count(child); i++) {
                child->children[i]->flags &= ~(RING_STARTED | RING_ARRIVED | RING_GONE);
            }
            RING_LaunchChildren(child);
            RING_ResetSpeedsIn(child);
        } else {
            Return_To_Parent(node);
        }
        break;
    default:
        break;
    }
}

void RING_ResetSpeeds(RING_Node *node)
{
    for (int32_t i = 0; i < Child_Count(node); i++) {
        RING_Node *child = node->children[i];
        if ((child->flags & RING_STARTED) != 0) {
            child->speed = RING_SPEED_OUT;
        }
        if ((child->flags & (RING_BUSY | RING_STARTED)) != 0) {
            RING_ResetSpeeds(child);
        }
    }
}

void RING_ResetSpeedsOut(RING_Node *node)
{
    for (int32_t i = 0; i < Child_Count(node); i++) {
        if ((node->children[i]->flags & RING_STARTED) != 0) {
            node->children[i]->speed = RING_SPEED_OUT;
        }
    }
}

void RING_ResetSpeedsIn(RING_Node *node)
{
    for (int32_t i = 0; i < Child_Count(node); i++) {
        node->children[i]->speed = RING_SPEED_IN;
    }
}

void RING_DrawLabels(RING_Node *node)
{
    for (int32_t i = 0; i < Child_Count(node); i++) {
        TXT_DrawString(node->children[i]->label, 40, 280 + 15 * i, 0, i == node->selected ? 0 : 1);
    }
}

void RING_DrawStatus(const ActorRecord *actor)
{
    // Actors keep no experience or level: those lines show 0.
    const char *const names[4] = {"Life", "Mana", "Experience", "Level"};
    const int32_t values[4] = {trunc_i32(actor->life), trunc_i32(actor->second_gauge), 0, 0};
    for (int32_t i = 0; i < 4; i++) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(values[i]));
        TXT_DrawString(names[i], 40, 200 + 15 * i, 0, 1);
        TXT_DrawString(text, 160, 200 + 15 * i, 0, 1);
    }
}
