// The special actors on the triggers' small level: the hero's stand-in made at the load, shown for a
// remote projectile and hidden at its hit; the flying form found among the characters, the
// transformation charge that couples the hero to it and uncouples it again, and the form's sway.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/fconv.h"
#include "core/rand.h"
#include "engine3d/workarea.h"
#include "tests/world/trigger_fixture.h"
#include "world/fx.h"
#include "world/mis.h"
#include "world/spc.h"
#include "world/tex.h"

namespace {

using namespace trigger_test;

// One camera event as the observer saw it: the event's code and its first argument; the observer's
// third argument is not kept.
struct CamEvent {
    int32_t code;
    intptr_t a;
};
// Filled by the captureless observer lambda set in SetUp and cleared there, so each test starts
// with an empty list; tests clear it again before a step whose events they count.
std::vector<CamEvent> Seen_Events;

// The triggers' level with the camera's events recorded; the helpers read actor slots, positions
// and effect balls as the SPC calls leave them.
struct SpcTest : TriggerTest {
    void SetUp() override
    {
        TriggerTest::SetUp();
        Seen_Events.clear();
        // Set after the base set-up, so events sent while that set-up ran are not in the list.
        CAM_EventObserver = [](int32_t code, intptr_t a, intptr_t) { Seen_Events.push_back({code, a}); };
    }
    // The creature of the second element renamed so that the level's search takes it as the form.
    static ActorRecord *MakeForm(const char *name = "f27")
    {
        // The search runs on the renamed node name; SPC_F27 comes back null when the search
        // rejects the character, so callers assert on it.
        ActorRecord *form = Actor(tl::kCreature2);
        // snprintf cuts the name to the field's size and always ends it with a terminator.
        std::snprintf(form->node_name, sizeof form->node_name, "%s", name);
        SPC_FindF27();
        return SPC_F27;
    }
    static int32_t SlotOf(const ActorRecord *a) { return a == nullptr ? -1 : int32_t(a - ACTOR_Slots); }
    static std::vector<int32_t> Triple(const int32_t (&v)[3]) { return {v[0], v[1], v[2]}; }
    // Doubles are copied as they are, so comparisons of these vectors are exact, with no rounding.
    static std::vector<double> Pos(const ActorRecord *a) { return {a->position[0], a->position[1], a->position[2]}; }
    // Scans every effect ball: true as soon as one in use is owned by the actor, false when none
    // is.
    static bool BallOn(const ActorRecord *a)
    {
        for (const FX_Ball &ball : FX_Balls) {
            if ((ball.flags & FX_BALL_IN_USE) != 0 && ball.owner == a) {
                return true;
            }
        }
        return false;
    }
};

// ---- The hero's stand-in ----

TEST_F(SpcTest, TheStandInTakesTheFirstFreeSlotFromThree)
{
    // The level's own objects fill slots 3 to 6 and the load put the stand-in in 7.
    ASSERT_EQ(SlotOf(SPC_Vid), 7);
    const int32_t level_own = 7;
    struct Case {
        const char *what;
        int32_t free_slot; // -1: none from 3 to 31
        bool full_heap;
        int32_t vid_slot;  // -1: none
    };
    const Case cases[] = {
        {"every slot from 3 to 31 taken", -1, false, -1},
        {"slot 3 taken, slot 4 free", 4, false, 4},
        {"the first slot after the level's own", level_own, false, level_own},
        {"the last slot", 31, false, 31},
        {"no room for the copy", level_own, true, -1},
    };
    // Slots 0 to 2 are left as they are; each slot from 3 on is marked in use except the case's
    // free one, and a free_slot of -1 matches none, so all are taken.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t slot = 3; slot < ACTOR_SLOT_COUNT; slot++) {
            ACTOR_Slots[slot].flags[0] = slot == c.free_slot ? 0 : ACTOR_F0_IN_USE;
        }
        // Setting the free mark to the work area's size leaves no room, so the copy of the model
        // fails; the mark is put back straight after the make so later cases still have room.
        const Addr heap = Mem_libre;
        if (c.full_heap) {
            Mem_libre = Work_Size;
        }
        SPC_MakeVid(Hero());
        Mem_libre = heap;
        EXPECT_EQ(SlotOf(SPC_Vid), c.vid_slot);
        // The "no room" case: slot 7 was free, yet the failed make must not have claimed it.
        if (c.free_slot >= 0 && c.vid_slot < 0) {
            // The slot stays free for the level's later objects.
            EXPECT_EQ(ACTOR_Slots[c.free_slot].flags[0], 0);
        }
        if (c.vid_slot < 0) {
            // Showing and hiding then change nothing and move no camera.
            Seen_Events.clear();
            const std::vector<double> before = Pos(Hero());
            EXPECT_EQ(SPC_ShowVid(Hero(), Hero()), nullptr);
            SPC_HideVid();
            EXPECT_EQ(SPC_ActiveVid(), nullptr);
            EXPECT_TRUE(Seen_Events.empty());
            EXPECT_EQ(Pos(Hero()), before);
        }
    }
}

