// Projectiles: launching a blow, shot or power from the shooter's animation and spell slots, homing and
// moving it each frame, looking for what it hits and turning the hit into damage, push or the power's
// effect; and the free-thrown models.
#include "world/mis.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/fconv.h"
#include "core/game_frame.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "world/actor.h"
#include "world/ai.h"
#include "world/aim.h"
#include "world/anim.h"
#include "world/cam.h"
#include "world/circle.h"
#include "world/ctrl.h"
#include "world/elt.h"
#include "world/fgt_hit.h"
#include "world/flick.h"
#include "world/fx.h"
#include "world/game.h"
#include "world/phy.h"
#include "world/spc.h"
#include "world/tex.h"
#include "world/wpn.h"

// Set by a sword cast to the truncated spell level (2.9 gives 2). Each blow landed while the
// shooter's sword is drawn adds this many extra rounds of knockback.
int32_t MIS_SwordLevel;
// Set by a bow cast in the same way. While the leader's bow is drawn, it scales the homing limit
// in MIS_Move and sets both the number and the damage of an arrow's extra hits.
int32_t MIS_BowLevel;

namespace {

// The face type a projectile keeps when it did not make its shooter invisible.
constexpr int32_t No_Prim_Type = INT32_MIN;
// The face type laid over the shooter's model while it is invisible; End swaps it back for the
// saved type.
constexpr int32_t Transparent_Prim_Type = 2;


bool In_Use(const ActorRecord *p) { return (p->flags[0] & ACTOR_F0_IN_USE) != 0; }

// Writes the four low flag bytes from one word, lowest byte first: 0x0105 gives flags[0] = 0x05,
// flags[1] = 0x01 and 0 in the other two. Writing 0 clears the in-use bit and so frees the record;
// bytes from flags[4] on are left alone.
void Set_Word(ActorRecord *a, uint32_t word)
{
    for (int i = 0; i < 4; i++) {
        a->flags[i] = uint8_t(word >> (8 * i));
    }
}

// Both the carried and the drawn bits must be set. A null actor counts as not drawn, so a
// projectile's leader can be passed without a check.
bool Sword_Drawn(const ActorRecord *a)
{
    constexpr uint8_t both = ACTOR_F6_SWORD_CARRIED | ACTOR_F6_SWORD_DRAWN;
    return a != nullptr && (a->flags[6] & both) == both;
}

bool Bow_Drawn(const ActorRecord *a)
{
    constexpr uint8_t both = ACTOR_F6_BOW_CARRIED | ACTOR_F6_BOW_DRAWN;
    return a != nullptr && (a->flags[6] & both) == both;
}

bool Second_Camp(const ActorRecord *a) { return (a->flags[1] & ACTOR_F1_TEAM) != 0; }

// A projectile's model: a clone of the thrown model, 0 (the root camera) when none was loaded.
bool Has_Model(const ActorRecord *p) { return p->node > 0; }

// The hidden bit lives in flags[4], outside the word Set_Word writes, so it survives the release
// and reuse of a record and keeps the tree's visibility and the bit in step. The bit changes even
// when there is no model.
void Show_Model(ActorRecord *p)
{
    if ((p->flags[4] & ACTOR_F4_MODEL_HIDDEN) != 0) {
        if (Has_Model(p)) {
            Show_Obj_Tree(p->node);
        }
        p->flags[4] &= uint8_t(~ACTOR_F4_MODEL_HIDDEN);
    }
}

void Hide_Model(ActorRecord *p)
{
    if ((p->flags[4] & ACTOR_F4_MODEL_HIDDEN) == 0) {
        if (Has_Model(p)) {
            Hide_Obj_Tree(p->node);
        }
        p->flags[4] |= ACTOR_F4_MODEL_HIDDEN;
    }
}

// Scans the pool from its start, and the callers return the found record's index in
// ACTOR_Projectiles. Returns null when every record is in use.
ActorRecord *First_Free()
{
    for (ActorRecord &p : ACTOR_Projectiles) {
        if (!In_Use(&p)) {
            return &p;
        }
    }
    return nullptr;
}

void Set_Tint(ActorRecord *victim, int32_t r, int32_t g, int32_t b)
{
    victim->hit_tint[0] = r;
    victim->hit_tint[1] = g;
    victim->hit_tint[2] = b;
}

// The tint of the victim's camp as it stands now: camp 0 first.
void Camp_Tint(ActorRecord *victim, const int32_t camp0[3], const int32_t camp1[3])
{
    const int32_t *t = Second_Camp(victim) ? camp1 : camp0;
    Set_Tint(victim, t[0], t[1], t[2]);
}

void Hit_Tint(ActorRecord *victim)
{
    static constexpr int32_t camp0[3] = {0, 16, 64}, camp1[3] = {64, 0, 0};
    Camp_Tint(victim, camp0, camp1);
}

void Life_Tint(ActorRecord *victim)
{
    static constexpr int32_t camp0[3] = {92, 92, 112}, camp1[3] = {112, 92, 92};
    Camp_Tint(victim, camp0, camp1);
}

// Tints the whole shaded view, for the powers that act on everyone rather than on one victim.
void Screen_Tint(int32_t r, int32_t g, int32_t b)
{
    TEX_Shading.tint[0] = r;
    TEX_Shading.tint[1] = g;
    TEX_Shading.tint[2] = b;
}

// Straight-line distance in three dimensions: offsets 3, 0 and 4 give 5.
double Distance(const ActorRecord *a, const ActorRecord *b)
{
    const double dx = b->position[0] - a->position[0], dy = b->position[1] - a->position[1],
                 dz = b->position[2] - a->position[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Bearing(const ActorRecord *from, const ActorRecord *to)
{
    double b = 0.0;
    // Only the target's x and z are passed, so a difference in height does not change the bearing.
    ACTOR_BearingTo(from, to->position[0], to->position[2], &b);
    return b;
}

// The five nearest characters around the projectile, of the other team or of its own.
void Find(ActorRecord *p, bool opponents)
{
    // Sized for the largest count the clamp below lets through, so the loop stays inside it.
    ActorRecord *found[ACTOR_SLOT_COUNT + ACTOR_PROJECTILE_COUNT];
    int32_t n = 0;
    // The team bit in the projectile's word is the shooter's, copied in by MIS_Fire.
    const bool camp = (ACTOR_FlagWord(p) & ACTOR_WORD_TEAM) != 0;
    const int32_t active = std::clamp(ACTOR_ActiveCount1, 0, ACTOR_SLOT_COUNT + ACTOR_PROJECTILE_COUNT);
    for (int32_t i = 0; i < active; i++) {
        ActorRecord *o = ACTOR_ActiveList1[i];
        // Only AI characters count. Those marked as no target (an invisible caster) are skipped,
        // and so is the shooter itself.
        if ((o->flags[1] & ACTOR_F1_AI) == 0 || (o->flags[5] & ACTOR_F5_NOT_TARGET) != 0 || o == p->leader) {
            continue;
        }
        // Disabled characters are dropped only as opponents; allies keep them, and Blow_Target
        // skips them itself.
        if (opponents && (o->flags[3] & ACTOR_F3_DISABLED) != 0) {
            continue;
        }
        // When looking for opponents, a character of the projectile's own camp is skipped; when
        // looking for allies, one of the other camp is.
        if (Second_Camp(o) == camp ? opponents : !opponents) {
            continue;
        }
        // The distance is stored on the character itself, so the latest Find over any projectile
        // overwrites it. Callers read it straight after their own Find.
        o->sort_distance = float(Distance(p, o));
        found[n++] = o;
    }
    // A stable sort keeps the active-list order among equal distances.
    std::stable_sort(found, found + n,
                     [](const ActorRecord *a, const ActorRecord *b) { return a->sort_distance < b->sort_distance; });
    ActorRecord **list = opponents ? p->enemies : p->allies;
    const int32_t count = std::min(n, 5);
    // The slots past the count are nulled, so no pointer from an earlier search stays in the list.
    for (int32_t i = 0; i < 5; i++) {
        list[i] = i < count ? found[i] : nullptr;
    }
    (opponents ? p->enemy_count : p->ally_count) = count;
}

// What the projectile does once its life is spent: everything it showed or lent goes back.
void End(ActorRecord *p)
{
    ActorRecord *shooter = p->leader;
    // The gun that Flame shows for the hero is hidden here.
    if (shooter == ACTOR_Hero()) {
        WPN_HideGun();
    }
    // Drops the trail that MIS_Fire or MIS_CheckHits may have created.
    FLICK_Remove(p);
    const int32_t type = p->physics_mode;
    // Closes the view that Cast opened with SPC_ShowVid.
    if (type == MIS_TYPE_SPIRIT || type == MIS_TYPE_SHOW_VID) {
        SPC_HideVid();
    }
    // Only the cast that made the shooter invisible gives it back, with the face type it kept.
    if (type == MIS_TYPE_INVISIBLE && shooter != nullptr && p->saved_prim_type != No_Prim_Type &&
        (shooter->flags[9] & ACTOR_F9_INVISIBLE) != 0) {
        shooter->flags[9] &= uint8_t(~ACTOR_F9_INVISIBLE);
        Replace_Prim_Type(shooter->node, Transparent_Prim_Type, p->saved_prim_type);
        shooter->flags[5] &= uint8_t(~ACTOR_F5_NOT_TARGET);
    }
    // Clearing the word after hiding the model frees the record for First_Free.
    Hide_Model(p);
    Set_Word(p, 0);
}

// The spell cast from the shooter's slots; the projectile starts at life 128.
void Cast(ActorRecord *p, ActorRecord *shooter)
{
    p->life = 128.0f;
    // With a negative slot, the level and type stay as MIS_Fire set them: level 0 and a flame.
    const int32_t slot = ELT_SelectedSlot(shooter);
    if (slot >= 0) {
        // Entry 0 of a slot holds the level, entry 1 the projectile type.
        p->spell_level = float(shooter->spell_slots[slot][0]);
        p->physics_mode = shooter->spell_slots[slot][1];
    }
    const int32_t type = p->physics_mode;
    // These return before Show_Model, so they fly without a model. MIS_Move pins them to whatever
    // SPC_ShowVid returned and ends them on a fresh press of K2.
    if (type == MIS_TYPE_SPIRIT || type == MIS_TYPE_SHOW_VID) {
        p->life = 512.0f;
        p->coupled = SPC_ShowVid(shooter, shooter);
        return;
    }
    if (type == MIS_TYPE_INVISIBLE) {
        // A shooter that is already invisible is left unchanged. This projectile keeps
        // No_Prim_Type and life 128, and its End restores nothing.
        if ((shooter->flags[9] & ACTOR_F9_INVISIBLE) == 0) {
            p->life = 512.0f;
            shooter->flags[9] |= ACTOR_F9_INVISIBLE;
            int32_t kept = 0;
            // The kept type is saved and replaced only when the first face type is found.
            // Otherwise saved_prim_type stays No_Prim_Type and End leaves the shooter's faces and
            // flag as they are.
            if (Get_First_Prim_Type(shooter->node, &kept) == 0) {
                p->saved_prim_type = kept;
                Replace_Prim_Type(shooter->node, kept, Transparent_Prim_Type);
            }
            shooter->flags[5] |= ACTOR_F5_NOT_TARGET;
        }
        return;
    }
    Show_Model(p);
    // A sword or bow cast lives one pass: MIS_CheckHits takes life 1 to 0 and ends it on the next
    // call. The level it stores in the global outlives it.
    if (type == MIS_TYPE_SWORD) {
        p->life = 1.0f;
        if (shooter == ACTOR_Hero()) {
            WPN_DrawSword();
        }
        MIS_SwordLevel = trunc_i32(p->spell_level);
    } else if (type == MIS_TYPE_BOW) {
        p->life = 1.0f;
        if (shooter == ACTOR_Hero()) {
            WPN_DrawBow();
        }
        MIS_BowLevel = trunc_i32(p->spell_level);
    }
}

void Arrow(ActorRecord *p)
{
    // The launch vector's length is the shooter's radius, so an arrow from a shooter of radius 100
    // starts at 400 units a move.
    for (float &v : p->velocity) {
        v *= 4.0f;
    }
    p->physics_mode = MIS_TYPE_ARROW;
    // MIS_CheckHits takes one life per call, so an arrow that hits nothing is ended on the 33rd
    // call.
    p->life = 32.0f;
    Show_Model(p);
}

void Blow(ActorRecord *p, ActorRecord *victim)
{
    ActorRecord *shooter = p->leader;
    // Each sword level adds one knockback, plus 10 damage if the shooter is in animations 54 to
    // 56. At level 3 in animation 55, that is three extra hits of 10 and three extra knockbacks
    // before the usual one below.
    if (Sword_Drawn(shooter)) {
        for (int32_t i = 0; i < MIS_SwordLevel; i++) {
            if (shooter->current_anim >= 54 && shooter->current_anim <= 56) {
                FGT_MeleeHit(victim, shooter, 10);
            }
            FGT_Knockback(p, victim);
        }
    }
    FGT_Knockback(p, victim);
    int32_t damage = 0;
    // The hero's damage follows its current animation; animation 19 also lands a separate hit of
    // 50 before its 20. Other shooters deal their strength truncated, and a null shooter deals 0.
    if (shooter == ACTOR_Hero()) {
        switch (shooter->current_anim) {
        case 16: case 17: case 20: case 56: damage = 30; break;
        case 18: case 21: damage = 25; break;
        case 54: damage = 40; break;
        case 19: FGT_MeleeHit(victim, shooter, 50); damage = 20; break;
        default: damage = 20; break;
        }
    } else if (shooter != nullptr) {
        damage = trunc_i32(shooter->strength);
    }
    FGT_MeleeHit(victim, shooter, damage);
    // Life 0 ends the projectile at the next MIS_CheckHits.
    p->life = 0.0f;
    Hit_Tint(victim);
}

void Raise(ActorRecord *p, ActorRecord *victim)
{
    // A victim that is not dying is left untouched, and the projectile is not spent and flies on.
    if (victim->current_anim != ANIM_DEATH) {
        return;
    }
    victim->life = 100.0f;
    // Marking the animation as ended and releasing any held action lets ANIM_ChangeAnim take the
    // idle request at once.
    victim->flags[0] |= ACTOR_F0_ANIM_ENDED;
    victim->flags[2] &= uint8_t(~ACTOR_F2_ACTION_HELD);
    victim->requested_anim = ANIM_IDLE;
    ANIM_ChangeAnim(victim);
    Life_Tint(victim);
    p->life = 0.0f;
}

void Couple(ActorRecord *p, ActorRecord *victim)
{
    // The ball is attached on every touch, whether or not the coupling takes.
    FX_AttachBall(2, victim, nullptr, 50);
    ActorRecord *shooter = p->leader;
    if (shooter == nullptr) {
        return;
    }
    // Touching the character already coupled to the shooter breaks the coupling and spends the
    // projectile.
    if (shooter->coupled == victim) {
        shooter->coupled = nullptr;
        p->life = 0.0f;
        CAM_PostEvent('+', 0, 0);
        AI_BuildGroups();
        return;
    }
    // A new coupling needs a victim whose second gauge is no higher than the shooter's and that
    // has neither the symbols nor the unstruck bit, and a shooter that is not coupled. Otherwise
    // the projectile flies on unspent.
    if (victim->second_gauge <= shooter->second_gauge && (victim->flags[1] & ACTOR_F1_SYMBOLS) == 0 &&
        (victim->flags[7] & ACTOR_F7_UNSTRUCK) == 0 && shooter->coupled == nullptr) {
        shooter->coupled = victim;
        shooter->coupling_time = 2000;
        CAM_PostEvent('+', 0, 0);
        AI_RemoveObject(victim);
        p->life = 0.0f;
    }
}

// The blow's reach test against the nearest opponent, then against the nearest ally: what it hits.
ActorRecord *Blow_Target(ActorRecord *p, const ActorRecord *shooter, bool *ally)
{
    *ally = false;
    const int32_t type = p->physics_mode;
    const bool sword = Sword_Drawn(shooter);
    // Base reach is 300 with a drawn sword and 30 without; the steps below add to it.
    double reach = sword ? 300.0 : 30.0;
    // The search runs from the projectile's position, but the bearing is taken from the shooter.
    MIS_FindOpponents(p);
    if (p->enemy_count > 0) {
        ActorRecord *e = p->enemies[0];
        double bearing = Bearing(shooter, e);
        // Each body with a radius over 120 scales the bearing by 0.7, widening the angle that
        // counts as in front.
        if (e->radius > 120) {
            bearing *= 0.7;
        }
        if (shooter->radius > 120) {
            bearing *= 0.7;
        }
        // Worked case with no sword, shooter radius 100, opponent radius 80 and 20 units of height
        // between them: reach is 30 + 20 + 40 + 20 = 110. The opponent is hit when nearer than 80
        // + 110 = 190 and within 30 degrees either side.
        reach += std::min(std::fabs(e->position[1] - shooter->position[1]), 80.0);
        if (e->radius < 120) {
            reach += double(120 - e->radius);
        }
        if (shooter->radius < 120) {
            reach += double(120 - shooter->radius);
        }
        // Other types, such as arrows, ignore the bearing altogether.
        if (type != MIS_TYPE_BOLT && type != MIS_TYPE_BLOW) {
            bearing = 0.0;
        }
        // A close opponent fills more of the view: its bearing shrinks, so that it is never harder to hit
        // than one farther off.
        if (e->sort_distance < 140.0f) {
            bearing *= 0.8;
        }
        if (e->sort_distance < 100.0f) {
            bearing *= 0.8;
        }
        if (double(e->sort_distance) < double(e->radius) + reach && bearing > -WORLD_PI / 6.0 && bearing < WORLD_PI / 6.0) {
            return e;
        }
    } else {
        // When an opponent was found but missed, the reach already grown above carries on into the
        // ally test.
        reach = sword ? 300.0 : 100.0;
    }
    // The nearest ally still in play: a disabled one is out of the world (the hero hidden inside its
    // winged form stands where the form strikes, and would take the form's every blow).
    MIS_FindAllies(p);
    ActorRecord *a = nullptr;
    // Takes the nearest ally that is not disabled.
    for (int32_t i = 0; i < p->ally_count && a == nullptr; i++) {
        if ((p->allies[i]->flags[3] & ACTOR_F3_DISABLED) == 0) {
            a = p->allies[i];
        }
    }
    if (a == nullptr) {
        return nullptr;
    }
    if (a->radius < 140) {
        reach += double(140 - a->radius);
    }
    if (shooter->radius < 140) {
        reach += double(140 - shooter->radius);
    }
    // The threshold is the integer mean of the two radii plus the reach. With no opponent, no
    // sword, shooter radius 100 and ally radius 80, reach is 100 + 60 + 40 = 200 and the threshold
    // is 90 + 200 = 290.
    if (double(a->sort_distance) < double((shooter->radius + a->radius) / 2) + reach) {
        *ally = true;
        return a;
    }
    return nullptr;
}

// The gun's flame sweeps the shooter's listed enemies ahead of it until one survives.
void Flame(ActorRecord *p, ActorRecord *shooter)
{
    // The hero's gun stays shown until End hides it.
    if (shooter == ACTOR_Hero()) {
        WPN_ShowGun();
    }
    // The shooter's own list is read, not the projectile's; the clamp keeps the index inside its
    // five slots.
    const int32_t count = std::clamp(shooter->enemy_count, 0, 5);
    for (int32_t i = 0; i < count; i++) {
        ActorRecord *e = shooter->enemies[i];
        if (e == nullptr) {
            continue;
        }
        const double b = Bearing(shooter, e);
        // Only opponents within 22.5 degrees either side of the shooter's facing are swept.
        if (b <= -WORLD_PI / 8.0 || b >= WORLD_PI / 8.0) {
            continue;
        }
        // The hero also needs a line of sight to the opponent; other shooters do not.
        if (shooter == ACTOR_Hero() && FGT_LineOfSight(shooter, e) == 0) {
            continue;
        }
        // A flame hit sets the projectile's life to 0, but the sweep carries on past opponents
        // that the hit leaves at life 0 or below.
        MIS_ApplyHit(p, e);
        if (e->life > 0.0f) {
            break;
        }
    }
}

} // namespace

void MIS_CompLaunchPos(const ActorRecord *shooter, ActorRecord *projectile)
{
    // Heading and pitch use 4096 units a turn, with heading counted the other way round. Heading 0
    // and pitch 0 give the vector (r, 0, 0); heading 1024 gives (0, 0, -r).
    const double a = double(4096 - shooter->heading) * WORLD_TWO_PI / 4096.0;
    const double b = double(shooter->pitch) * WORLD_TWO_PI / 4096.0;
    const double r = double(shooter->radius);
    const double v[3] = {r * std::cos(b) * std::cos(a), r * std::sin(b), r * std::cos(b) * std::sin(a)};
    for (int i = 0; i < 3; i++) {
        // The same vector is both the starting velocity and the offset from the shooter; the start
        // is then dropped 60 units.
        projectile->velocity[i] = float(v[i]);
        projectile->position[i] = shooter->position[i] + v[i];
    }
    projectile->position[1] -= 60.0;
}

int32_t MIS_Fire(ActorRecord *shooter)
{
    // Returns the record's index in the pool, or -1 when no record is free or there is no shooter.
    ActorRecord *p = First_Free();
    if (p == nullptr || shooter == nullptr) {
        return -1;
    }
    // A reused record starts with no targets and no spell of its previous flight.
    p->enemy_count = p->ally_count = 0;
    for (int i = 0; i < 5; i++) {
        p->enemies[i] = p->allies[i] = nullptr;
    }
    p->spell_level = 0.0f;
    p->saved_prim_type = No_Prim_Type;

    // Keeps the record's own word bits and adds in-use, flying and the shooter's team bit, which
    // Find uses to tell the camps apart.
    Set_Word(p, ACTOR_FlagWord(p) | MIS_WORD_IN_USE | MIS_WORD_FLYING | (ACTOR_FlagWord(shooter) & ACTOR_WORD_TEAM));
    p->life = 1.0f;
    p->coupled = nullptr;
    // A shooter in none of the animations below fires a flame.
    p->physics_mode = MIS_TYPE_FLAME;
    MIS_CompLaunchPos(shooter, p);

    const int32_t anim = shooter->current_anim;
    if ((anim >= 16 && anim <= 23) || anim == 35) {
        p->physics_mode = MIS_TYPE_BLOW;
        p->life = 1.0f;
        // Animation 23 starts the blow one more launch vector ahead, twice the shooter's radius
        // out.
        if (anim == 23) {
            for (int i = 0; i < 3; i++) {
                p->position[i] += double(p->velocity[i]);
            }
        }
        // The same bit of a creature that turns strongly makes its blows fly as arrows.
        if ((shooter->flags[5] & ACTOR_F5_STRONG_TURN) != 0) {
            Arrow(p);
        }
    } else if (anim >= 54 && anim <= 56) {
        p->physics_mode = MIS_TYPE_BLOW;
        p->life = 1.0f;
    } else if (anim == 58 && Bow_Drawn(shooter)) {
        Arrow(p);
    } else if (anim >= 28 && anim <= 33) {
        Cast(p, shooter);
    }
    // The shooter keeps no word of its cast: nothing reads one.
    p->leader = shooter;
    // Arrows and flames get their trail at launch; blows get one only when MIS_CheckHits finds a
    // victim.
    if (p->physics_mode == MIS_TYPE_ARROW || p->physics_mode == MIS_TYPE_FLAME) {
        FLICK_Create(p, 1, 1000);
    }
    // When the power is not paid, life drops to 1. Any type above 0xFFFFFF becomes the failed
    // type, which MIS_ApplyHit spends with no effect.
    if (ELT_PayPower(p) == 0) {
        p->life = 1.0f;
        if (p->physics_mode > 0xFFFFFF) {
            p->physics_mode = MIS_TYPE_FAILED;
        }
    }
    // One move at once places the model at the launch point before the first frame.
    MIS_Move(p);
    return int32_t(p - ACTOR_Projectiles);
}

int32_t MIS_SpendGauge(ActorRecord *projectile, float cost)
{
    ActorRecord *shooter = projectile->leader;
    if (shooter == nullptr) {
        return 1;
    }
    // The cost is taken even when the gauge cannot cover it: a gauge of 15 less 20 is held at 0,
    // and 0 is returned. A projectile without a shooter pays nothing and reports 1.
    shooter->second_gauge -= cost;
    if (shooter->second_gauge < 0.0f) {
        shooter->second_gauge = 0.0f;
        return 0;
    }
    return 1;
}

void MIS_Move(ActorRecord *p)
{
    const int32_t type = p->physics_mode;
    const ActorRecord *target = nullptr;
    // Types below 0x10000 home on the nearest opponent, and types up to 0xFFFFFF on the nearest
    // ally, using the lists the latest Find left.
    if (type < 0x10000 && p->enemy_count > 0) {
        target = p->enemies[0];
    } else if (type >= 0x10000 && type <= 0xFFFFFF && p->ally_count > 0) {
        target = p->allies[0];
    }
    if (target != nullptr) {
        double limit = 20.0 * GAME_TimeFactor;
        if (Bow_Drawn(p->leader)) {
            // A leader with a drawn bow sets the limit to 10 per bow level. fabs keeps the clamp
            // range ordered even when the factor is negative.
            limit = double(10 * MIS_BowLevel) * GAME_TimeFactor;
        }
        limit = std::fabs(limit);
        for (int i = 0; i < 3; i++) {
            const double desired = std::clamp(target->position[i] - p->position[i], -limit, limit);
            // Each move closes a sixteenth of the gap between the velocity and the clamped offset:
            // from 0, toward an offset of 100 with limit 20, the velocity becomes 1.25.
            p->velocity[i] = float(double(p->velocity[i]) + (desired - double(p->velocity[i])) * 0.0625);
        }
    }
    // A push stays where it was launched.
    if (type == MIS_TYPE_PUSH) {
        p->velocity[0] = p->velocity[1] = p->velocity[2] = 0.0f;
    }
    // A blow is not moved by its velocity and keeps its launch point.
    if (type != MIS_TYPE_BLOW) {
        for (int i = 0; i < 3; i++) {
            p->position[i] += double(p->velocity[i]);
        }
    }
    // A coupled projectile sits on the coupled character wherever that character has moved.
    if (p->coupled != nullptr) {
        for (int i = 0; i < 3; i++) {
            p->position[i] = p->coupled->position[i];
        }
        if ((type == MIS_TYPE_SPIRIT || type == MIS_TYPE_SHOW_VID) && CTRL_FreshlyPressed(CTRL_K2)) {
            p->life = 0.0f;
        }
    }
    FLICK_Move(p);
    if (Has_Model(p)) {
        const int32_t at[3] = {trunc_i32(p->position[0]), trunc_i32(p->position[1]), trunc_i32(p->position[2])};
        Set_Obj_Pos(p->node, at);
        int32_t m[9];
        Mat_Rotate(0, p->heading, p->pitch, m);
        Set_Obj_Matrix(p->node, m);
    }
}

void MIS_FindOpponents(ActorRecord *projectile) { Find(projectile, true); }

void MIS_FindAllies(ActorRecord *projectile) { Find(projectile, false); }

void MIS_CheckHits(ActorRecord *p)
{
    // A spent projectile is ended here, one pass after its life ran out, and the decrement below
    // is skipped.
    if (p->life <= 0.0f) {
        End(p);
        return;
    }
    ActorRecord *shooter = p->leader;
    const int32_t type = p->physics_mode;
    // The type's range picks the behaviour: up to 0xFFFF strikes opponents, 0x10000 to 0xFFFFF
    // touches allies, 0x100000 to 0xFFFFFF reaches both, and above 0x1000000 acts on the caster.
    if (type >= 0 && type <= 0xFFFF) {
        if (shooter != nullptr && type == MIS_TYPE_FLAME) {
            Flame(p, shooter);
        } else if (shooter != nullptr) {
            bool ally = false;
            ActorRecord *victim = Blow_Target(p, shooter, &ally);
            if (victim != nullptr) {
                MIS_ApplyHit(p, victim);
                // The bit that keeps a creature from speeding up also keeps it from holding a
                // teammate's blow against it.
                if (ally && (victim->flags[6] & ACTOR_F6_NO_SPEED_UP) != 0) {
                    victim->last_attacker = nullptr;
                }
                // Arrows already carry the trail made at launch.
                if (type != MIS_TYPE_ARROW) {
                    FLICK_Create(p, 1, 1000);
                }
            }
        }
    } else if (type >= 0x10000 && type <= 0xFFFFF) {
        MIS_FindAllies(p);
        // An ally is touched within half its radius, halved as an integer, plus 100: radius 81
        // gives 140.
        if (p->ally_count > 0 && double(p->allies[0]->sort_distance) < double(p->allies[0]->radius / 2 + 100)) {
            MIS_ApplyHit(p, p->allies[0]);
        }
    } else if (type >= 0x100000 && type <= 0xFFFFFF) {
        MIS_FindAllies(p);
        if (p->ally_count > 0 && double(p->allies[0]->sort_distance) < double(p->allies[0]->radius / 2 + 300)) {
            MIS_ApplyHit(p, p->allies[0]);
        }
        // An ally and an opponent can both be struck in the same pass.
        MIS_FindOpponents(p);
        if (shooter != nullptr && p->enemy_count > 0) {
            ActorRecord *e = p->enemies[0];
            if (double(e->sort_distance) < double((shooter->radius + e->radius) / 2 + 300)) {
                MIS_ApplyHit(p, e);
            }
        }
    } else if (type > 0x1000000) {
        // These powers act on their caster.
        if (shooter != nullptr) {
            MIS_ApplyHit(p, shooter);
        }
        p->life = 0.0f;
    }
    // Every pass costs one life. A hit that set life to 0 leaves -1, and the next call ends the
    // projectile.
    p->life -= 1.0f;
}

void MIS_ApplyHit(ActorRecord *p, ActorRecord *victim)
{
    ActorRecord *shooter = p->leader;
    // Powers that land set life to 0 after the switch. Blow, Raise and Couple settle the life
    // themselves, and unlisted types return untouched.
    switch (p->physics_mode) {
    case MIS_TYPE_BOLT:
    case MIS_TYPE_BLOW:
        Blow(p, victim);
        return;
    case MIS_TYPE_FREEZE:
        victim->slow_time = 2000.0f;
        victim->slow_factor = 0.01f;
        Hit_Tint(victim);
        break;
    case MIS_TYPE_GAUGE:
    case MIS_TYPE_GAUGE_ALLY:
        victim->second_gauge += 20.0f;
        break;
    case MIS_TYPE_CAMP:
        // Puts the projectile's team bit, taken from the shooter at launch, on the victim, then
        // rebuilds the AI groups.
        victim->flags[1] = uint8_t((victim->flags[1] & ~ACTOR_F1_TEAM) | (p->flags[1] & ACTOR_F1_TEAM));
        AI_BuildGroups();
        Life_Tint(victim);
        break;
    case MIS_TYPE_RAISE:
    case MIS_TYPE_RAISE_ALLY:
        Raise(p, victim);
        return;
    case MIS_TYPE_PUSH:
        FGT_Knockback(p, victim);
        FGT_MeleeHit(victim, shooter, 100);
        Hit_Tint(victim);
        break;
    case MIS_TYPE_ARROW:
        if (Bow_Drawn(shooter)) {
            // Each bow level adds a hit worth the level and a light push: at level 3, three hits
            // of 3 come before the usual hit of 10.
            for (int32_t i = 0; i < MIS_BowLevel; i++) {
                FGT_MeleeHit(victim, shooter, MIS_BowLevel);
                FGT_KnockbackLight(p, victim);
            }
        }
        FGT_KnockbackLight(p, victim);
        FGT_MeleeHit(victim, shooter, 10);
        Hit_Tint(victim);
        break;
    case MIS_TYPE_FLAME: {
        static constexpr int32_t camp0[3] = {-64, -64, -8}, camp1[3] = {-8, -64, -64};
        FGT_Knockback(p, victim);
        // Damage is the shooter's strength, truncated, or 0 with no shooter.
        FGT_MeleeHit(victim, shooter, shooter != nullptr ? trunc_i32(shooter->strength) : 0);
        FX_Sparks(victim);
        Camp_Tint(victim, camp0, camp1);
        break;
    }
    case MIS_TYPE_HEAL:
        victim->life += 20.0f;
        Hit_Tint(victim);
        break;
    case MIS_TYPE_SPIRIT:
        Couple(p, victim);
        return;
    case MIS_TYPE_FLIGHT:
        victim->flags[3] |= ACTOR_F3_TAKE_OFF;
        Screen_Tint(21, 127, 127);
        break;
    case MIS_TYPE_HEAL_SELF:
        // Heals 50 less 6 for each level under 3: level 1 gives 38, level 3 gives 50 and level 4
        // gives 56.
        victim->life = float(double(victim->life) + 50.0 - (3.0 - double(p->spell_level)) * 6.0);
        break;
    case MIS_TYPE_SLOW:
        FGT_SetOthers(victim, 2000.0f, 0.3f);
        Screen_Tint(8, 8, 8);
        break;
    case MIS_TYPE_FREEZE_ALL:
        FGT_SetOthers(victim, 2000.0f, 0.01f);
        Screen_Tint(16, 16, 16);
        break;
    case MIS_TYPE_SACRIFICE:
        FGT_Damage(victim, 20.0f);
        victim->second_gauge += 30.0f;
        break;
    case MIS_TYPE_KNOWLEDGE: {
        char name[32] = "Project10";
        GAME_TravelTo(name, sizeof name);
        break;
    }
    case MIS_TYPE_SPEED:
        victim->slow_time = 1000.0f;
        victim->slow_factor = 2.0f;
        break;
    // A failed power does nothing but is still spent.
    case MIS_TYPE_FAILED:
        break;
    default:
        // The sword, the bow, the special object, invisibility: they fly on.
        return;
    }
    p->life = 0.0f;
}

int32_t MIS_Throw(const double position[3])
{
    ActorRecord *p = First_Free();
    if (p == nullptr) {
        return -1;
    }
    Show_Model(p);
    for (int i = 0; i < 3; i++) {
        p->position[i] = position[i];
        p->velocity[i] = 0.0f;
    }
    // The thrown model starts at rest, 100 units below the given point.
    p->position[1] -= 100.0;
    // Set before PHY_ResetBody, which skips records without the in-use bit.
    Set_Word(p, MIS_WORD_THROWN | MIS_WORD_IN_USE);
    // MIS_AgeThrown takes one life per call, so the record is freed on the 101st call.
    p->life = 100.0f;
    PHY_ResetBody(p);
    return int32_t(p - ACTOR_Projectiles);
}

void MIS_MoveThrown(ActorRecord *projectile) { PHY_MoveObject(projectile); }

void MIS_AgeThrown(ActorRecord *p)
{
    p->life -= 1.0f;
    if (p->life < 0.0f) {
        Set_Word(p, 0);
        Hide_Model(p);
    }
}
