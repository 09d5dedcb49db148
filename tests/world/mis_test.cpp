// Projectiles: launching from animations and spell slots, paying, homing, the hit test's reach, the
// blows' damage, every power's effect, coupling, the end of a projectile and the thrown models.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/image.h"
#include "engine3d/lights.h"
#include "engine3d/object.h"
#include "tests/support/scene_builder.h"
#include "tests/support/mem_file_source.h"
#include "tests/support/weapon_models.h"
#include "tests/world/fight_fixture.h"
#include "world/ai.h"
#include "world/anim.h"
#include "world/elt.h"
#include "world/fgt_hit.h"
#include "world/flick.h"
#include "world/wpn.h"

namespace {

using fight_test::Bench;
using kalder_test::Fighter;

// Headings and pitches count 4096 units to the full turn, so an angle in radians is units x Two_Pi
// / 4096. The tests turn a heading h into the angle (4096 - h) x Two_Pi / 4096, which makes
// heading 0 point along +x and heading 1024 point along -z.
constexpr double Two_Pi = 6.2831853071794;
// Both the carried and the drawn bit of flags[6] are set, so a single assignment to
// Fighter.weapons gives the shooter a sword in hand. Bow, below, does the same for the bow.
constexpr uint8_t Sword = ACTOR_F6_SWORD_CARRIED | ACTOR_F6_SWORD_DRAWN;
constexpr uint8_t Bow = ACTOR_F6_BOW_CARRIED | ACTOR_F6_BOW_DRAWN;

using Projectiles = Bench;

// Reads the model-hidden bit of flags[4]. The launch test uses it to check which types are shown,
// and the end tests use it to check that a spent record is hidden again.
bool Hidden(const ActorRecord *p) { return (p->flags[4] & ACTOR_F4_MODEL_HIDDEN) != 0; }

// Each case builds one shooter at (100, -50), heading 512, with an animation, weapons, flags[5],
// three spell slots and a gauge. It fires once into projectile slot 0 and checks the type chosen,
// its life, its speed, whether it is shown, the gauge paid, the level read and the side calls
// made.
TEST_F(Projectiles, TheLaunchReadsTheAnimationWeaponsAndSpellSlots)
{
    // Each entry of spells is one hand slot, {level, type}. speed is the velocity as a multiple of
    // the launch offset, for example 4 for arrows. gauge_after is the shooter's second_gauge after
    // paying, and level is the spell_level the projectile takes from the chosen slot.
    struct Case {
        const char *what;
        int32_t anim;
        uint8_t weapons, f5;
        std::array<std::array<int32_t, 2>, 3> spells;
        float gauge;
        int32_t type;
        float life, speed; // speed: the velocity over the launch offset
        bool shown;
        float gauge_after, level;
        const char *calls; // the lights asked for and the special objects shown
    };
    // Blow animations (16, 21, 35, 54, 56) give a free, hidden blow that lives one frame.
    // Animation 17 with the strong-turn bit, and 58 with the bow drawn, give a shown arrow: life
    // 32, four times the offset, costing 2. Other animations with no slot set give a flame costing
    // 1. Slot spells take their level and type from the slot: the third slot is taken over the
    // first when both are set. A power above 0xFFFFFF that cannot be paid becomes MIS_TYPE_FAILED
    // and empties the gauge.
    const Case cases[] = {
        {"stance blow", 16, 0, 0, {}, 50, MIS_TYPE_BLOW, 1, 1, false, 50, 0, ""},
        {"blow 21", 21, 0, 0, {}, 50, MIS_TYPE_BLOW, 1, 1, false, 50, 0, ""},
        {"blow 35", 35, 0, 0, {}, 50, MIS_TYPE_BLOW, 1, 1, false, 50, 0, ""},
        {"blows flying as arrows", 17, 0, ACTOR_F5_STRONG_TURN, {}, 50, MIS_TYPE_ARROW, 32, 4, true, 48, 0, "light "},
        {"fight blow 54", 54, 0, 0, {}, 50, MIS_TYPE_BLOW, 1, 1, false, 50, 0, ""},
        {"fight blow 56", 56, 0, 0, {}, 50, MIS_TYPE_BLOW, 1, 1, false, 50, 0, ""},
        {"58 with the bow", 58, Bow, 0, {}, 50, MIS_TYPE_ARROW, 32, 4, true, 48, 0, "light "},
        {"58 without the bow", 58, 0, 0, {}, 50, MIS_TYPE_FLAME, 1, 1, false, 49, 0, "light "},
        {"any other animation", 12, 0, 0, {}, 50, MIS_TYPE_FLAME, 1, 1, false, 49, 0, "light "},
        {"the second slot", 28, 0, 0, {{{0, 0}, {2, 0x1}, {0, 0}}}, 50, 0x1, 128, 1, true, 30, 2, ""},
        {"the third slot wins", 33, 0, 0, {{{1, 0x2}, {0, 0}, {3, MIS_TYPE_SLOW}}}, 50, MIS_TYPE_SLOW, 128, 1,
         true, 20, 3, ""},
        {"no slot set", 30, 0, 0, {}, 50, MIS_TYPE_FLAME, 128, 1, true, 49, 0, "light "},
        {"spirit", 29, 0, 0, {{{0, 0}, {1, MIS_TYPE_SPIRIT}, {0, 0}}}, 60, MIS_TYPE_SPIRIT, 512, 1, false, 10,
         1, "special object "},
        {"the special object", 29, 0, 0, {{{0, 0}, {1, MIS_TYPE_SHOW_VID}, {0, 0}}}, 60, MIS_TYPE_SHOW_VID,
         512, 1, false, 20, 1, "special object "},
        {"unpaid power above 0xFFFFFF fails", 28, 0, 0, {{{0, 0}, {1, MIS_TYPE_KNOWLEDGE}, {0, 0}}}, 10,
         MIS_TYPE_FAILED, 1, 1, true, 0, 1, ""},
        {"unpaid lower power lives a frame", 28, 0, 0, {{{0, 0}, {1, MIS_TYPE_FREEZE}, {0, 0}}}, 5,
         MIS_TYPE_FREEZE, 1, 1, true, 0, 1, ""},
    };
    ActorRecord *vid = MakeVid();
    ASSERT_NE(vid, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Ends every projectile left by the previous case, so that this case's MIS_Fire takes slot
        // 0 again and ACTOR_Projectiles[0] is the record just launched.
        kalder_test::FightScene::EndAll();
        Fighter f;
        f.x = 100.0;
        f.z = -50.0;
        f.heading = 512;
        f.anim = c.anim;
        f.weapons = c.weapons;
        f.spells = c.spells;
        f.gauge = c.gauge;
        ActorRecord *shooter = A(f);
        // Set after the shooter is built. With ACTOR_F5_STRONG_TURN set, blow animation 17 is
        // launched as an arrow instead of a blow.
        shooter->flags[5] = c.f5;
        Forget();
        // MIS_Fire returns the index of the projectile slot it used. 0 here means the first free
        // slot; the seventeenth-launch test shows -1 when every slot is taken.
        ASSERT_EQ(MIS_Fire(shooter), 0);
        const ActorRecord &p = ACTOR_Projectiles[0];
        std::string calls;
        // Builds the side calls as text, one "light " for each light asked for and then "special
        // object " if the record was coupled, so a single comparison against c.calls checks both
        // the count and the order.
        for (int32_t i = 0; i < fx_recorder::Seen().lights; i++) {
            calls += "light ";
        }
        if (p.coupled != nullptr) {
            calls += "special object ";
        }
        EXPECT_EQ(calls, c.calls);
        // Each launch light is asked for the projectile itself, with type 1 and range 1000. The
        // engine side is then checked through flicker slot 0: it is owned by the record, it is in
        // use, and it holds a point light.
        if (fx_recorder::Seen().lights > 0) {
            EXPECT_EQ(fx_recorder::Seen().last_light.actor, &p);
            EXPECT_EQ(fx_recorder::Seen().last_light.type, 1);
            EXPECT_EQ(fx_recorder::Seen().last_light.range, 1000);
            // A light of the engine, held by the projectile, where it was launched.
            const FLICK_Slot &s = FLICK_Slots[0];
            EXPECT_EQ(s.owner, &p);
            ASSERT_EQ(s.flags, FLICK_IN_USE);
            EXPECT_EQ(Light_Table[s.light].type, LIGHT_POINT);
            // Only x is compared, truncated to int32_t, against the record's launch position.
            EXPECT_EQ(Light_Table[s.light].position[0], int32_t(p.position[0]));
        }
        if (p.coupled != nullptr) {
            // The hero's stand-in, shown beside the shooter and facing its way.
            EXPECT_EQ(p.coupled, vid);
            EXPECT_EQ(vid->flags[3] & ACTOR_F3_DISABLED, 0);
            EXPECT_EQ(vid->position[0], shooter->position[0] + 50.0);
            EXPECT_EQ(vid->position[1], shooter->position[1]);
            EXPECT_EQ(vid->position[2], shooter->position[2] + 50.0);
            EXPECT_EQ(vid->heading, shooter->heading);
            EXPECT_EQ(vid->second_gauge, 100.0f);
            EXPECT_EQ(CameraSubject(), vid);
        }
        EXPECT_EQ(p.physics_mode, c.type);
        EXPECT_EQ(p.life, c.life);
        EXPECT_EQ(p.leader, shooter);
        // Bits 8 to 15 of the flag word are masked out, so the check requires exactly the in-use
        // and flying bits in the rest of the word, whatever the team byte holds.
        EXPECT_EQ(ACTOR_FlagWord(&p) & 0xFFFF00FF, MIS_WORD_IN_USE | MIS_WORD_FLYING);
        EXPECT_EQ(Hidden(&p), !c.shown);
        EXPECT_EQ(shooter->second_gauge, c.gauge_after);
        EXPECT_EQ(p.spell_level, c.level);
        // For heading 512, a = 3584/4096 of a turn = 7pi/4, so cos a is about 0.7071 and sin a
        // about -0.7071. With radius 135 the launch offset is about (95.46, 0, -95.46). An arrow
        // (speed 4) then gets a velocity of about (381.8, 0, -381.8).
        const double a = double(4096 - 512) * Two_Pi / 4096.0;
        EXPECT_NEAR(p.velocity[0], c.speed * 135.0 * std::cos(a), 1e-3);
        EXPECT_NEAR(p.velocity[2], c.speed * 135.0 * std::sin(a), 1e-3);
        // Every type but the blow has moved once by its velocity.
        const double moves = c.type == MIS_TYPE_BLOW ? 0.0 : 1.0;
        if (p.coupled != nullptr) {
            // It rides with the stand-in.
            EXPECT_EQ(p.position[0], vid->position[0]);
            EXPECT_EQ(p.position[1], vid->position[1]);
            EXPECT_EQ(p.position[2], vid->position[2]);
        } else {
            // The launch point lies 60 lower in y than the shooter, which is why the expected y
            // starts at -60 before any move.
            EXPECT_NEAR(p.position[0], 100.0 + 135.0 * std::cos(a) + moves * p.velocity[0], 1e-3);
            EXPECT_NEAR(p.position[1], -60.0 + moves * p.velocity[1], 1e-3);
        }
    }
}

// With the default heading 0 and radius 135, animation 23 starts its blow at x 270, twice the 135
// offset, where other blows start at 135. The team bit of the record's flag word is copied from a
// shooter on the team side.
TEST_F(Projectiles, Blow23StartsOneOffsetFurtherAndTheTeamBitComesFromTheShooter)
{
    Fighter f;
    f.anim = 23;
    f.team = true;
    ActorRecord *shooter = A(f);
    ASSERT_EQ(MIS_Fire(shooter), 0);
    const ActorRecord &p = ACTOR_Projectiles[0];
    EXPECT_NEAR(p.position[0], 270.0, 1e-9);
    EXPECT_EQ(ACTOR_FlagWord(&p) & ACTOR_WORD_TEAM, ACTOR_WORD_TEAM);
}

// Animation 31 casts slot index 1 at level 3. The power lives a single frame, stores 3 in the
// global MIS_SwordLevel or MIS_BowLevel, and adds the drawn bit to the carried weapon in the
// hero's flags[6].
TEST_F(Projectiles, SwordAndBowPowersDrawTheWeaponAndSetTheirLevel)
{
    struct Case {
        int32_t type;
        uint8_t carried, drawn;
        int32_t *level;
    };
    // Each case holds a pointer to the global level it expects to change, so one loop body covers
    // both the sword and the bow.
    for (const Case c : {Case{MIS_TYPE_SWORD, ACTOR_F6_SWORD_CARRIED, ACTOR_F6_SWORD_DRAWN, &MIS_SwordLevel},
                         Case{MIS_TYPE_BOW, ACTOR_F6_BOW_CARRIED, ACTOR_F6_BOW_DRAWN, &MIS_BowLevel}}) {
        SCOPED_TRACE(c.type);
        kalder_test::FightScene::EndAll();
        Fighter f;
        f.anim = 31;
        f.weapons = c.carried;
        f.spells[1] = {3, c.type};
        // Fighter slot 0 is the hero's, so MIS_Fire(hero) below fires the fighter just set.
        scene->Set(0, f);
        ASSERT_EQ(MIS_Fire(hero), 0);
        EXPECT_EQ(ACTOR_Projectiles[0].life, 1.0f);
        EXPECT_EQ(*c.level, 3);
        EXPECT_NE(hero->flags[6] & c.drawn, 0);
    }
}

// The 1000 gauge pays for every freeze. Launches take the slots in order, 0 to
// ACTOR_PROJECTILE_COUNT - 1. The next launch returns -1, charges nothing, and leaves 16 records
// in flight.
TEST_F(Projectiles, ASeventeenthLaunchFindsNoSlotAndChangesNothing)
{
    Fighter f;
    f.anim = 28;
    f.spells[1] = {1, MIS_TYPE_FREEZE};
    f.gauge = 1000.0f;
    ActorRecord *shooter = A(f);
    // Each launch must return its own index, which shows the slot search starts from 0 and takes
    // the lowest free slot.
    for (int32_t i = 0; i < ACTOR_PROJECTILE_COUNT; i++) {
        ASSERT_EQ(MIS_Fire(shooter), i);
    }
    const float gauge = shooter->second_gauge;
    EXPECT_EQ(MIS_Fire(shooter), -1);
    EXPECT_EQ(shooter->second_gauge, gauge);
    EXPECT_EQ(kalder_test::FightScene::InFlight(), 16);
}

TEST_F(Projectiles, AReusedSlotForgetsThePreviousTarget)
{
    Fighter f;
    f.anim = 28;
    f.spells[1] = {1, MIS_TYPE_FREEZE};
    ActorRecord *shooter = A(f);
    Fighter far;
    far.team = true;
    far.z = 3000.0;
    ActorRecord *old = B(far);
    // Slot 0 is given a stale target, 3000 along z, and a stale level before the launch. The
    // launch must clear both, or the freeze would steer toward the old target.
    ActorRecord &p = ACTOR_Projectiles[0];
    p.enemies[0] = old;
    p.enemy_count = 1;
    p.spell_level = 7.0f;
    ASSERT_EQ(MIS_Fire(shooter), 0);
    // Heading 0 shoots along +x; homing on the old target would have given it a z speed.
    EXPECT_NEAR(p.velocity[2], 0.0f, 1e-6);
    // The reused record keeps no enemies, and its level comes from the slot ({1, FREEZE}), not
    // from the stale 7.
    EXPECT_EQ(p.enemy_count, 0);
    EXPECT_EQ(p.spell_level, 1.0f);
}

// The first invisibility cast lives 512 frames. It sets the invisible and not-target bits and
// switches the body's face type from 18 to 2. A second cast while invisible lives only 128 frames,
// and ending it leaves all of this in place. Only the end of the first cast restores type 18,
// clears both bits and empties its flag word.
TEST_F(Projectiles, InvisibilityIsLentOnceAndGivenBackByTheCastThatLentIt)
{
    Fighter f;
    f.anim = 28;
    f.spells[1] = {1, MIS_TYPE_INVISIBLE};
    f.gauge = 100.0f;
    ActorRecord *shooter = A(f);
    // A textured body whose faces hold what the transparent type reads, and back.
    kalder_test::MemFiles_SetAnyMaterial(kalder_test::CheckerMaterialFile());
    kalder_test::MemFiles_Add("body.3dc", kalder_test::HierarchyImage({kalder_test::MeshObject("BODY", -1, {0, 0, 0},
                                                                                  kalder_test::CubeMesh(40), 18, "SKIN")},
                                                         {{"SKIN", "skin", 0}})
                                              .Finish()
                                              .bytes);
    // The body is loaded from the in-memory file, so Get_First_Prim_Type reads the face type 18
    // that the mesh object was given.
    shooter->node = Load_Obj("body.3dc");
    int32_t before = 0;
    ASSERT_EQ(Get_First_Prim_Type(shooter->node, &before), 0);
    ASSERT_EQ(before, 18);
    ASSERT_EQ(MIS_Fire(shooter), 0);
    ActorRecord &first = ACTOR_Projectiles[0];
    EXPECT_EQ(first.life, 512.0f);
    EXPECT_NE(shooter->flags[9] & ACTOR_F9_INVISIBLE, 0);
    EXPECT_NE(shooter->flags[5] & ACTOR_F5_NOT_TARGET, 0);
    int32_t now = 0;
    Get_First_Prim_Type(shooter->node, &now);
    EXPECT_EQ(now, 2);
    EXPECT_TRUE(Hidden(&first));

    // A second cast while invisible: a shorter life, and its end leaves the invisibility alone.
    ASSERT_EQ(MIS_Fire(shooter), 1);
    ActorRecord &second = ACTOR_Projectiles[1];
    EXPECT_EQ(second.life, 128.0f);
    // A life of 0 followed by MIS_CheckHits ends a projectile within that call; the
    // spent-projectile test below relies on the same path.
    second.life = 0.0f;
    MIS_CheckHits(&second);
    EXPECT_NE(shooter->flags[9] & ACTOR_F9_INVISIBLE, 0);
    Get_First_Prim_Type(shooter->node, &now);
    EXPECT_EQ(now, 2);

    first.life = 0.0f;
    MIS_CheckHits(&first);
    EXPECT_EQ(shooter->flags[9] & ACTOR_F9_INVISIBLE, 0);
    EXPECT_EQ(shooter->flags[5] & ACTOR_F5_NOT_TARGET, 0);
    Get_First_Prim_Type(shooter->node, &now);
    EXPECT_EQ(now, before);
    EXPECT_EQ(ACTOR_FlagWord(&first), 0u);
}

// Covers four quarter headings and pitches of 0 and plus or minus 512, which is 45 degrees. The
// velocity must equal the 135 offset exactly as float, and the position is the shooter plus the
// offset, 60 lower in y. For example, heading 1024 with pitch 0 gives a = 3pi/2 and v of about (0,
// 0, -135), so the point is (1000, -260, -85).
TEST_F(Projectiles, TheLaunchPointLiesARadiusAlongHeadingAndPitch)
{
    for (int32_t heading : {0, 1024, 2048, 3072}) {
        for (int32_t pitch : {0, 512, -512}) {
            SCOPED_TRACE(std::to_string(heading) + " " + std::to_string(pitch));
            ActorRecord shooter{};
            shooter.position[0] = 1000.0;
            shooter.position[1] = -200.0;
            shooter.position[2] = 50.0;
            shooter.heading = heading;
            shooter.pitch = pitch;
            shooter.radius = 135;
            ActorRecord p{};
            // Works on bare records without a scene. It writes both the offset, as velocity, and
            // the launch position into p.
            MIS_CompLaunchPos(&shooter, &p);
            const double a = double(4096 - heading) * Two_Pi / 4096.0, b = double(pitch) * Two_Pi / 4096.0;
            const double v[3] = {135.0 * std::cos(b) * std::cos(a), 135.0 * std::sin(b), 135.0 * std::cos(b) * std::sin(a)};
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(p.velocity[i], float(v[i]));
            }
            EXPECT_EQ(p.position[0], 1000.0 + v[0]);
            EXPECT_EQ(p.position[1], -200.0 + v[1] - 60.0);
            EXPECT_EQ(p.position[2], 50.0 + v[2]);
        }
    }
}