TEST_F(SpcTest, TheStandInIsAHiddenCopyOfTheHeroInItsAnimation)
{
    ActorRecord *hero = Hero();
    // Clearing the record made at the load frees slot 7, so the make below takes it again.
    ACTOR_InitRecord(SPC_Vid);
    // Faces of the type the copy turns over, and animation fields to copy.
    int32_t type = 0;
    ASSERT_EQ(Get_First_Prim_Type(hero->node, &type), 0);
    // The hero's faces are set to type 2 first, so the copy's turned-over type (-3) is checked
    // from a known start and the hero's own model can be shown unchanged.
    Replace_Prim_Type(hero->node, type, 2);
    // Fractions on purpose: the copy's node position is expected cut toward zero, (100.7, -20.5,
    // -300.9) to (100, -20, -300).
    TriggerLevel::Place(hero, 100.7, -20.5, -300.9);
    // Of these three hero flags only extended keys is expected on the copy: the hidden bow and the
    // motion-speed flag are not passed on.
    hero->flags[7] |= ACTOR_F7_EXTENDED_KEYS | ACTOR_F7_BOW_HIDDEN;
    hero->flags[2] |= ACTOR_F2_MOTION_SPEED;
    hero->current_anim = 4;
    hero->requested_anim = 5;
    hero->anim_handles[0] = 0x70000;
    hero->anim_handles[1] = 0x80000;
    hero->frame_count = 12;
    hero->saved_frame_count = 13;
    hero->frame_position = 2.5f;
    hero->anim_blend = 0.25f;
    hero->anim_speed = 1.25f;

    SPC_MakeVid(hero);
    const ActorRecord *vid = SPC_Vid;
    ASSERT_EQ(SlotOf(vid), 7);
    EXPECT_STREQ(vid->node_name, "VID");
    EXPECT_EQ(vid->flags[0], ACTOR_F0_IN_USE | ACTOR_F0_ANIM_RESTART);
    EXPECT_EQ(vid->flags[1], ACTOR_F1_AI | ACTOR_F1_NO_GROUPING | ACTOR_F1_HAS_ANIMS);
    EXPECT_EQ(vid->flags[2], 0) << "its own motion speed stays off";
    EXPECT_EQ(vid->flags[3], ACTOR_F3_DISABLED | ACTOR_F3_TAKE_OFF);
    EXPECT_EQ(vid->flags[5], ACTOR_F5_NOT_TARGET);
    EXPECT_EQ(vid->flags[7], ACTOR_F7_EXTENDED_KEYS);
    EXPECT_EQ(vid->definition, nullptr);
    EXPECT_EQ(vid->anim_time_scale, 1.4f);
    EXPECT_EQ(vid->motion_speed, 80);
    EXPECT_EQ(vid->anim_set, hero->anim_set);
    EXPECT_EQ(vid->current_anim, 4);
    EXPECT_EQ(vid->requested_anim, 5);
    EXPECT_EQ(vid->anim_handles[0], 0x70000);
    EXPECT_EQ(vid->anim_handles[1], 0x80000);
    EXPECT_EQ(vid->frame_count, 12);
    EXPECT_EQ(vid->saved_frame_count, 13);
    EXPECT_EQ(vid->frame_position, 2.5f);
    EXPECT_EQ(vid->anim_blend, 0.25f);
    EXPECT_EQ(vid->anim_speed, 1.25f);
    EXPECT_EQ(Pos(vid), Pos(hero));
    // Its own copy of the model, first under the root, hidden, placed cut toward zero.
    EXPECT_NE(vid->node, hero->node);
    // The root's first child is the copy, so it was put at the head of the root's children.
    EXPECT_EQ(Get_Obj_Child(0), vid->node);
    EXPECT_TRUE(TreeHidden(vid->node));
    int32_t node[3];
    Get_Obj_Pos(vid->node, node);
    EXPECT_EQ(Triple(node), (std::vector<int32_t>{100, -20, -300}));
    ASSERT_EQ(Get_First_Prim_Type(vid->node, &type), 0);
    EXPECT_EQ(type, -3);
    ASSERT_EQ(Get_First_Prim_Type(hero->node, &type), 0);
    EXPECT_EQ(type, 2) << "the hero's own model is left as it was";
    SPC_VidCheck();
    EXPECT_TRUE(Disabled(vid));
}

