// Effect models: the two glow balls that rise with a character appearing or vanishing, the sixteen
// shot instances (made at every load, used by nothing) and the switched-off ribbon.
#include <cstring>

#include "core/dsp.h"
#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/que.h"
#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "interface/menj.h"
#include "world/actor.h"
#include "world/fx.h"
#include "world/mdl.h"

FX_Ball FX_Balls[FX_BALL_COUNT];
FX_Shot FX_Shots[FX_SHOT_COUNT];
FX_RibbonRecord FX_Ribbon;

namespace {

constexpr const char *No_Shot = "pas de tir possible";
constexpr float Ball_Scale = 8.0f;
// A ball turns 32 steps of 4096 a frame.
constexpr double Spin_Speed = 32.0;
// The mode bit that asks for glow balls; the others ask for nothing.
constexpr int32_t Mode_Balls = 0x02;

// A record cleared without a level (a test, a bench) holds node 0, the root camera: leave it alone.
bool Model_Has_Node(OBJ_Handle node) { return node > 0; }

OBJ_Handle Load_Or_Stop(const char *name)
{
    const OBJ_Handle model = Load_Obj(name);
    if (model < 0) {
        MDL_LoadError(No_Shot);
    }
    // The loaded model stays at the origin as the source of the copies: never drawn itself.
    Hide_Obj_Tree(model);
    return model;
}

// A hidden copy of the model under the root; node -1 when the library has no room for it.
void Make_Instances(FX_Ball *table, int32_t count, OBJ_Handle model, float scale)
{
    for (int32_t i = 0; i < count; i++) {
        FX_Ball &b = table[i];
        b = FX_Ball{};
        b.scale = 1.0f;
        b.flags = FX_BALL_HIDDEN;
        const OBJ_Handle copy = Clone_Obj(model);
        b.node = copy > 0 ? copy : -1;
        if (!Model_Has_Node(b.node)) {
            continue;
        }
        Link_Obj(b.node, 0);
        if (scale != 1.0f) {
            Scale_Obj(b.node, scale, scale, scale);
        }
        Hide_Obj_Tree(b.node);
    }
}

void Place(const FX_Ball &b)
{
    if (Model_Has_Node(b.node)) {
        const int32_t v[3] = {trunc_i32(b.pos[0]), trunc_i32(b.pos[1]), trunc_i32(b.pos[2])};
        Set_Obj_Pos(b.node, v);
    }
}

bool Followed(const ActorRecord *actor)
{
    for (const FX_Ball &b : FX_Balls) {
        if ((b.flags & FX_BALL_IN_USE) != 0 && b.owner == actor) {
            return true;
        }
    }
    return false;
}

// The first free ball rises with the actor; nothing when both are in use.
void Attach(ActorRecord *actor, int32_t time)
{
    for (FX_Ball &b : FX_Balls) {
        if ((b.flags & FX_BALL_IN_USE) != 0) {
            continue;
        }
        const bool hidden = (b.flags & FX_BALL_HIDDEN) != 0;
        b.flags = FX_BALL_IN_USE | FX_BALL_STARTED;
        if (hidden && Model_Has_Node(b.node)) {
            Show_Obj_Tree(b.node);
        }
        b.owner = actor;
        b.time = float(time);
        b.scale = 1.0f;
        for (int i = 0; i < 3; i++) {
            b.pos[i] = float(actor->position[i]);
        }
        Place(b);
        return;
    }
}

} // namespace

void FX_LoadModels()
{
    const OBJ_Handle shot = Load_Or_Stop("data\\3dc\\gr00.3dc");
    Make_Instances(FX_Shots, FX_SHOT_COUNT, shot, 1.0f);
    const OBJ_Handle ball = Load_Or_Stop("data\\3dc\\boule.3dc");
    Make_Instances(FX_Balls, FX_BALL_COUNT, ball, Ball_Scale);
    // Films and sprites in 555 pixels: the balls are drawn flat, in the display's own colours.
    if (DSP_Rgb555 != 0) {
        for (const FX_Ball &b : FX_Balls) {
            if (Model_Has_Node(b.node)) {
                Set_Tree_Prim_Type(b.node, 2);
            }
        }
    }
    FX_LoadRibbon();
}

void FX_AttachBall(int32_t mode, ActorRecord *actor, ActorRecord *second, int32_t time)
{
    // A blow's victim may be gone by the time its ball is asked for.
    if ((mode & Mode_Balls) == 0 || actor == nullptr) {
        return;
    }
    if (Followed(actor)) {
        return;
    }
    Attach(actor, time);
    if (second != nullptr && !Followed(second)) {
        Attach(second, time);
    }
}

void FX_UpdateBalls()
{
    FX_UpdateRibbon();
    for (FX_Ball &b : FX_Balls) {
        if ((b.flags & FX_BALL_IN_USE) == 0) {
            continue;
        }
        b.time = float(double(b.time) - GAME_TimeFactor);
        b.spin = trunc_i32(double(b.spin) + GAME_TimeFactor * Spin_Speed) & 0xFFF;
        // A ball whose owner is disabled stays where it was, spinning, until its time runs out.
        if (b.owner != nullptr && (b.owner->flags[3] & ACTOR_F3_DISABLED) == 0) {
            for (int i = 0; i < 3; i++) {
                b.pos[i] = float(b.owner->position[i]);
            }
        }
        if (Model_Has_Node(b.node)) {
            Place(b);
            int32_t m[9];
            Mat_Rotate(b.spin, b.spin, b.spin, m);
            Set_Obj_Matrix(b.node, m);
        }
        if (b.time <= 0.0f) {
            if (Model_Has_Node(b.node)) {
                Hide_Obj_Tree(b.node);
            }
            b.flags = FX_BALL_HIDDEN;
            b.scale = 1.0f;
            QUE_Post(MENJ_Queue, MENJ_SLOT_DONE, 0, 0);
        }
    }
}

void FX_LoadRibbon() {}
void FX_AttachRibbon(ActorRecord *) {}
void FX_UpdateRibbon() {}
void FX_RibbonNop() {}