// Each case starts with a velocity of (10, 0, 0) and a target at (1000, 0, 5). Each axis of the
// wanted velocity is clamped to 20 times the time factor, and the velocity moves 1/16 of the way
// toward it. So vx = 10 + (20 - 10)/16 = 10.625 and vz = 5/16 = 0.3125. A time factor of 2 raises
// the clamp to 40 (vx 11.875), and the bow drawn at level 3 raises it to 30 (vx 11.25).
TEST_F(Projectiles, HomingClampsEachAxisAndStepsASixteenth)
{
    struct Case {
        const char *what;
        int32_t type;
        bool ally, bow;
        int32_t bow_level;
        double factor;
        float vx, vz; // after one move from (10, 0, 0), target at (+1000, 0, +5)
    };
    const Case cases[] = {
        {"an opponent", MIS_TYPE_FREEZE, false, false, 0, 1.0, float(10 + (20 - 10) * 0.0625), float(5 * 0.0625)},
        {"twice the time factor", MIS_TYPE_FREEZE, false, false, 0, 2.0, float(10 + (40 - 10) * 0.0625), float(5 * 0.0625)},
        {"the bow drawn at level 3", MIS_TYPE_ARROW, false, true, 3, 1.0, float(10 + (30 - 10) * 0.0625), float(5 * 0.0625)},
        {"an ally for a helping power", MIS_TYPE_HEAL, true, false, 0, 1.0, float(10 + (20 - 10) * 0.0625), float(5 * 0.0625)},
        {"no ally homing below 0x10000", MIS_TYPE_FREEZE, true, false, 0, 1.0, 10.0f, 0.0f},
        {"no homing above 0xFFFFFF", MIS_TYPE_SLOW, false, false, 0, 1.0, 10.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // GAME_TimeFactor and MIS_BowLevel are globals read by MIS_Move, so each case sets both.
        // The time factor is put back to 1 after the loop so later tests are not affected.
        GAME_TimeFactor = c.factor;
        MIS_BowLevel = c.bow_level;
        Fighter f;
        f.weapons = c.bow ? Bow : 0;
        ActorRecord *shooter = A(f);
        Fighter t;
        t.x = 1000.0;
        t.z = 5.0;
        ActorRecord *target = B(t);
        ActorRecord *p = Projectile(c.type, shooter, 0, 0, 0);
        (c.ally ? p->allies : p->enemies)[0] = target;
        (c.ally ? p->ally_count : p->enemy_count) = 1;
        MIS_Move(p);
        EXPECT_FLOAT_EQ(p->velocity[0], c.vx);
        EXPECT_FLOAT_EQ(p->velocity[2], c.vz);
        // The record starts at the origin, so after one move its x equals the new velocity: the
        // move applies the homed velocity, not the old one.
        EXPECT_DOUBLE_EQ(p->position[0], double(p->velocity[0]));
    }
    GAME_TimeFactor = 1.0;
}

// A push's velocity is zeroed and it stays at x 5. A blow keeps its velocity of 10 but does not
// move. A spirit coupled to an actor jumps onto that actor at x 400 and keeps its life of 10,
// until a fresh press of k2 ends it.
TEST_F(Projectiles, ThePushStandsStillTheBlowDoesNotMoveAndACoupledObjectCarries)
{
    Fighter f;
    ActorRecord *shooter = A(f);
    ActorRecord *p = Projectile(MIS_TYPE_PUSH, shooter, 5, 0, 0);
    MIS_Move(p);
    EXPECT_EQ(p->velocity[0], 0.0f);
    EXPECT_EQ(p->position[0], 5.0);
    p = Projectile(MIS_TYPE_BLOW, shooter, 5, 0, 0);
    MIS_Move(p);
    EXPECT_EQ(p->velocity[0], 10.0f);
    EXPECT_EQ(p->position[0], 5.0);

    Fighter o;
    o.x = 400.0;
    ActorRecord *object = B(o);
    p = Projectile(MIS_TYPE_SPIRIT, shooter, 5, 0, 0);
    p->coupled = object;
    MIS_Move(p);
    EXPECT_EQ(p->position[0], 400.0);
    EXPECT_EQ(p->life, 10.0f);
    CTRL_Controls[CTRL_K2] = CTRL_HELD | CTRL_CHANGED;
    MIS_Move(p);
    EXPECT_EQ(p->life, 0.0f) << "a fresh k2 ends it";
}

// ---- The hit test ----

struct HitCase {
    const char *what;
    int32_t type;
    int32_t shooter_radius, victim_radius;
    double x, y, z; // the victim, from the shooter and the projectile at the origin
    bool same_team, sword;
    bool hit;
};

// A blow's reach is 30 plus the radius, 165 for these 135 radii. Height adds at most 80, measured
// against the 3D distance: at y 100, x 220 gives 241.6 < 245 and hits, while x 225 gives 246.2 and
// misses. A drawn sword raises the reach to 300 plus the radius, 435. A shooter radius of 100
// against a victim radius of 150 reaches 200. A bearing of 0.6 rad at 150 misses with radii of 100
// but hits with radii of 135.
TEST_F(Projectiles, TheHitTestsReachHeightRadiiFactorsAndWindow)
{
    const double s = std::sin(0.6), co = std::cos(0.6), s7 = std::sin(0.7), c7 = std::cos(0.7);
    const HitCase cases[] = {
        {"reach 30 plus the radius: inside", MIS_TYPE_BLOW, 135, 135, 164, 0, 0, false, false, true},
        {"reach 30 plus the radius: outside", MIS_TYPE_BLOW, 135, 135, 166, 0, 0, false, false, false},
        {"the sword's reach 300", MIS_TYPE_BLOW, 135, 135, 434, 0, 0, false, true, true},
        {"beyond the sword's reach", MIS_TYPE_BLOW, 135, 135, 436, 0, 0, false, true, false},
        {"the height adds at most 80: inside", MIS_TYPE_BLOW, 135, 135, 220, 100, 0, false, false, true},
        {"the height adds at most 80: outside", MIS_TYPE_BLOW, 135, 135, 225, 100, 0, false, false, false},
        {"radii below 120 add reach", MIS_TYPE_BLOW, 100, 150, 199, 0, 0, false, false, true},
        {"radii below 120 add reach: outside", MIS_TYPE_BLOW, 100, 150, 201, 0, 0, false, false, false},
        // A small enemy (reach 140, limit 150) is hit at every distance up to the limit.
        {"a small enemy at 99", MIS_TYPE_BLOW, 135, 10, 99, 0, 0, false, false, true},
        {"a small enemy at 110", MIS_TYPE_BLOW, 135, 10, 110, 0, 0, false, false, true},
        {"a small enemy at 121", MIS_TYPE_BLOW, 135, 10, 121, 0, 0, false, false, true},
        {"a small enemy at 130", MIS_TYPE_BLOW, 135, 10, 130, 0, 0, false, false, true},
        {"a small enemy at 141", MIS_TYPE_BLOW, 135, 10, 141, 0, 0, false, false, true},
        {"a small enemy at 149.5", MIS_TYPE_BLOW, 135, 10, 149.5, 0, 0, false, false, true},
        {"a small enemy at 150.5", MIS_TYPE_BLOW, 135, 10, 150.5, 0, 0, false, false, false},
        {"a blow off the window", MIS_TYPE_BLOW, 100, 100, 150 * co, 0, 150 * s, false, false, false},
        {"off the other side", MIS_TYPE_BLOW, 100, 100, 150 * co, 0, -150 * s, false, false, false},
        {"large radii narrow the bearing", MIS_TYPE_BLOW, 135, 135, 150 * co, 0, 150 * s, false, false, true},
        {"the bolt uses the window too", 0x1, 100, 100, 150 * co, 0, 150 * s, false, false, false},
        {"a push ignores the bearing", MIS_TYPE_PUSH, 100, 100, 150 * co, 0, 150 * s, false, false, true},
        // Below 140 the bearing counts x 0.8 (0.6 comes within pi/6, 0.7 does not), below 100 x 0.64.
        {"below 140 the window widens", MIS_TYPE_BLOW, 100, 10, 139 * co, 0, 139 * s, false, false, true},
        {"below 140: 0.7 is still outside", MIS_TYPE_BLOW, 100, 10, 139 * c7, 0, 139 * s7, false, false, false},
        {"at 140.5 it does not", MIS_TYPE_BLOW, 100, 10, 140.5 * co, 0, 140.5 * s, false, false, false},
        {"below 100 it widens again", MIS_TYPE_BLOW, 100, 10, 99 * c7, 0, 99 * s7, false, false, true},
        {"at 100.5: 0.7 x 0.8 is outside", MIS_TYPE_BLOW, 100, 10, 100.5 * c7, 0, 100.5 * s7, false, false, false},
        {"an arrow strikes within the same reach", MIS_TYPE_ARROW, 135, 135, 164, 0, 0, false, false, true},
        {"no opponent: an ally within 100", MIS_TYPE_BLOW, 135, 135, 244, 0, 0, true, false, true},
        {"no opponent: an ally beyond", MIS_TYPE_BLOW, 135, 135, 246, 0, 0, true, false, false},
        {"no opponent: an ally within the sword's 300", MIS_TYPE_BLOW, 135, 135, 444, 0, 0, true, true, true},
        {"a helping power reaches an ally within half its radius and 100", MIS_TYPE_HEAL, 135, 135, 166, 0, 0, true,
         false, true},
        {"beyond", MIS_TYPE_HEAL, 135, 135, 168, 0, 0, true, false, false},
        {"a helping power ignores opponents", MIS_TYPE_HEAL, 135, 135, 10, 0, 0, false, false, false},
        {"an area power reaches an ally within 300", MIS_TYPE_SHOW_VID + 0x10, 135, 135, 366, 0, 0, true, false, true},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh shooter and victim. The victim's team is the opposite of
        // same_team, so false makes it the shooter's opponent.
        Fighter f;
        f.radius = c.shooter_radius;
        f.weapons = c.sword ? Sword : 0;
        ActorRecord *shooter = A(f);
        Fighter v;
        v.radius = c.victim_radius;
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
        v.team = !c.same_team;
        ActorRecord *victim = B(v);
        ActorRecord *p = Projectile(c.type, shooter, 0, 0, 0);
        Forget();
        MIS_CheckHits(p);
        // A struck victim lights up under a blow, a bolt or a push; an arrow carries its own light, and
        // the helping and area powers have none.
        EXPECT_EQ(fx_recorder::Seen().lights, c.hit && c.type <= 0xFFFF && c.type != MIS_TYPE_ARROW ? 1 : 0);
        if (fx_recorder::Seen().lights > 0) {
            EXPECT_EQ(fx_recorder::Seen().last_light.actor, p);
            EXPECT_EQ(fx_recorder::Seen().last_light.type, 1);
            EXPECT_EQ(fx_recorder::Seen().last_light.range, 1000);
        }
        // A heal adds 20 to an ally's life of 100. The area power takes no effect here. Every
        // other type counts as a hit when it lowers the victim's life.
        if (c.type == MIS_TYPE_HEAL) {
            EXPECT_EQ(victim->life, c.hit ? 120.0f : 100.0f);
        } else if (c.type == MIS_TYPE_SHOW_VID + 0x10) {
            EXPECT_EQ(p->life, c.hit ? 9.0f : 9.0f) << "no effect: it flies on";
        } else {
            EXPECT_EQ(victim->life < 100.0f, c.hit);
        }
        // The test helper starts records at a life of 10. A miss counts one frame down, to 9. A
        // hit leaves -1, except for the area power, which flies on.
        EXPECT_EQ(p->life, c.hit && c.type != MIS_TYPE_SHOW_VID + 0x10 ? -1.0f : 9.0f);
    }
}

// The victim, at x 150 on the shooter's side, is the only actor a blow finds in reach. Its
// last_attacker becomes the shooter, unless ACTOR_F6_NO_SPEED_UP is set, in which case it is
// cleared to null.
TEST_F(Projectiles, AnAllyStruckByABlowMayForgetWhoStruckIt)
{
    for (const bool forgets : {false, true}) {
        SCOPED_TRACE(forgets);
        Fighter f;
        ActorRecord *shooter = A(f);
        Fighter v;
        v.x = 150.0;
        ActorRecord *ally = B(v);
        ally->flags[6] = forgets ? ACTOR_F6_NO_SPEED_UP : 0;
        ally->last_attacker = hero;
        MIS_CheckHits(Projectile(MIS_TYPE_BLOW, shooter, 0, 0, 0));
        EXPECT_EQ(ally->last_attacker, forgets ? nullptr : shooter);
    }
}

// A blow that finds no opponent falls on the nearest ally in reach, but never on one out of play: the
// hero, hidden and disabled inside its winged form, stands where the form kicks.
TEST_F(Projectiles, ABlowPassesADisabledAllyForTheNextOneInReach)
{
    // The near ally stands at x 20. The hero, in slot 0, stands at far_x: 200 is in the blow's
    // reach, 600 is not, and 7000 is far from everything.
    struct Case {
        const char *what;
        bool near_disabled;
        double far_x; // the hero, the second ally (7000: out of everyone's way)
        int struck;   // 0 none, 1 the near ally, 2 the hero
    };
    const Case cases[] = {
        {"the near ally in play takes it", false, 200.0, 1},
        {"the near ally disabled: the next one in reach", true, 200.0, 2},
        {"the near ally disabled, the next one beyond reach: nobody", true, 600.0, 0},
        {"the only ally near disabled: nobody", true, 7000.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fighter f;
        ActorRecord *shooter = A(f);
        Fighter v;
        v.x = 20.0;
        ActorRecord *near = B(v);
        Fighter w;
        w.x = c.far_x;
        ActorRecord *far = scene->Set(0, w);
        // The active lists are rebuilt with all three actors placed, before the near ally is
        // disabled, so the disabled bit is the only difference between the cases.
        ACTOR_BuildActiveLists();
        if (c.near_disabled) {
            near->flags[3] |= ACTOR_F3_DISABLED;
        }
        MIS_CheckHits(Projectile(MIS_TYPE_BLOW, shooter, 0, 0, 0));
        EXPECT_EQ(near->life < 100.0f, c.struck == 1);
        EXPECT_EQ(far->life < 100.0f, c.struck == 2);
    }
}

// A flame of strength 30 follows the shooter's enemy list in order. The first enemy, with 20 life,
// is killed: its life ends at 0, not -10. The second takes 30 (100 to 70) and survives, so the
// flame stops there and the third keeps its 20.
TEST_F(Projectiles, TheFlamePassesTheEnemiesItKillsAndStopsAtTheFirstSurvivor)
{
    Fighter f;
    f.strength = 30.0f;
    ActorRecord *shooter = A(f);
    Fighter a;
    a.x = 300.0;
    a.life = 20.0f;
    a.team = true;
    ActorRecord *weak = B(a);
    Fighter b = a;
    b.x = 600.0;
    b.life = 100.0f;
    ActorRecord *strong = scene->Set(1, b);
    Fighter c = a;
    c.x = 900.0;
    ActorRecord *last = scene->Set(0, c);
    shooter->enemies[0] = weak;
    shooter->enemies[1] = strong;
    shooter->enemies[2] = last;
    shooter->enemy_count = 3;
    MIS_CheckHits(Projectile(MIS_TYPE_FLAME, shooter, 0, 0, 0));
    EXPECT_EQ(weak->life, 0.0f);
    EXPECT_EQ(strong->life, 70.0f);
    EXPECT_EQ(last->life, 20.0f);
}

// ---- Blow damage ----

TEST_F(Projectiles, HeroBlowsDealTheirAnimationsDamageOnce)
{
    // A fresh hero is set per case. Its blow animation strikes a victim with 500 life at x 250,
    // and the damage is compared after three projectile steps. For example: animation 19 deals 70
    // in two hits; with the sword drawn at level 2, animation 55 deals 20 + 2 x 10 = 40 in three
    // hits, and each of its three pushes throws 8 sparks, 24 in all.
    struct Case {
        int32_t anim;
        uint8_t weapons;
        int32_t sword_level;
        float lost;
        int32_t hits, pushes; // the hero's blows landed, each posting 'E'; the pushes, each with 8 sparks
    };
    const Case cases[] = {
        {16, 0, 0, 30, 1, 1}, {17, 0, 0, 30, 1, 1}, {20, 0, 0, 30, 1, 1}, {18, 0, 0, 25, 1, 1},
        {21, 0, 0, 25, 1, 1}, {56, 0, 0, 30, 1, 1}, {54, 0, 0, 40, 1, 1}, {19, 0, 0, 70, 2, 1},
        {22, 0, 0, 20, 1, 1}, {55, 0, 0, 20, 1, 1},
        // The sword drawn at level 2: two more pushes, and two more hits of 10 with the fight blows.
        {55, Sword, 2, 40, 3, 3}, {16, Sword, 2, 30, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anim);
        kalder_test::FightScene::EndAll();
        MIS_SwordLevel = c.sword_level;
        Fighter h;
        h.anim = c.anim;
        h.weapons = c.weapons;
        scene->Set(0, h);
        Fighter v;
        v.x = 250.0;
        v.team = true;
        v.life = 500.0f;
        ActorRecord *victim = B(v);
        Forget();
        ASSERT_EQ(MIS_Fire(hero), 0);
        // Three steps are enough for every blow to land and be freed, which the InFlight check of
        // 0 confirms.
        for (int frame = 0; frame < 3; frame++) {
            kalder_test::FightScene::StepProjectiles();
        }
        EXPECT_EQ(victim->life, 500.0f - c.lost);
        EXPECT_EQ(kalder_test::FightScene::InFlight(), 0);
        std::string hits;
        // Each landed hit of the hero posts "E0,0 " to the menus, so the expected text holds one
        // such entry per hit.
        for (int32_t i = 0; i < c.hits; i++) {
            hits += "E0,0 ";
        }
        EXPECT_EQ(MenuEvents(), hits);
        EXPECT_EQ(fx_recorder::Seen().sparks, 8 * c.pushes);
        EXPECT_EQ(fx_recorder::Seen().last_sparks, victim);
    }
}

// A creature's blow deals its strength truncated, 33.7 down to 33, so the victim goes from 100 to
// 67. It tints the victim with camp 1's red of 64 and posts nothing to the menus.
TEST_F(Projectiles, ACreaturesBlowDealsItsStrengthTruncated)
{
    Fighter f;
    f.anim = 16;
    f.strength = 33.7f;
    ActorRecord *shooter = A(f);
    Fighter v;
    v.x = 250.0;
    v.team = true;
    ActorRecord *victim = B(v);
    ASSERT_EQ(MIS_Fire(shooter), 0);
    kalder_test::FightScene::StepProjectiles();
    EXPECT_EQ(victim->life, 67.0f);
    EXPECT_EQ(victim->hit_tint[0], 64) << "camp 1's tint";
    EXPECT_EQ(MenuEvents(), "") << "only the hero's blows tell the menus";
}

// ---- The powers ----

struct EffectCase {
    const char *what;
    int32_t type;
    float life_before;
    int32_t anim_before;
    bool victim_team;
    // after
    float life, gauge, slow_time, slow_factor;
    std::array<int32_t, 3> tint;
    std::array<int32_t, 3> screen;
    bool team, ends;
    int32_t sparks;
    int32_t bow = 0; // the shooter's bow drawn at this level
};

// MIS_ApplyHit is called directly, with no reach test, on a victim at x 300 with 50 gauge, and the
// projectile is at level 2. For example: a push takes 100 (150 to 50); an arrow takes 10, plus
// three hits of 3 with the bow at level 3 (100 to 81); a sacrifice moves 20 from life to gauge
// (100 to 80, 50 to 80); raising turns a dead victim back to 100 life, idle.
TEST_F(Projectiles, EveryPowerTakesItsEffect)
{
    const EffectCase cases[] = {
        {"freeze", MIS_TYPE_FREEZE, 100, 0, true, 100, 50, 2000, 0.01f, {64, 0, 0}, {0, 0, 0}, true, true, 0},
        {"gauge", MIS_TYPE_GAUGE, 100, 0, true, 100, 70, 0, 1, {0, 0, 0}, {0, 0, 0}, true, true, 0},
        {"gauge of an ally", MIS_TYPE_GAUGE_ALLY, 100, 0, false, 100, 70, 0, 1, {0, 0, 0}, {0, 0, 0}, false, true, 0},
        {"camp change", MIS_TYPE_CAMP, 100, 0, true, 100, 50, 0, 1, {92, 92, 112}, {0, 0, 0}, false, true, 0},
        {"raise the dead", MIS_TYPE_RAISE, 0, ANIM_DEATH, true, 100, 50, 0, 1, {112, 92, 92}, {0, 0, 0}, true, true, 0},
        {"raise the living: nothing", MIS_TYPE_RAISE_ALLY, 60, 0, false, 60, 50, 0, 1, {0, 0, 0}, {0, 0, 0},
         false, false, 0},
        {"push", MIS_TYPE_PUSH, 150, 0, true, 50, 50, 0, 1, {64, 0, 0}, {0, 0, 0}, true, true, 8},
        {"arrow", MIS_TYPE_ARROW, 100, 0, true, 90, 50, 0, 1, {64, 0, 0}, {0, 0, 0}, true, true, 8},
        {"arrow with the bow drawn at level 3: three more hits of 3", MIS_TYPE_ARROW, 100, 0, true, 81, 50, 0, 1,
         {64, 0, 0}, {0, 0, 0}, true, true, 32, 3},
        {"flame of strength 20", MIS_TYPE_FLAME, 100, 0, false, 80, 50, 0, 1, {-64, -64, -8}, {0, 0, 0}, false,
         true, 9},
        {"heal", MIS_TYPE_HEAL, 50, 0, false, 70, 50, 0, 1, {0, 16, 64}, {0, 0, 0}, false, true, 0},
        {"flight", MIS_TYPE_FLIGHT, 100, 0, false, 100, 50, 0, 1, {0, 0, 0}, {21, 127, 127}, false, true, 0},
        {"self heal at level 2", MIS_TYPE_HEAL_SELF, 50, 0, false, 94, 50, 0, 1, {0, 0, 0}, {0, 0, 0}, false, true, 0},
        {"sacrifice", MIS_TYPE_SACRIFICE, 100, 0, false, 80, 80, 0, 1, {0, 0, 0}, {0, 0, 0}, false, true, 4},
        {"speed", MIS_TYPE_SPEED, 100, 0, false, 100, 50, 1000, 2, {0, 0, 0}, {0, 0, 0}, false, true, 0},
        {"failed cast", MIS_TYPE_FAILED, 100, 0, false, 100, 50, 0, 1, {0, 0, 0}, {0, 0, 0}, false, true, 0},
        {"the sword power flies on", MIS_TYPE_SWORD, 100, 0, true, 100, 50, 0, 1, {0, 0, 0}, {0, 0, 0}, true, false, 0},
        {"invisibility flies on", MIS_TYPE_INVISIBLE, 100, 0, true, 100, 50, 0, 1, {0, 0, 0}, {0, 0, 0}, true,
         false, 0},
    };
    for (const EffectCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The screen tint is a global that the flight power writes, so it is cleared before each
        // case.
        std::memset(TEX_Shading.tint, 0, sizeof TEX_Shading.tint);
        Fighter f;
        f.weapons = c.bow > 0 ? Bow : 0;
        MIS_BowLevel = c.bow;
        ActorRecord *shooter = A(f);
        Fighter v;
        v.x = 300.0;
        v.team = c.victim_team;
        v.life = c.life_before;
        v.gauge = 50.0f;
        v.anim = c.anim_before;
        ActorRecord *victim = B(v);
        // A slow factor of 1 and the action-held bit give a known baseline: the time powers must
        // change the factor, and raising the dead must clear the bit.
        victim->slow_factor = 1.0f;
        victim->flags[2] |= ACTOR_F2_ACTION_HELD;
        ActorRecord *p = Projectile(c.type, shooter, 0, 0, 0);
        p->spell_level = 2.0f;
        Forget();
        MIS_ApplyHit(p, victim);
        // Sparks fly from a push (8), a flame (its push and 1) and damage (4); no power hangs a glow ball.
        EXPECT_EQ(fx_recorder::Seen().sparks, c.sparks);
        EXPECT_EQ(fx_recorder::Seen().last_sparks, c.sparks > 0 ? victim : nullptr);
        EXPECT_EQ(fx_recorder::Seen().balls, 0);
        EXPECT_EQ(victim->life, c.life);
        EXPECT_EQ(victim->second_gauge, c.gauge);
        EXPECT_EQ(victim->slow_time, c.slow_time);
        EXPECT_EQ(victim->slow_factor, c.slow_factor);
        EXPECT_EQ(std::vector<int32_t>(victim->hit_tint, victim->hit_tint + 3),
                  std::vector<int32_t>(c.tint.begin(), c.tint.end()));
        EXPECT_EQ(std::vector<int32_t>(TEX_Shading.tint, TEX_Shading.tint + 3),
                  std::vector<int32_t>(c.screen.begin(), c.screen.end()));
        EXPECT_EQ((victim->flags[1] & ACTOR_F1_TEAM) != 0, c.team);
        EXPECT_EQ(p->life == 0.0f, c.ends);
        if (c.type == MIS_TYPE_FLIGHT) {
            EXPECT_NE(victim->flags[3] & ACTOR_F3_TAKE_OFF, 0);
        }
        if (c.type == MIS_TYPE_RAISE) {
            EXPECT_EQ(victim->current_anim, ANIM_IDLE);
            EXPECT_EQ(victim->flags[2] & ACTOR_F2_ACTION_HELD, 0);
        }
    }
}

// SLOW (factor 0.3, screen tint 8) and FREEZE_ALL (0.01, tint 16) give slow_time 2000 to every
// actor, even one 3000 away and the hero, but leave the caster at 0. The record is spent within
// its frame.
TEST_F(Projectiles, TheTimePowersSlowEveryoneButTheirCaster)
{
    struct Case {
        int32_t type;
        float factor;
        int32_t screen;
    };
    for (const Case c : {Case{MIS_TYPE_SLOW, 0.3f, 8}, Case{MIS_TYPE_FREEZE_ALL, 0.01f, 16}}) {
        SCOPED_TRACE(c.type);
        Fighter f;
        ActorRecord *caster = A(f);
        caster->slow_time = 0.0f;
        Fighter o;
        o.x = 3000.0;
        ActorRecord *other = B(o);
        ActorRecord *p = Projectile(c.type, caster, 0, 0, 0);
        MIS_CheckHits(p);
        EXPECT_EQ(caster->slow_time, 0.0f);
        EXPECT_EQ(other->slow_time, 2000.0f);
        EXPECT_EQ(other->slow_factor, c.factor);
        EXPECT_EQ(hero->slow_time, 2000.0f);
        EXPECT_EQ(TEX_Shading.tint[0], c.screen);
        EXPECT_EQ(p->life, -1.0f) << "spent in its frame";
        // Without a caster it does nothing.
        other->slow_time = 0.0f;
        MIS_CheckHits(Projectile(c.type, nullptr, 0, 0, 0));
        EXPECT_EQ(other->slow_time, 0.0f);
    }
}

// The hero at the origin with 50 of gauge, coupled to nothing: the caster of the coupling rows.
void Uncoupled_Hero(kalder_test::FightScene &scene)
{
    // Slot 0 is the hero's; its coupling and coupling time are cleared, so each case starts
    // uncoupled.
    Fighter h;
    h.gauge = 50.0f;
    ActorRecord *hero = scene.Set(0, h);
    hero->coupled = nullptr;
    hero->coupling_time = 0;
}

// The hero has 50 gauge. A creature with 40 or 50 gauge is coupled for 2000, leaves the AI members
// and ends the record. One with 60, or with symbol data, or marked unstruck, is refused and the
// record flies on with life 10. A hero already coupled keeps its old partner.
TEST_F(Projectiles, SpiritCouplingTakesAWeakerCreatureOnly)
{
    struct Case {
        const char *what;
        float victim_gauge;
        uint8_t f1, f7;
        bool already;
        bool couples;
    };
    const Case cases[] = {
        {"a weaker creature", 40, 0, 0, false, true},
        {"as strong", 50, 0, 0, false, true},
        {"stronger", 60, 0, 0, false, false},
        {"with symbol data", 10, ACTOR_F1_SYMBOLS, 0, false, false},
        {"unstruck", 10, 0, ACTOR_F7_UNSTRUCK, false, false},
        {"the hero already coupled", 10, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Uncoupled_Hero(*scene);
        Fighter v;
        v.x = 300.0;
        v.team = true;
        v.gauge = c.victim_gauge;
        ActorRecord *victim = B(v);
        victim->flags[1] |= c.f1;
        victim->flags[7] = c.f7;
        // Actor 2 serves only as the hero's existing partner in the already-coupled case.
        ActorRecord *other = scene->Actor(2);
        if (c.already) {
            hero->coupled = other;
        }
        // The groups are built before the hit, so the victim starts as a member. Its absence
        // afterwards shows that the coupling itself removed it.
        AI_BuildGroups();
        const auto member = [victim] {
            return std::find(AI_MemberList, AI_MemberList + AI_MemberCount, victim) != AI_MemberList + AI_MemberCount;
        };
        ASSERT_TRUE(member());
        ActorRecord *p = Projectile(MIS_TYPE_SPIRIT, hero, 0, 0, 0);
        Forget();
        MIS_ApplyHit(p, victim);
        EXPECT_EQ(hero->coupled, c.couples ? victim : (c.already ? other : nullptr));
        EXPECT_EQ(member(), !c.couples) << "a coupled creature leaves the AI";
        EXPECT_EQ(hero->coupling_time, c.couples ? 2000 : 0);
        EXPECT_EQ(p->life, c.couples ? 0.0f : 10.0f);
        // The glow ball marks every creature the power touches; the camera turns to follow the hero's
        // steered creature only when a coupling is made.
        EXPECT_EQ(fx_recorder::Seen().balls, 1);
        EXPECT_EQ(fx_recorder::Seen().last_ball.mode, 2);
        EXPECT_EQ(fx_recorder::Seen().last_ball.actor, victim);
        EXPECT_EQ(CameraSubject(), c.couples ? victim : nullptr);
        if (c.couples) {
            // Hitting the coupled creature again lets it go, and the camera comes back to the hero.
            p = Projectile(MIS_TYPE_SPIRIT, hero, 0, 0, 0);
            Forget();
            MIS_ApplyHit(p, victim);
            EXPECT_EQ(hero->coupled, nullptr);
            EXPECT_EQ(p->life, 0.0f);
            EXPECT_EQ(fx_recorder::Seen().balls, 1);
            EXPECT_EQ(fx_recorder::Seen().last_ball.actor, victim);
            EXPECT_EQ(CameraSubject(), hero);
        }
    }
}

// The area powers' opponent half: the nearest opponent within half the two radii and 300 is struck (the
// hero's allies stand far away, so the ally half finds none in reach).
TEST_F(Projectiles, AnAreaPowerStrikesTheNearestOpponentWithinItsReach)
{
    // The opponent reach is half the two radii plus 300: (135 + 135)/2 + 300 = 435. So the victim
    // at 434 is coupled and the one at 436 is not.
    for (const double x : {434.0, 436.0}) {
        SCOPED_TRACE(x);
        Uncoupled_Hero(*scene);
        // Both allies are placed 6000 away, so the ally half of the area power finds nobody in
        // reach.
        Fighter far;
        far.x = 6000.0;
        scene->Set(1, far);
        far.z = 6000.0;
        A(far);
        Fighter v;
        v.x = x;
        v.team = true;
        v.gauge = 10.0f;
        ActorRecord *victim = B(v);
        AI_BuildGroups();
        MIS_CheckHits(Projectile(MIS_TYPE_SPIRIT, hero, 0, 0, 0));
        EXPECT_EQ(hero->coupled, x < 435.0 ? victim : nullptr);
    }
}

TEST_F(Projectiles, ASpentProjectileGivesBackWhatItHeldAndDoesNothingElseThatFrame)
{
    struct Case {
        const char *what;
        int32_t type;
        bool by_hero;
        // after
        bool gun_hidden;         // the hero's gun, in hand and shown before
        bool special_hidden;     // the hero's stand-in hidden and disabled, the camera back on the hero
    };
    const Case cases[] = {
        {"a creature's arrow", MIS_TYPE_ARROW, false, false, false},
        {"a creature's special object", MIS_TYPE_SHOW_VID, false, false, true},
        {"a creature's spirit coupling", MIS_TYPE_SPIRIT, false, false, true},
        {"the hero's blow", MIS_TYPE_BLOW, true, true, false},
        {"the hero's flame", MIS_TYPE_FLAME, true, true, false},
        {"the hero's spirit coupling", MIS_TYPE_SPIRIT, true, true, true},
    };
    ActorRecord *vid = MakeVid();
    ASSERT_NE(vid, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Silence();
        Fighter far;
        // Far away, so when a creature shoots, the hero stands out of every reach.
        far.x = far.z = 7000.0;
        Fighter here;
        here.gauge = 50.0f;
        scene->Set(0, c.by_hero ? here : far);
        // The gun is set as carried and drawn before each case, so the gun-hidden bit afterwards
        // shows which ends put it away.
        hero->flags[8] = ACTOR_F8_GUN_CARRIED | ACTOR_F8_GUN_DRAWN;
        ActorRecord *shooter = c.by_hero ? hero : A(here);
        // Within every reach: the frame's hit test, had it run, would strike it, burn it or couple it.
        Fighter v;
        v.x = 100.0;
        v.team = true;
        v.gauge = 10.0f;
        ActorRecord *victim = B(v);
        shooter->enemies[0] = victim;
        shooter->enemy_count = 1;
        AI_BuildGroups();
        ActorRecord *p = Projectile(c.type, shooter, 0, 0, 0);
        // The model is shown and life set to 0, so the end must hide the model, and the victim
        // within reach shows that no hit test ran.
        p->flags[4] &= uint8_t(~ACTOR_F4_MODEL_HIDDEN);
        p->life = 0.0f;
        SPC_ShowVid(shooter, shooter);
        Forget();
        MIS_CheckHits(p);
        EXPECT_EQ((hero->flags[8] & ACTOR_F8_GUN_HIDDEN) != 0, c.gun_hidden);
        EXPECT_EQ(fx_recorder::Seen().removed_lights, 1);
        EXPECT_EQ(fx_recorder::Seen().last_removed, p);
        EXPECT_EQ((vid->flags[3] & ACTOR_F3_DISABLED) != 0, c.special_hidden);
        EXPECT_TRUE(Hidden(p));
        EXPECT_EQ(ACTOR_FlagWord(p), 0u);
        // Nothing else: no hit, no light, no sparks, no ball, no sound, no event, and no frame counted.
        EXPECT_EQ(p->life, 0.0f);
        EXPECT_EQ(victim->life, 100.0f);
        EXPECT_EQ(shooter->coupled, nullptr);
        EXPECT_EQ(fx_recorder::Seen().lights, 0);
        EXPECT_EQ(fx_recorder::Seen().sparks, 0);
        EXPECT_EQ(fx_recorder::Seen().balls, 0);
        EXPECT_EQ(Playing(8), 0);
        EXPECT_EQ(MenuEvents(), "");
        EXPECT_EQ(CameraSubject(), c.special_hidden ? hero : nullptr);
    }
}

// ---- The thrown models ----

TEST_F(Projectiles, TheThrownModelGivesEveryRecordAHiddenCopy)
{
    // After loading, every projectile record holds its own node. Each node is a root object with
    // only the model-hidden bit set. Sorting and std::unique prove that no two records share a
    // node.
    std::vector<OBJ_Handle> nodes;
    for (const ActorRecord &p : ACTOR_Projectiles) {
        EXPECT_GT(p.node, 0);
        EXPECT_EQ(p.flags[4], ACTOR_F4_MODEL_HIDDEN);
        EXPECT_EQ(Get_Obj_Parent(p.node), 0);
        nodes.push_back(p.node);
    }
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

TEST_F(Projectiles, AMissingThrownModelStopsTheGame)
{
    // With every in-memory file removed, WPN_LoadThrown cannot read the model. The exit is caught
    // as test::ExitCalled with code 999, after a message box.
    kalder_test::MemFiles_Clear();
    try {
        WPN_LoadThrown();
        ADD_FAILURE() << "no stop";
    } catch (const test::ExitCalled &e) {
        EXPECT_EQ(e.code, 999);
    }
    ASSERT_FALSE(test::MessageBoxes().empty());
    EXPECT_EQ(test::MessageBoxes().back().text, "Kalder Internal Error : Read Weapon Error");
}

TEST_F(Projectiles, AThrownModelFallsUnderPhysicsAndIsFreedAfter101Frames)
{
    // Thrown at y -1000, the record starts 100 lower, at -1100, shown, with only the thrown and
    // in-use bits in its flag word.
    const double at[3] = {0.0, -1000.0, 0.0};
    ASSERT_EQ(MIS_Throw(at), 0);
    ActorRecord &p = ACTOR_Projectiles[0];
    EXPECT_EQ(ACTOR_FlagWord(&p), MIS_WORD_THROWN | MIS_WORD_IN_USE);
    EXPECT_EQ(p.position[1], -1100.0);
    EXPECT_FALSE(Hidden(&p));
    int32_t frames = 0;
    // The 200-frame bound ends the loop even if the record is never freed. Each frame moves the
    // model under physics and then ages it, until it is freed after exactly 101 frames with y
    // grown above -1100 and the model hidden.
    while ((p.flags[0] & ACTOR_F0_IN_USE) != 0 && frames < 200) {
        MIS_MoveThrown(&p);
        MIS_AgeThrown(&p);
        frames++;
    }
    EXPECT_EQ(frames, 101);
    EXPECT_GT(p.position[1], -1100.0) << "it fell";
    EXPECT_TRUE(Hidden(&p));
}

} // namespace