TEST_F(SpcTest, TheSpiritCastShowsTheStandInWhichTheTickSteersUntilTheHit)
{
    ActorRecord *hero = Hero();
    ActorRecord *vid = SPC_Vid;
    ASSERT_NE(vid, nullptr);
    TriggerLevel::Place(hero, -500.0, 140.0, 200.0);
    hero->heading = 700;
    hero->current_anim = 29;
    hero->second_gauge = 60.0f;
    // Slot 1 armed with a spirit and animation 29 make MIS_Fire launch a spirit projectile, and
    // the fire reports 0.
    hero->spell_slots[1][0] = 1;
    hero->spell_slots[1][1] = MIS_TYPE_SPIRIT;
    ASSERT_EQ(MIS_Fire(hero), 0);
    ActorRecord *p = nullptr;
    // No break: the last in-use spirit projectile in the table is the one taken.
    for (ActorRecord &q : ACTOR_Projectiles) {
        if ((q.flags[0] & ACTOR_F0_IN_USE) != 0 && q.physics_mode == MIS_TYPE_SPIRIT) {
            p = &q;
        }
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->coupled, vid);
    EXPECT_FALSE(Disabled(vid));
    EXPECT_FALSE(TreeHidden(vid->node));
    EXPECT_EQ(Pos(vid), (std::vector<double>{-450.0, 140.0, 250.0}));
    EXPECT_EQ(vid->heading, 700);
    EXPECT_EQ(vid->second_gauge, 100.0f);
    EXPECT_EQ(SPC_ActiveVid(), vid);
    ASSERT_FALSE(Seen_Events.empty());
    EXPECT_EQ(Seen_Events.back().code, '+');
    EXPECT_EQ(Seen_Events.back().a, reinterpret_cast<intptr_t>(vid)) << "the camera follows the stand-in";

    // The tick steers the stand-in, and the camera follows it.
    for (int i = 0; i < 3; i++) {
        GAME_Tick(0);
    }
    EXPECT_EQ(CAM_Mode, CAM_FOLLOW);
    EXPECT_EQ(CAM_Follow.subject, vid);
    EXPECT_EQ(SPC_ActiveVid(), vid);

    // The hit: the stand-in goes, the camera comes back to the hero.
    Seen_Events.clear();
    p->life = 0.0f;
    MIS_CheckHits(p);
    EXPECT_TRUE(Disabled(vid));
    EXPECT_TRUE(TreeHidden(vid->node));
    EXPECT_EQ(SPC_ActiveVid(), nullptr);
    ASSERT_EQ(Seen_Events.size(), 1u);
    EXPECT_EQ(Seen_Events[0].code, '+');
    EXPECT_EQ(Seen_Events[0].a, 0);
    // The follow subject goes back to the hero only once a tick has run after that event.
    GAME_Tick(0);
    EXPECT_EQ(CAM_Follow.subject, hero);
}

// ---- The flying form ----

