// Special actors: the video actor, a hidden copy of the hero that the player steers while a remote
// projectile flies, and the flying form the hero turns into once fighting has filled its charge.
#include "world/spc.h"

#include <cmath>
#include <cstdio>

#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/rand.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "world/actor.h"
#include "world/anim.h"
#include "world/cam.h"
#include "world/fgt_hit.h"
#include "world/fx.h"
#include "world/tex.h"

ActorRecord *SPC_Vid;
ActorRecord *SPC_F27;
float SPC_Steering;

namespace {

// The video actor takes the first free slot after the hero's and the scene's.
constexpr int32_t First_Free_Slot = 3;
// The copy's faces of this type are drawn as that one instead.
constexpr int32_t Vid_Old_Prim_Type = 2;
constexpr int32_t Vid_New_Prim_Type = -3;
// The charge's landmarks: at 99 it jumps to full, between 99 and 108 the form ends, above 108 it
// lasts, and a charge beyond full is left alone.
constexpr double Charge_Fill = 99.0;
constexpr double Charge_End = 108.0;
constexpr float Charge_Full = 200.0f;
// The coupling lasts until the charge ends it: the tick's own count never runs out first.
constexpr int32_t Form_Coupling_Time = 2000000;
// The blue-green cast of the scene as the hero changes, and the glow ball's frames.
constexpr int32_t Form_Tint[3] = {0, 48, 64};
constexpr int32_t Form_Ball_Frames = 30;
constexpr float Form_Return_Damage = 40.0f;


bool Disabled(const ActorRecord *actor) { return (actor->flags[3] & ACTOR_F3_DISABLED) != 0; }

void Put_Node(const ActorRecord *actor)
{
    const int32_t place[3] = {trunc_i32(actor->position[0]), trunc_i32(actor->position[1]),
                              trunc_i32(actor->position[2])};
    Set_Obj_Pos(actor->node, place);
}

void Show(ActorRecord *actor)
{
    Show_Obj_Tree(actor->node);
    actor->flags[3] &= uint8_t(~ACTOR_F3_DISABLED);
}

void Hide(ActorRecord *actor)
{
    Hide_Obj_Tree(actor->node);
    actor->flags[3] |= ACTOR_F3_DISABLED;
}

// The steering's drift: a draw of -70..70 that the value eases toward by 8 % a call.
void Drift_Steering()
{
    const int32_t draw = SYS_Rand() * 140 / 32767 - 70;
    SPC_Steering += (float(draw) - SPC_Steering) * 0.08f;
}

// A turn speed pushed by the steering; the sum is cut toward zero.
void Push(int32_t &speed, double amount) { speed = trunc_i32(double(speed) + amount); }

void Set_Tint(const int32_t (&rgb)[3])
{
    for (int i = 0; i < 3; i++) {
        TEX_Shading.smoothed[i] = rgb[i];
    }
}

void Copy_Place(ActorRecord *to, const ActorRecord *from)
{
    for (int i = 0; i < 3; i++) {
        to->position[i] = from->position[i];
    }
    to->heading = from->heading;
    to->tilt = from->tilt;
    to->pitch = from->pitch;
}

} // namespace

void SPC_MakeVid(ActorRecord *hero_template)
{
    SPC_Vid = nullptr;
    if (hero_template == nullptr) {
        return;
    }
    for (int32_t slot = First_Free_Slot; slot < ACTOR_SLOT_COUNT; slot++) {
        ActorRecord *vid = &ACTOR_Slots[slot];
        if ((vid->flags[0] & ACTOR_F0_IN_USE) != 0) {
            continue;
        }
        ACTOR_InitRecord(vid);
        const OBJ_Handle node = Clone_Obj(hero_template->node);
        if (node == -1) {
            // A full object table: the slot stays free and there is no stand-in this level.
            ACTOR_InitRecord(vid);
            return;
        }
        vid->node = node;
        Link_Obj(node, 0);
        Hide_Obj_Tree(node);
        vid->flags[3] |= ACTOR_F3_DISABLED;
        std::snprintf(vid->node_name, sizeof vid->node_name, "%s", "VID");
        Replace_Prim_Type(node, Vid_Old_Prim_Type, Vid_New_Prim_Type);
        vid->flags[0] |= ACTOR_F0_IN_USE | ACTOR_F0_ANIM_RESTART;
        vid->flags[1] |= ACTOR_F1_AI | ACTOR_F1_NO_GROUPING;
        vid->flags[3] |= ACTOR_F3_TAKE_OFF;
        vid->flags[5] |= ACTOR_F5_NOT_TARGET;
        vid->flags[7] |= hero_template->flags[7] & ACTOR_F7_EXTENDED_KEYS;
        for (int i = 0; i < 3; i++) {
            vid->position[i] = hero_template->position[i];
        }
        vid->definition = nullptr;
        vid->anim_time_scale = 1.4f;
        vid->motion_speed = 80;
        ANIM_CopyState(vid, hero_template);
        Put_Node(vid);
        SPC_Vid = vid;
        return;
    }
}

ActorRecord *SPC_ShowVid(ActorRecord *shooter, ActorRecord *)
{
    ActorRecord *vid = SPC_Vid;
    if (vid == nullptr) {
        return nullptr;
    }
    if (Disabled(vid)) {
        Show(vid);
    }
    vid->second_gauge = 100.0f;
    vid->position[0] = shooter->position[0] + 50.0;
    vid->position[1] = shooter->position[1];
    vid->position[2] = shooter->position[2] + 50.0;
    vid->heading = shooter->heading;
    // The camera follows the stand-in itself: an actor of 0 would mean the hero.
    CAM_PostEvent('+', reinterpret_cast<intptr_t>(vid), 0);
    vid->flags[2] &= uint8_t(~ACTOR_F2_ACTION_HELD);
    ANIM_DoAction(vid, 0);
    return vid;
}

void SPC_HideVid()
{
    ActorRecord *vid = SPC_Vid;
    if (vid == nullptr) {
        return;
    }
    CAM_PostEvent('+', 0, 0);
    if (!Disabled(vid)) {
        Hide(vid);
    }
}

ActorRecord *SPC_ActiveVid()
{
    return SPC_Vid != nullptr && !Disabled(SPC_Vid) ? SPC_Vid : nullptr;
}

void SPC_VidCheck()
{
    if (SPC_Vid != nullptr) {
        [[maybe_unused]] const bool disabled = Disabled(SPC_Vid);
    }
}

void SPC_FindF27()
{
    SPC_F27 = nullptr;
    SPC_Steering = 0.0f;
    for (ActorRecord &actor : ACTOR_Slots) {
        if (Disabled(&actor) || (actor.flags[1] & ACTOR_F1_AI) == 0) {
            continue;
        }
        for (char &c : actor.node_name) {
            if (c >= 'a' && c <= 'z') {
                c = char(c - 'a' + 'A');
            }
        }
        if (actor.node_name[0] != 'F' || actor.node_name[1] != '2' || actor.node_name[2] != '7') {
            continue;
        }
        SPC_F27 = &actor;
        Hide_Obj_Tree(actor.node);
        actor.flags[3] |= ACTOR_F3_DISABLED | ACTOR_F3_TAKE_OFF;
        actor.flags[1] |= ACTOR_F1_AI | ACTOR_F1_NO_GROUPING;
        actor.flags[4] |= ACTOR_F4_GROUND_PHYSICS2;
        actor.strength = 400.0f;
        actor.radius = 220;
        actor.second_radius = 160;
        return;
    }
}

void SPC_CoupleHero()
{
    ActorRecord *form = SPC_F27;
    ActorRecord *hero = ACTOR_Hero();
    if (form == nullptr) {
        return;
    }
    form->second_gauge = hero->second_gauge;
    form->life = hero->life;
    if (hero->coupled != nullptr || !Disabled(form)) {
        return;
    }
    hero->coupled = form;
    hero->coupling_time = Form_Coupling_Time;
    Copy_Place(form, hero);
    Show(form);
    Hide(hero);
    ANIM_DoAction(form, hero->current_anim);
    Set_Tint(Form_Tint);
    FX_AttachBall(2, hero, nullptr, Form_Ball_Frames);
    Put_Node(form);
    CAM_PostEvent('+', 0, 0);
}

void SPC_UncoupleHero()
{
    ActorRecord *form = SPC_F27;
    ActorRecord *hero = ACTOR_Hero();
    if (form == nullptr || !Disabled(hero)) {
        return;
    }
    Show(hero);
    Hide(form);
    hero->coupled = nullptr;
    hero->coupling_time = 0;
    Copy_Place(hero, form);
    ANIM_DoAction(hero, form->current_anim);
    Set_Tint(Form_Tint);
    FGT_Damage(hero, Form_Return_Damage);
    Put_Node(hero);
    CAM_PostEvent('+', 0, 0);
    FX_AttachBall(2, hero, nullptr, Form_Ball_Frames);
}

void SPC_UpdateF27()
{
    ActorRecord *form = SPC_F27;
    if (form == nullptr) {
        return;
    }
    ActorRecord *hero = ACTOR_Hero();
    float &charge = hero->transform_charge;
    Drift_Steering();
    if (std::fabs(charge) < Charge_Fill) {
        if ((hero->flags[0] & ACTOR_F0_ANIM_RESTART) != 0) {
            const int32_t anim = hero->current_anim;
            if (anim >= 16 && anim <= 23) {
                charge += 10.0f;
            }
            if (hero->second_gauge > 10.0f && anim >= 28 && anim <= 33) {
                charge -= 20.0f;
            }
        }
        const double decay = GAME_TimeFactor * 0.04;
        if (std::fabs(charge) > decay) {
            charge = float(charge > 0.0f ? charge - decay : charge + decay);
        }
        if (std::fabs(charge) >= Charge_Fill) {
            charge = Charge_Full;
        }
    }
    const double size = std::fabs(charge);
    if (size >= Charge_Fill && size <= Charge_End) {
        SPC_UncoupleHero();
        charge = 0.0f;
    } else if (size > Charge_End && size <= Charge_Full) {
        SPC_CoupleHero();
        if (form->current_anim != 0) {
            Push(form->heading_speed, SPC_Steering * GAME_TimeFactor);
            if (form->current_anim == 6) {
                Push(form->pitch_speed, SPC_Steering * GAME_TimeFactor * 0.5);
            }
        }
        charge = float(charge - GAME_TimeFactor * 0.1);
    }
}

void SPC_MoveF27(ActorRecord *actor)
{
    // Every project draws and sways, with the winged form or without: the draw keeps every later draw of
    // the tick where it belongs, and the steering starts each project at 0.
    Drift_Steering();
    const double t = std::fmin(GAME_TimeFactor, 3.0);
    const int32_t anim = actor->current_anim;
    const int32_t pair = anim & ~1;
    if ((actor->flags[5] & ACTOR_F5_STRONG_TURN) != 0 && (pair == 2 || pair == 4)) {
        Push(actor->heading_speed, SPC_Steering * t * 0.2);
    }
    if (anim == 8) {
        Push(actor->heading_speed, SPC_Steering * t * 0.2);
        Push(actor->pitch_speed, SPC_Steering * t * 0.2);
    }
    if (pair == 6) {
        Push(actor->heading_speed, SPC_Steering * t * 0.2);
        Push(actor->pitch_speed, SPC_Steering * t * 0.15);
    }
}