TEST_F(SpcTest, TheFormIsTheFirstEnabledAiCharacterNamedF27)
{
    ActorRecord *c1 = Actor(tl::kCreature), *c2 = Actor(tl::kCreature2), *box = Actor(tl::kBox);
    ASSERT_LT(SlotOf(c1), SlotOf(c2));
    // Copies to restore before each case, since the search renames, flags and resizes the
    // characters it looks at.
    const ActorRecord k1 = *c1, k2 = *c2, kb = *box;
    struct Case {
        const char *what;
        const char *name1, *name2;
        bool disable1, not_ai2;
        int32_t form;                     // 0: none, 1 or 2: that creature
        const char *after1, *after2;      // the names afterwards
    };
    // In these cases each AI character looked at up to the match is upper-cased; later names and
    // non-AI characters keep their case, a disabled or non-AI F27 is passed over, and F2 or F2X7
    // do not match.
    const Case cases[] = {
        {"no match", "cr1", "wasp", false, false, 0, "CR1", "WASP"},
        {"f27wing in the later slot", "cr1", "f27wing", false, false, 2, "CR1", "F27WING"},
        {"two matches: the lower slot wins", "F27a", "f27b", false, false, 1, "F27A", "f27b"},
        {"a disabled F27 and a non-AI F27", "F27", "f27", true, true, 0, "F27", "f27"},
        {"two characters only: F2 and F2x", "f2", "F2x7", false, false, 0, "F2", "F2X7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *c1 = k1;
        *c2 = k2;
        *box = kb;
        Show_Obj_Tree(c1->node);
        Show_Obj_Tree(c2->node);
        std::snprintf(c1->node_name, sizeof c1->node_name, "%s", c.name1);
        std::snprintf(c2->node_name, sizeof c2->node_name, "%s", c.name2);
        std::snprintf(box->node_name, sizeof box->node_name, "%s", "f27box");
        if (c.disable1) {
            c1->flags[3] |= ACTOR_F3_DISABLED;
        }
        if (c.not_ai2) {
            c2->flags[1] &= uint8_t(~ACTOR_F1_AI);
        }
        // Set to 12 so the check after the search shows it brings the steering back to 0.
        SPC_Steering = 12.0f;
        SPC_FindF27();
        EXPECT_EQ(SPC_Steering, 0.0f);
        EXPECT_EQ(SPC_F27, c.form == 1 ? c1 : c.form == 2 ? c2 : nullptr);
        EXPECT_STREQ(c1->node_name, c.after1);
        EXPECT_STREQ(c2->node_name, c.after2);
        EXPECT_STREQ(box->node_name, "f27box") << "no AI, not looked at";
        for (int i = 1; i <= 2; i++) {
            ActorRecord *a = i == 1 ? c1 : c2;
            const ActorRecord &before = i == 1 ? k1 : k2;
            // The chosen form is hidden and gains AI, no grouping, disabled, take-off and ground
            // physics bits, strength 400 and radii 220 and 160; the other keeps its own values.
            if (i == c.form) {
                EXPECT_TRUE(TreeHidden(a->node));
                EXPECT_EQ(a->flags[1], before.flags[1] | ACTOR_F1_AI | ACTOR_F1_NO_GROUPING);
                EXPECT_EQ(a->flags[3], before.flags[3] | ACTOR_F3_DISABLED | ACTOR_F3_TAKE_OFF);
                EXPECT_EQ(a->flags[4], before.flags[4] | ACTOR_F4_GROUND_PHYSICS2);
                EXPECT_EQ(a->strength, 400.0f);
                EXPECT_EQ(a->radius, 220);
                EXPECT_EQ(a->second_radius, 160);
            } else {
                EXPECT_FALSE(TreeHidden(a->node));
                EXPECT_EQ(a->strength, before.strength);
                EXPECT_EQ(a->radius, before.radius);
            }
        }
    }
}

TEST_F(SpcTest, TheChargeFillsInBlowsEmptiesInCastsAndTakesTheFormWhenFull)
{
    ActorRecord *hero = Hero();
    ActorRecord *form = MakeForm();
    ASSERT_NE(form, nullptr);
    // Snapshots put back before each case, as each update may couple or uncouple the two.
    const ActorRecord kh = *hero, kf = *form;
    enum Form { Apart, Transformed };
    struct Case {
        const char *what;
        float charge;
        int32_t anim;
        bool restart; // flag byte 0's 0x10
        float gauge;
        double factor;
        Form before;
        float after;
        Form form_after;
    };
    // Worked from the cases: a starting blow (16 to 23) adds 10 and a cast (30, 33) with gauge 20
    // takes 20; apart, the charge decays 0.04 × factor toward zero, so 5 at 2.5 gives 4.9; in the
    // form it falls 0.1, and 108.05 keeps it while 107.95 ends it at 0.
    const Case cases[] = {
        {"a blow starting", 0.0f, 16, true, 10.0f, 1.0, Apart, 9.96f, Apart},
        {"the last blow, 23", 20.0f, 23, true, 10.0f, 1.0, Apart, 29.96f, Apart},
        {"a blow already running", 20.0f, 16, false, 10.0f, 1.0, Apart, 19.96f, Apart},
        {"not a blow, 24", 20.0f, 24, true, 10.0f, 1.0, Apart, 19.96f, Apart},
        {"a cast with power", 50.0f, 30, true, 20.0f, 1.0, Apart, 29.96f, Apart},
        {"a cast, 33", 50.0f, 33, true, 20.0f, 1.0, Apart, 29.96f, Apart},
        {"a cast without power", 50.0f, 30, true, 10.0f, 1.0, Apart, 49.96f, Apart},
        {"the decay at factor 2.5", 5.0f, 0, false, 10.0f, 2.5, Apart, 4.9f, Apart},
        {"a negative charge decays up", -5.0f, 0, false, 10.0f, 1.0, Apart, -4.96f, Apart},
        {"the dead zone", 0.03f, 0, false, 10.0f, 1.0, Apart, 0.03f, Apart},
        {"99 becomes full and takes the form", 95.0f, 16, true, 10.0f, 1.0, Apart, 199.9f, Transformed},
        {"set to 100 ends the form at once", 100.0f, 0, false, 10.0f, 1.0, Transformed, 0.0f, Apart},
        {"108.05 lasts one more tick", 108.05f, 0, false, 10.0f, 1.0, Transformed, 107.95f, Transformed},
        {"107.95 ends it", 107.95f, 0, false, 10.0f, 1.0, Transformed, 0.0f, Apart},
        {"beyond full nothing happens", 250.0f, 16, true, 10.0f, 1.0, Apart, 250.0f, Apart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *hero = kh;
        *form = kf;
        Show_Obj_Tree(hero->node);
        Hide_Obj_Tree(form->node);
        // The couple runs at factor 1; the case's factor applies only to the update.
        GAME_TimeFactor = 1.0;
        if (c.before == Transformed) {
            SPC_CoupleHero();
            ASSERT_EQ(hero->coupled, form);
        }
        GAME_TimeFactor = c.factor;
        hero->transform_charge = c.charge;
        hero->current_anim = c.anim;
        hero->second_gauge = c.gauge;
        // Only the restart bit is set or cleared per case; the other bits of flag byte 0 stay from
        // the snapshot.
        hero->flags[0] = uint8_t((hero->flags[0] & ~ACTOR_F0_ANIM_RESTART) | (c.restart ? ACTOR_F0_ANIM_RESTART : 0));
        SPC_UpdateF27();
        EXPECT_NEAR(hero->transform_charge, c.after, 1e-4);
        const bool transformed = hero->coupled == form;
        EXPECT_EQ(transformed, c.form_after == Transformed);
        // Coupled means the hero is disabled and the form enabled; apart, the reverse.
        EXPECT_EQ(Disabled(hero), transformed);
        EXPECT_EQ(Disabled(form), !transformed);
    }
    // The time factor is global, so it is put back for what follows.
    GAME_TimeFactor = 1.0;

    // Without a form the charge is left alone.
    *hero = kh;
    *form = kf;
    // With no form, even a starting blow at 95 leaves the charge at 95 and couples nothing.
    SPC_F27 = nullptr;
    hero->transform_charge = 95.0f;
    hero->current_anim = 16;
    hero->flags[0] |= ACTOR_F0_ANIM_RESTART;
    SPC_UpdateF27();
    EXPECT_EQ(hero->transform_charge, 95.0f);
    EXPECT_EQ(hero->coupled, nullptr);
}

TEST_F(SpcTest, TheHeroTakesTheFormForAboutHalfAMinuteAndComesBackHurt)
{
    ActorRecord *hero = Hero();
    ActorRecord *form = MakeForm();
    ASSERT_NE(form, nullptr);
    TriggerLevel::Place(hero, -300.0, 140.0, 400.0);
    hero->heading = 1000;
    hero->pitch = 30;
    hero->tilt = -20;
    hero->life = 90.0f;
    hero->second_gauge = 35.0f;
    hero->current_anim = 16;
    // Cleared so the shading the couple writes, (0, 48, 64), is seen on its own.
    std::memset(TEX_Shading.smoothed, 0, sizeof TEX_Shading.smoothed);

    // A charge of 200 couples at once.
    hero->transform_charge = 200.0f;
    SPC_UpdateF27();
    EXPECT_EQ(hero->coupled, form);
    EXPECT_EQ(hero->coupling_time, 2000000);
    EXPECT_TRUE(Disabled(hero));
    EXPECT_TRUE(TreeHidden(hero->node));
    EXPECT_FALSE(Disabled(form));
    EXPECT_FALSE(TreeHidden(form->node));
    EXPECT_EQ(Pos(form), Pos(hero));
    EXPECT_EQ(form->heading, 1000);
    EXPECT_EQ(form->pitch, 30);
    EXPECT_EQ(form->tilt, -20);
    EXPECT_EQ(form->life, 90.0f);
    EXPECT_EQ(form->second_gauge, 35.0f);
    EXPECT_EQ(Triple(TEX_Shading.smoothed), (std::vector<int32_t>{0, 48, 64}));
    EXPECT_TRUE(BallOn(hero));
    ASSERT_FALSE(Seen_Events.empty());
    EXPECT_EQ(Seen_Events.back().code, '+');
    EXPECT_EQ(Seen_Events.back().a, 0) << "the camera takes the coupled form";

    // The form keeps the hero's life and power while it lasts: 200 down to 108 by 0.1 a frame.
    int32_t frames = 1;
    // Each frame holds the hero's life at 80 and moves the form 10 on x; while coupled the form's
    // life follows the hero's. The 2000 cap ends the loop if the form never ends.
    while (hero->coupled == form && frames < 2000) {
        hero->life = 80.0f;
        form->position[0] += 10.0;
        SPC_UpdateF27();
        EXPECT_EQ(form->life, hero->coupled == form ? 80.0f : form->life);
        frames++;
    }
    // 200 - 920 × 0.1 = 108, the frame on which the form ends.
    EXPECT_EQ(frames, 921) << "920 frames in the form, and the frame that ends it";
    EXPECT_EQ(hero->transform_charge, 0.0f);
    EXPECT_FALSE(Disabled(hero));
    EXPECT_FALSE(TreeHidden(hero->node));
    EXPECT_TRUE(Disabled(form));
    EXPECT_TRUE(TreeHidden(form->node));
    // The hero returns where the form has flown, with every 10-unit move included.
    EXPECT_EQ(Pos(hero), Pos(form)) << "back where the form stands";
    // Held at 80 through the loop, the life loses 40 when the form ends.
    EXPECT_EQ(hero->life, 40.0f);
    EXPECT_EQ(hero->coupling_time, 0);

    // Uncoupling an enabled hero does nothing.
    const std::vector<double> at = Pos(hero);
    // The form moved away: uncoupling an enabled hero must not bring it back to the form.
    form->position[0] += 500.0;
    SPC_UncoupleHero();
    EXPECT_EQ(Pos(hero), at);
    EXPECT_EQ(hero->life, 40.0f);
}

TEST_F(SpcTest, LeavingTheFormEarlyEndsItAsASpentCharge)
{
    ActorRecord *hero = Hero();
    ActorRecord *form = MakeForm();
    ASSERT_NE(form, nullptr);
    hero->transform_charge = 200.0f;
    SPC_UpdateF27();
    ASSERT_EQ(hero->coupled, form);
    // The form is moved away first, so the hero's return to the form shows in its position.
    TriggerLevel::Place(form, 250.0, 140.0, -350.0);
    const float life = hero->life;
    // What a fresh k2 does while coupled.
    hero->coupling_time = -1;
    // One tick with the coupling time at -1 ends the form as a spent charge: charge 0, the form
    // hidden and the 40 life taken as at a normal end.
    GAME_Tick(0);
    EXPECT_EQ(hero->coupled, nullptr);
    EXPECT_EQ(hero->transform_charge, 0.0f);
    EXPECT_FALSE(Disabled(hero));
    EXPECT_FALSE(TreeHidden(hero->node));
    EXPECT_TRUE(Disabled(form));
    EXPECT_TRUE(TreeHidden(form->node));
    // Within 50 of the form's place, not exactly on it.
    EXPECT_NEAR(hero->position[0], 250.0, 50.0);
    EXPECT_NEAR(hero->position[2], -350.0, 50.0);
    EXPECT_EQ(hero->life, life - 40.0f);
}

TEST_F(SpcTest, TheSwayTurnsTheSteeredActorInItsFlyingMoves)
{
    ActorRecord *hero = Hero();
    ASSERT_NE(MakeForm(), nullptr);
    struct Case {
        const char *what;
        bool strong;
        int32_t anim;
        double factor;
        double heading, pitch; // shares of steering x min(factor, 3) added
    };
    const Case cases[] = {
        {"strong turn, 2", true, 2, 1.0, 0.2, 0.0},
        {"strong turn, 5", true, 5, 1.0, 0.2, 0.0},
        {"4 without strong turn", false, 4, 1.0, 0.0, 0.0},
        {"strong turn, 3 at 2.5", true, 3, 2.5, 0.2, 0.0},
        {"8", false, 8, 2.5, 0.2, 0.2},
        {"9 is not 8", false, 9, 1.0, 0.0, 0.0},
        {"6", false, 6, 1.0, 0.2, 0.15},
        {"7 at 5.0, held to 3.0", true, 7, 5.0, 0.2, 0.15},
        {"standing", true, 0, 1.0, 0.0, 0.0},
    };
    // A fixed seed keeps the steering's draws the same from run to run.
    SYS_SRand(7);
    for (const Case &c : cases) {
        // One negative and one positive steering, so pushes in both directions are checked.
        for (float steering : {-41.5f, 37.25f}) {
            SCOPED_TRACE(std::string(c.what) + " steering " + std::to_string(steering));
            hero->flags[5] = c.strong ? ACTOR_F5_STRONG_TURN : 0;
            hero->current_anim = c.anim;
            // Known speeds before each move, so each push is measured from -3 and 2.
            hero->heading_speed = -3;
            hero->pitch_speed = 2;
            GAME_TimeFactor = c.factor;
            SPC_Steering = steering;
            SPC_MoveF27(hero);
            // The steering drifts first, by 8 % toward a draw of -70..70.
            EXPECT_NEAR(SPC_Steering, steering, 0.08 * (70.0 + std::fabs(steering)) + 1e-3);
            // The factor counts up to 3 only: a factor of 5 pushes as 3. With steering near 37.25
            // on 6 at factor 1 the heading is about -3 + 7.45, cut to 4.
            const double t = std::fmin(c.factor, 3.0);
            // Each sum is cut toward zero: -3 plus a push of -1.7 is -4.
            EXPECT_EQ(hero->heading_speed, trunc_i32(-3.0 + SPC_Steering * t * c.heading));
            EXPECT_EQ(hero->pitch_speed, trunc_i32(2.0 + SPC_Steering * t * c.pitch));
        }
    }
    GAME_TimeFactor = 1.0;

    // Without a form the steered actor sways all the same, from one draw: the same draw and turn as with
    // the form.
    const auto sway_from_seed = [&](ActorRecord *form) {
        SPC_F27 = form;
        hero->flags[5] = 0;
        hero->current_anim = 8;
        hero->heading_speed = -3;
        hero->pitch_speed = 2;
        SPC_Steering = 37.25f;
        SYS_SRand(11);
        SPC_MoveF27(hero);
        return std::vector<int64_t>{hero->heading_speed, hero->pitch_speed, int64_t(SYS_RandState()),
                                    int64_t(SPC_Steering * 1000.0f)};
    };
    ActorRecord *form = SPC_F27;
    const std::vector<int64_t> with_form = sway_from_seed(form);
    const std::vector<int64_t> without = sway_from_seed(nullptr);
    EXPECT_EQ(without, with_form);
    // Reseeding and drawing once must give the state the sway left, so the sway used exactly one
    // draw.
    SYS_SRand(11);
    SYS_Rand();
    EXPECT_EQ(uint32_t(without[2]), SYS_RandState()) << "one draw";
    // The heading speed moved from -3, so the sway really pushed it.
    EXPECT_NE(without[0], -3) << "the heading is pushed";
}

} // namespace
