// The scene triggers on a small level of our own: the copy of the project's sources, the distances, the
// questions about the world, every condition and every action. The actions all on one record, with the
// film they play, are in the film program's trigger tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fconv.h"
#include "core/game_frame.h"
#include "core/opt.h"
#include "core/que.h"
#include "core/sys.h"
#include "engine3d/object.h"
#include "interface/menj.h"
#include "tests/support/trigger_level.h"
#include "tests/world/trigger_fixture.h"
#include "world/actor.h"
#include "world/ai.h"
#include "world/cam.h"
#include "world/fx.h"
#include "world/inv.h"
#include "world/mis.h"
#include "world/phy.h"
#include "world/prj.h"
#include "world/tex.h"
#include "world/trg.h"
#include "world/zon.h"

namespace {

using namespace trigger_test;

// The five sources are loaded in one call and each is checked by its index in TRG_Records. The
// order passed to Sources therefore fixes which record each assertion reads: inactive, film,
// hidden film, damaged, flags.
TEST_F(TriggerTest, TheLoadCopiesActiveSourcesWithinTheirTables)
{
    TriggerSource inactive = Source(TRG_IF_NEAR_B, TRG_DO_GIVE_B, 1, 2);
    // With flags at 0 the source is inactive. Its film and period are set anyway, so the memcmp
    // below shows that none of them reach the record.
    inactive.flags = 0;
    inactive.film = "intro.hnm";
    inactive.period = 5;
    // The film record sets every copied field to a distinct value (15, 3, 4, 11, 7). A field
    // landing in the wrong slot of the record would then fail its own check.
    TriggerSource film = Source(TRG_IF_ONCE_TIMER, TRG_DO_SHOW_B, 15, 4);
    film.element_a2 = 3;
    film.zone = 11;
    film.event = 7;
    film.film = "intro.hnm";
    film.period = 2;
    // This is a whole copy of the film source with only the film name changed. Record 2 can then
    // differ from record 1 in the film field alone.
    TriggerSource hidden_film = film;
    // The explicit length of 4 keeps the leading NUL and the three bytes after it. Building the
    // string from a char pointer would stop at the NUL and give an empty name.
    hidden_film.film = std::string("\0abc", 4);
    // The assertions on record 3 describe its expected result after the load. Every index reads
    // -1, the 16-byte film field is filled with letters and has no terminator, and the countdown
    // is 2.4e9 frames.
    const TriggerSource damaged = kalder_test::DamagedTrigger();
    TriggerSource flags = Source(0, 0);
    flags.flags = 0x81;
    Sources({inactive, film, hidden_film, damaged, flags});

    // A value-initialised TRG_Record is all zero bytes, so memcmp against it checks every field of
    // the untouched record at once, padding included.
    const TRG_Record zero{};
    EXPECT_EQ(std::memcmp(&TRG_Records[0], &zero, sizeof zero), 0) << "an inactive source stays all zero";
    const TRG_Record &r = TRG_Records[1];
    EXPECT_EQ(r.element_a, 15);
    EXPECT_EQ(r.element_a2, 3);
    EXPECT_EQ(r.element_b, 4);
    EXPECT_EQ(r.zone, 11);
    EXPECT_EQ(r.event_argument, 7);
    EXPECT_EQ(r.conditions, TRG_IF_ONCE_TIMER);
    EXPECT_EQ(r.actions, TRG_DO_SHOW_B);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_STREQ(r.film, "intro.hnm");
    // The period is stored in seconds and the countdown in frames at 30 per second: 2 s × 30 = 60.
    // The same rate gives the 60-tick first firing in the timer test.
    EXPECT_EQ(r.period, 2.0f);
    EXPECT_EQ(r.countdown, 60.0f);
    // All 16 bytes are compared, not only up to the first NUL. This means the bytes after the
    // leading NUL must be zeroed too, and not copied over as they were.
    EXPECT_EQ(std::string(TRG_Records[2].film, 16), std::string(16, '\0')) << "a film field starting with NUL is none";
    const TRG_Record &d = TRG_Records[3];
    EXPECT_EQ(d.element_a, -1);
    EXPECT_EQ(d.element_a2, -1);
    EXPECT_EQ(d.element_b, -1);
    EXPECT_EQ(d.zone, -1);
    // Building the string with an explicit 16 reads exactly the field's bytes. The comparison
    // therefore works even though no terminator falls inside the field.
    EXPECT_EQ(std::string(d.film, 16), "ABCDEFGHIJKLMNOP");
    // 80,000,000 s × 30 gives 2,400,000,000 frames, which is above INT32_MAX (2,147,483,647). An
    // int32 product would wrap negative. A float holds this value exactly, because at this size
    // floats are spaced 256 apart and 2.4e9 is a multiple of 256.
    EXPECT_EQ(d.countdown, 2.4e9f) << "80,000,000 s in frames, neither wrapped nor negative";
    EXPECT_GT(d.countdown, 0.0f);
    // 0x81 sets bit 0 and bit 7. Both survive the load, so the load does not reduce the flags to
    // the active bit.
    EXPECT_EQ(TRG_Records[4].flags, 0x81u) << "the flags are copied whole";

    // The exits-unlocked flag goes back to 0 at every load.
    Sources({Source(0, TRG_DO_UNLOCK_EXITS)});
    // A source with no conditions fires on its first evaluation, which sets the exits-unlocked
    // flag. TRG_Load then clears the flag while the same source stays loaded.
    TRG_Evaluate(Hero());
    EXPECT_EQ(TRG_ExitsUnlocked(), 1);
    TRG_Load();
    EXPECT_EQ(TRG_ExitsUnlocked(), 0);
}

// This is a plain TEST with no fixture: both distance predicates take two ActorRecords directly
// and need no loaded level.
TEST(TriggerDistance, TouchingAndMeetingInSinglePrecision)
{
    // The fields touching and meeting hold the values that TRG_Touching and TRG_Meeting are
    // expected to return for the pair.
    struct Row {
        const char *name;
        double ax, bx;
        int32_t radius_a, radius_b;
        int32_t touching, meeting;
    };
    // 16,777,217.5 lies above 2^24 (16,777,216), where floats are spaced 2 apart, so it cannot
    // survive a float conversion. The value 16,776,817.9 lies below 2^24, where the spacing is 1,
    // and rounds to 16,776,818. Swapping which actor holds big therefore shows which of the two
    // positions is converted.
    const double big = 16777217.5;
    // The rows pin the thresholds. Both answers hold at 399 and fail at 400, so the test is
    // strictly below 400. Only TRG_Meeting widens when either radius exceeds 200: it then reaches
    // 549 but not 551. A radius of exactly 200 does not widen it.
    const Row rows[] = {
        {"399", 0.0, 399.0, 0, 0, 1, 1},
        {"400 is not within", 0.0, 400.0, 0, 0, 0, 0},
        {"401", 0.0, 401.0, 0, 0, 0, 0},
        {"549, the first wider than 200", 0.0, 549.0, 201, 0, 0, 1},
        {"549, the second wider than 200", 0.0, 549.0, 0, 201, 0, 1},
        {"551 wide", 0.0, 551.0, 201, 201, 0, 0},
        {"549 with radius 200", 0.0, 549.0, 200, 200, 0, 0},
        // 399.6 apart, but the first's x as a float is 16,777,218: 400.1 apart.
        {"the first rounded away", big, big - 399.6, 0, 0, 0, 0},
        // The second keeps its double: 16,776,818 - 16,777,217.5 is 399.5.
        {"the second kept exact", big - 399.6, big, 0, 0, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ActorRecord a{}, b{};
        a.position[0] = row.ax;
        b.position[0] = row.bx;
        // Both y values are equal and z stays zero from the value-initialisation, so only the x
        // gap of each row separates the two actors.
        a.position[1] = b.position[1] = 140.0;
        a.radius = row.radius_a;
        b.radius = row.radius_b;
        EXPECT_EQ(TRG_Touching(&a, &b), row.touching);
        EXPECT_EQ(TRG_Meeting(&a, &b), row.meeting);
    }
}

TEST_F(TriggerTest, TheWorldQuestionsCountEnemiesAndDisabledActors)
{
    ActorRecord *c1 = Actor(tl::kCreature);
    ActorRecord *c2 = Actor(tl::kCreature2);
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    ASSERT_NE(Actor(tl::kBox), nullptr);
    // tl::kAbsent is an element with no loaded actor. TRG_FindActor must return nullptr for a null
    // argument rather than read through it.
    EXPECT_EQ(Actor(tl::kAbsent), nullptr) << "an element not loaded has no actor";
    EXPECT_EQ(TRG_FindActor(nullptr), nullptr);
    // Each actor's definition points into PRJ_Current->elements at its own element index. This
    // ties the actor found back to its element.
    EXPECT_EQ(c1->definition, &PRJ_Current->elements[tl::kCreature]);
    // This is an ASSERT because each row below clears one of these two bits and expects the answer
    // to flip. That only tests something if both bits start set.
    ASSERT_TRUE((c1->flags[1] & ACTOR_F1_AI) != 0 && (c1->flags[1] & ACTOR_F1_TEAM) != 0);

    struct Row {
        const char *name;
        std::function<void(ActorRecord *)> first;
        int32_t no_enemy;
    };
    const Row rows[] = {
        {"disabled", [](ActorRecord *a) { a->flags[3] |= ACTOR_F3_DISABLED; }, 1},
        {"dead", [](ActorRecord *a) { a->life = 0.0f; }, 1},
        {"same camp", [](ActorRecord *a) { a->flags[1] &= uint8_t(~ACTOR_F1_TEAM); }, 1},
        {"not AI-driven", [](ActorRecord *a) { a->flags[1] &= uint8_t(~ACTOR_F1_AI); }, 1},
        {"a living enemy", [](ActorRecord *) {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The snapshots of both creatures are restored after each row, so one row's change cannot
        // leak into the next row.
        const ActorRecord k1 = *c1, k2 = *c2;
        // With the second creature's life below zero, TRG_NoEnemyLeft depends on the first
        // creature alone. The "dead" row shows that a life of exactly 0 also counts it out.
        c2->life = -5.0f; // the other one always counts out
        row.first(c1);
        EXPECT_EQ(TRG_NoEnemyLeft(Hero()), row.no_enemy);
        *c1 = k1;
        *c2 = k2;
    }

    // For each n from 0 to 3, the first n of box, creature and second creature are disabled and
    // the rest are enabled. The actor the load already leaves disabled adds one more. At n = 1 the
    // total is 2, so FewDisabled2 still holds and FewDisabled1 no longer does.
    ActorRecord *candidates[3] = {Actor(tl::kBox), c1, c2};
    for (int n = 0; n <= 3; n++) {
        SCOPED_TRACE(n);
        for (int i = 0; i < 3; i++) {
            // The bit is cleared before it is set, so each n sets the exact state instead of
            // adding to the state left by the previous n.
            candidates[i]->flags[3] = uint8_t((candidates[i]->flags[3] & ~ACTOR_F3_DISABLED) | (i < n ? ACTOR_F3_DISABLED : 0));
        }
        // The hero's stand-in waits disabled from the load on, and counts.
        EXPECT_EQ(TRG_FewDisabled2(), n + 1 <= 2 ? 1 : 0);
        // FewDisabled1 holds only at n = 0, when the one actor disabled by the load is the only
        // disabled actor.
        EXPECT_EQ(TRG_FewDisabled1(), n + 1 <= 1 ? 1 : 0);
    }
}

TEST_F(TriggerTest, CharactersATriggerShowsLaterStartHidden)
{
    struct Row {
        const char *name;
        std::vector<TriggerSource> triggers;
        std::vector<int32_t> hidden; // elements
    };
    // An inactive record naming B with a show action. The "inactive" row expects it to hide
    // nothing at load.
    TriggerSource inactive = Source(0, TRG_DO_SHOW_B, -1, tl::kCreature);
    inactive.flags = 0;
    // Only an active record carrying TRG_DO_SHOW_B hides its B at load. Hide and give actions on
    // the same B leave it visible, and TRG_DO_SHOW_ALL hides all four listed elements. The hero is
    // never hidden.
    const Row rows[] = {
        {"show B", {Source(TRG_IF_NEAR_B, TRG_DO_SHOW_B, -1, tl::kCreature)}, {tl::kCreature}},
        {"inactive", {inactive}, {}},
        {"other actions on B", {Source(0, TRG_DO_HIDE_B | TRG_DO_GIVE_B, -1, tl::kCreature)}, {}},
        {"show all", {Source(TRG_IF_NEAR_B, TRG_DO_SHOW_ALL)}, {tl::kBox, tl::kCreature, tl::kCreature2, tl::kCrystal}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The hiding happens at load, so each row reloads the whole level with its own trigger
        // list.
        Load(kalder_test::TriggerLevelRecord(), row.triggers);
        for (int32_t e : {tl::kBox, tl::kCreature, tl::kCreature2, tl::kCrystal}) {
            SCOPED_TRACE(e);
            const ActorRecord *a = Actor(e);
            ASSERT_NE(a, nullptr);
            const bool hidden = std::find(row.hidden.begin(), row.hidden.end(), e) != row.hidden.end();
            // The actor's disabled flag and its node tree's hidden state must both agree with the
            // row.
            EXPECT_EQ(Disabled(a), hidden);
            EXPECT_EQ(TreeHidden(a->node), hidden);
        }
        EXPECT_FALSE(Disabled(Hero()));
    }
}

TEST_F(TriggerTest, APathATriggerShowsIsBuiltByTheTrigger)
{
    // The lambda runs at once. It loads the level with no triggers and keeps that field count as
    // the baseline.
    const int32_t plain_fields = [this] {
        Load(kalder_test::TriggerLevelRecord());
        return PHY_FieldCount;
    }();
    // With a period of 1 s the countdown is 30 frames. The zone ties the path to the show record.
    TriggerSource show = Source(TRG_IF_ONCE_TIMER, TRG_DO_SHOW_B, -1, tl::kCreature);
    show.zone = tl::kPathZone;
    show.period = 1;
    Load(kalder_test::TriggerLevelRecord(), {show});
    // The path zone is not built at load, while zone 1 is. That leaves the count two fields below
    // the baseline.
    EXPECT_EQ(TRG_ZoneBuiltAtLoad(tl::kPathZone), 0);
    EXPECT_EQ(TRG_ZoneBuiltAtLoad(1), 1);
    EXPECT_EQ(PHY_FieldCount, plain_fields - 2) << "the path's two segments wait for the trigger";
    // 30 updates at a time factor of 1 run down the 30-frame countdown, so the record fires on the
    // last of them.
    for (int tick = 0; tick < 30; tick++) {
        TRG_Update(Hero());
    }
    EXPECT_TRUE(Fired(0));
    EXPECT_EQ(PHY_FieldCount, plain_fields);
    // The zone's handle is the last field index, count - 1. The path's fields are therefore
    // appended at the end of PHY_Fields.
    EXPECT_EQ(PRJ_Current->zones[tl::kPathZone].field_handle, PHY_FieldCount - 1);
    EXPECT_FALSE(Disabled(Actor(tl::kCreature)));
    EXPECT_FALSE(TreeHidden(Actor(tl::kCreature)->node));
}

// Every condition bit, with its element present, disabled, dead, missing and not loaded where that
// applies. The action (unlocking the exits) shows whether the record fired.
TEST_F(TriggerTest, EachConditionHoldsOnlyInItsOwnCase)
{
    using Setup = std::function<void(ActorRecord *hero, ActorRecord *c1, ActorRecord *c2)>;
    struct Row {
        const char *name;
        TriggerSource trigger;
        Setup setup;
        bool fires;
    };
    // near(d) returns a setup that places the first creature d units from the hero. Rows can then
    // state only the distance.
    const auto near = [](double d) { return [d](ActorRecord *h, ActorRecord *c1, ActorRecord *) { TriggerLevel::PlaceFrom(c1, h, d); }; };
    const auto none = [](ActorRecord *, ActorRecord *, ActorRecord *) {};
    const uint32_t go = TRG_DO_UNLOCK_EXITS;
    const int32_t c = tl::kCreature, c2 = tl::kCreature2, absent = tl::kAbsent;
    // A condition whose element is -1 or not loaded holds rather than blocks, as every "missing"
    // and "not loaded" row shows. A disabled element blocks, with two exceptions: pursuit-on-sight
    // keeps a disabled B near, and a disabled A counts as unhurt.
    const Row rows[] = {
        {"no conditions", Source(0, go), none, true},
        {"touch A at 399", Source(TRG_IF_TOUCH_A, go, c), near(399.0), true},
        {"touch A at 401", Source(TRG_IF_TOUCH_A, go, c), near(401.0), false},
        {"touch A disabled", Source(TRG_IF_TOUCH_A, go, c),
         [](ActorRecord *h, ActorRecord *c1, ActorRecord *) {
             TriggerLevel::PlaceFrom(c1, h, 10.0);
             c1->flags[3] |= ACTOR_F3_DISABLED;
         },
         false},
        {"touch A missing", Source(TRG_IF_TOUCH_A, go, -1), none, true},
        {"touch A not loaded", Source(TRG_IF_TOUCH_A, go, absent), none, true},
        {"A dead", Source(TRG_IF_A_DEAD, go, c), [](ActorRecord *, ActorRecord *c1, ActorRecord *) { c1->life = 0.0f; }, true},
        {"A alive", Source(TRG_IF_A_DEAD, go, c), [](ActorRecord *, ActorRecord *c1, ActorRecord *) { c1->life = 0.5f; }, false},
        {"A dead but disabled", Source(TRG_IF_A_DEAD, go, c),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *) {
             c1->life = 0.0f;
             c1->flags[3] |= ACTOR_F3_DISABLED;
         },
         false},
        {"A dead, missing", Source(TRG_IF_A_DEAD, go, -1), none, true},
        {"A dead, not loaded", Source(TRG_IF_A_DEAD, go, absent), none, true},
        {"no enemy, two alive", Source(TRG_IF_NO_ENEMY, go), none, false},
        {"no enemy, both dead", Source(TRG_IF_NO_ENEMY, go),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *c2a) { c1->life = c2a->life = 0.0f; }, true},
        {"has A, missing", Source(TRG_IF_HAS_A, go, -1), none, true},
        {"has A, not carried", Source(TRG_IF_HAS_A, go, tl::kCrystal), none, false},
        {"lacks A, not carried", Source(TRG_IF_LACKS_A, go, tl::kCrystal), none, true},
        {"lacks B, not carried", Source(TRG_IF_LACKS_B, go, -1, tl::kCrystal), none, true},
        {"near B at 399", Source(TRG_IF_NEAR_B, go, -1, c), near(399.0), true},
        {"near B at 549, wide", Source(TRG_IF_NEAR_B, go, -1, c),
         [](ActorRecord *h, ActorRecord *c1, ActorRecord *) {
             // A radius of 201 at 549 units matches the wider reach of TRG_Meeting. Touch A fails
             // at 401 like TRG_Touching does.
             c1->radius = 201;
             TriggerLevel::PlaceFrom(c1, h, 549.0);
         },
         true},
        {"near B at 401", Source(TRG_IF_NEAR_B, go, -1, c), near(401.0), false},
        {"near B disabled", Source(TRG_IF_NEAR_B, go, -1, c),
         [](ActorRecord *h, ActorRecord *c1, ActorRecord *) {
             TriggerLevel::PlaceFrom(c1, h, 10.0);
             c1->flags[3] |= ACTOR_F3_DISABLED;
         },
         false},
        {"near B disabled but kept on sight", Source(TRG_IF_NEAR_B, go, -1, c),
         [](ActorRecord *h, ActorRecord *c1, ActorRecord *) {
             TriggerLevel::PlaceFrom(c1, h, 10.0);
             c1->flags[3] |= ACTOR_F3_DISABLED;
             // The pursuit-on-sight bit lets a disabled B still count as near.
             c1->flags[4] |= ACTOR_F4_PURSUIT_ON_SIGHT;
         },
         true},
        {"near B missing", Source(TRG_IF_NEAR_B, go, -1, -1), none, true},
        {"near B not loaded", Source(TRG_IF_NEAR_B, go, -1, absent), none, true},
        {"A near B", Source(TRG_IF_A_NEAR_B, go, c, c2),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *c2a) { TriggerLevel::PlaceFrom(c2a, c1, 300.0); }, true},
        {"A far from B", Source(TRG_IF_A_NEAR_B, go, c, c2), none, false},
        {"A near B, A not loaded", Source(TRG_IF_A_NEAR_B, go, absent, c2), none, true},
        {"A unhurt", Source(TRG_IF_A_UNHURT, go, c), none, true},
        {"A unhurt, not loaded", Source(TRG_IF_A_UNHURT, go, absent), none, true},
        {"A hurt", Source(TRG_IF_A_UNHURT, go, c), [](ActorRecord *, ActorRecord *c1, ActorRecord *) { c1->life = 90.0f; }, false},
        {"A hurt but disabled", Source(TRG_IF_A_UNHURT, go, c),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *) {
             c1->life = 90.0f;
             c1->flags[3] |= ACTOR_F3_DISABLED;
         },
         true},
        {"few disabled (2), none", Source(TRG_IF_FEW_DISABLED_2, go), none, true},
        {"few disabled (2), three", Source(TRG_IF_FEW_DISABLED_2, go),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *c2a) {
             c1->flags[3] |= ACTOR_F3_DISABLED;
             c2a->flags[3] |= ACTOR_F3_DISABLED;
             // Box and both creatures, plus the actor the load leaves disabled, make four disabled
             // actors, which is more than two.
             TriggerLevel::Actor(tl::kBox)->flags[3] |= ACTOR_F3_DISABLED;
         },
         false},
        // The hero's stand-in is disabled from the load on: one already.
        {"few disabled (1), the stand-in alone", Source(TRG_IF_FEW_DISABLED_1, go), none, true},
        {"few disabled (1), the stand-in and one", Source(TRG_IF_FEW_DISABLED_1, go),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *) { c1->flags[3] |= ACTOR_F3_DISABLED; }, false},
        {"few disabled (1), two", Source(TRG_IF_FEW_DISABLED_1, go),
         [](ActorRecord *, ActorRecord *c1, ActorRecord *c2a) {
             c1->flags[3] |= ACTOR_F3_DISABLED;
             c2a->flags[3] |= ACTOR_F3_DISABLED;
         },
         false},
    };
    ActorRecord *c1 = Actor(c);
    ActorRecord *c2a = Actor(c2);
    // Snapshots of the four actors the setups change (life, flags, radius, position). They are
    // restored before each row.
    const ActorRecord k1 = *c1, k2 = *c2a, kh = *Hero(), kb = *Actor(tl::kBox);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        *c1 = k1;
        *c2a = k2;
        *Hero() = kh;
        *Actor(tl::kBox) = kb;
        row.setup(Hero(), c1, c2a);
        Sources({row.trigger});
        TRG_Evaluate(Hero());
        // Unlocking the exits ends the record, so a row that fires must also leave the record
        // inactive, and one that does not fire leaves it active.
        EXPECT_EQ(Fired(0), row.fires);
        EXPECT_EQ(TRG_ExitsUnlocked(), row.fires ? 1 : 0);
        EXPECT_EQ(Active(0), !row.fires);
    }
}

TEST_F(TriggerTest, TouchingTakesAEvenWhenALaterConditionFails)
{
    ActorRecord *a = Actor(tl::kCreature);
    // At 100 units the creature is within touching distance of the hero.
    TriggerLevel::PlaceFrom(a, Hero(), 100.0);
    // The second creature is a living enemy, so "no enemy" fails after A was taken.
    Sources({Source(TRG_IF_TOUCH_A | TRG_IF_NO_ENEMY, TRG_DO_UNLOCK_EXITS, tl::kCreature)});
    TRG_Evaluate(Hero());
    // The conditions are taken in order and touching has its effect at once. A is consumed
    // (disabled, hidden, life 0) even though the failing no-enemy check keeps the record from
    // firing.
    EXPECT_FALSE(Fired(0));
    EXPECT_TRUE(Active(0));
    EXPECT_TRUE(Disabled(a));
    EXPECT_TRUE(TreeHidden(a->node));
    EXPECT_EQ(a->life, 0.0f);
    // Now A is disabled: the trigger waits for ever.
    Actor(tl::kCreature2)->life = 0.0f;
    TRG_Evaluate(Hero());
    // No-enemy now holds, but touching A fails because A is disabled, so the record stays unfired.
    EXPECT_FALSE(Fired(0));

    // Kept on sight: touched, but left in place.
    Load(kalder_test::TriggerLevelRecord());
    a = Actor(tl::kCreature);
    // With pursuit-on-sight set, the touch counts without consuming A. Its life stays at the
    // loaded 100 and it stays enabled.
    a->flags[4] |= ACTOR_F4_PURSUIT_ON_SIGHT;
    TriggerLevel::PlaceFrom(a, Hero(), 100.0);
    Sources({Source(TRG_IF_TOUCH_A, TRG_DO_UNLOCK_EXITS, tl::kCreature)});
    TRG_Evaluate(Hero());
    EXPECT_TRUE(Fired(0));
    EXPECT_FALSE(Disabled(a));
    EXPECT_EQ(a->life, 100.0f);
}

TEST_F(TriggerTest, TimersCountGameFrames)
{
    struct Row {
        const char *name;
        uint32_t conditions;
        int32_t period;
        double factor;
        std::vector<int> fired; // ticks (from 1) within the first 130; empty: every tick
    };
    // A period of 2 s is 60 frames. A time factor of 2 runs the countdown down two frames per
    // tick, so it ends at tick 30. A repeating timer re-arms after each firing and fires again at
    // 60, 120 or every 30. A period of 0 fires on every tick.
    const Row rows[] = {
        {"one shot of 2 s", TRG_IF_ONCE_TIMER, 2, 1.0, {60}},
        {"one shot of 2 s at factor 2", TRG_IF_ONCE_TIMER, 2, 2.0, {30}},
        {"repeating every 2 s", TRG_IF_REPEAT_TIMER, 2, 1.0, {60, 120}},
        {"repeating at factor 2", TRG_IF_REPEAT_TIMER, 2, 2.0, {30, 60, 90, 120}},
        {"one shot of 0 s never waits", TRG_IF_ONCE_TIMER, 0, 1.0, {}},
        {"repeating of 0 s never waits", TRG_IF_REPEAT_TIMER, 0, 1.0, {}},
        // A record without timer bits still runs its countdown down, but nothing waits for it.
        {"no condition with a period", 0, 2, 1.0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Slowing B does not end the record, so a repeating timer shows each of its runs.
        TriggerSource t = Source(row.conditions, TRG_DO_SLOW_B, -1, tl::kCreature);
        t.period = row.period;
        Sources({t});
        GAME_TimeFactor = row.factor;
        std::vector<int> fired;
        for (int tick = 1; tick <= 130; tick++) {
            TRG_Update(Hero());
            // Fired(0) is read after every update, so it must report only the update just run.
            // Otherwise a repeating timer would list every tick after its first firing.
            if (Fired(0)) {
                fired.push_back(tick);
            }
        }
        if (row.fired.empty()) {
            EXPECT_EQ(fired.size(), 130u) << "fires on every tick";
        } else {
            EXPECT_EQ(fired, row.fired);
        }
    }
}

TEST_F(TriggerTest, NothingRunsDuringAFade)
{
    Sources({Source(0, TRG_DO_UNLOCK_EXITS)});
    // A nonzero fade timer makes TRG_Update skip every record. Nothing fires, TRG_LastFired reads
    // 0, and the record stays active.
    GAME_FadeTimer = 3.0f;
    TRG_Update(Hero());
    EXPECT_EQ(TRG_LastFired, 0u);
    EXPECT_EQ(TRG_ExitsUnlocked(), 0);
    EXPECT_TRUE(Active(0));
    GAME_FadeTimer = 0.0f;
    // Once the fade is back to 0, the same waiting record fires on the next update.
    TRG_Update(Hero());
    EXPECT_EQ(TRG_ExitsUnlocked(), 1);
}

// One row per action bit: the world after the tick, and whether the record ended.
TEST_F(TriggerTest, EachActionChangesTheWorldAndEndsAsItShould)
{
    using Hook = std::function<void(ActorRecord *a, ActorRecord *b)>;
    // The before hook prepares the world and the after hook checks it. Both get the actors for a
    // and b, which are null where a row passes -1. ended is the expected inactivity of record 0.
    struct Row {
        const char *name;
        uint32_t actions;
        int32_t a, b, zone;
        Hook before;
        Hook after;
        bool ended;
    };
    const int32_t c = tl::kCreature, c2 = tl::kCreature2;
    const auto nothing = [](ActorRecord *, ActorRecord *) {};
    // This is static because the row hooks are captureless lambdas. A static local is reachable
    // from them without a capture, which lets the path rows pass the count from before to after.
    static int32_t fields;
    // Every row's record has no conditions, so it fires on the first update. Actions that cannot
    // act end the record anyway in some cases, such as rallying a missing B, and leave it active
    // in others, such as hiding a B already disabled or moving with both missing.
    const Row rows[] = {
        {"hurt", TRG_DO_HURT, -1, -1, -1, [](ActorRecord *, ActorRecord *) { TriggerLevel::Hero()->life = 500.0f; },
         [](ActorRecord *, ActorRecord *) {
             // The hurt action takes 120 life from the hero: 500 - 120 = 380.
             EXPECT_EQ(TriggerLevel::Hero()->life, 380.0f);
         },
         true},
        {"slow all", TRG_DO_SLOW_ALL, -1, c, -1, nothing,
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_EQ(TriggerLevel::Hero()->slow_time, 2000.0f) << "the hero too";
             EXPECT_EQ(b->slow_time, 2000.0f);
             EXPECT_EQ(b->slow_factor, 0.3f);
         },
         true},
        {"unslow all", TRG_DO_UNSLOW_ALL, -1, c, -1, [](ActorRecord *, ActorRecord *b) { b->slow_time = 450.0f; },
         [](ActorRecord *, ActorRecord *b) { EXPECT_EQ(b->slow_time, 0.0f); }, true},
        {"rally a dead B", TRG_DO_RALLY_B, -1, c, -1,
         [](ActorRecord *, ActorRecord *b) {
             b->current_anim = 50;
             b->life = 0.0f;
             // The setup puts the dead B mid-animation with a held action, so each of these must
             // be reset by the rally.
             b->flags[0] &= uint8_t(~ACTOR_F0_ANIM_ENDED);
             b->flags[2] |= ACTOR_F2_ACTION_HELD;
         },
         [](ActorRecord *, ActorRecord *b) {
             // A dead B comes back at 100 life, while the next row shows a living B keeps its life
             // (55). B's team bit is cleared, moving it to the hero's camp.
             EXPECT_EQ(b->life, 100.0f);
             EXPECT_EQ(b->current_anim, 0);
             EXPECT_NE(b->flags[0] & ACTOR_F0_ANIM_ENDED, 0);
             EXPECT_EQ(b->flags[2] & ACTOR_F2_ACTION_HELD, 0);
             EXPECT_EQ(b->flags[1] & ACTOR_F1_TEAM, 0) << "the hero's camp";
             EXPECT_EQ(TRG_NoEnemyLeft(TriggerLevel::Hero()), 0) << "the other creature is still an enemy";
             // Regrouped: a squad of its new camp, not the other creature's.
             const ActorRecord *other = TriggerLevel::Actor(tl::kCreature2);
             EXPECT_NE(b->group_parent, nullptr);
             EXPECT_NE(other->group_parent, nullptr);
             // After the rally, both creatures have squads but not the same one. This shows the
             // groups were rebuilt by camp.
             EXPECT_NE(b->group_parent, other->group_parent);
         },
         true},
        {"rally a living B", TRG_DO_RALLY_B, -1, c, -1, [](ActorRecord *, ActorRecord *b) { b->life = 55.0f; },
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_EQ(b->life, 55.0f);
             EXPECT_EQ(b->flags[1] & ACTOR_F1_TEAM, 0);
         },
         true},
        {"rally, B missing", TRG_DO_RALLY_B, -1, -1, -1, nothing, nothing, true},
        {"slow B", TRG_DO_SLOW_B, -1, c, -1, nothing,
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_EQ(b->slow_time, 450.0f);
             EXPECT_EQ(b->slow_factor, 0.2f);
             // The action adds 10 life each time: 100 from the load becomes 110.
             EXPECT_EQ(b->life, 110.0f);
             // It stays on: every tick its conditions hold, B gains 10 more.
             TRG_Update(TriggerLevel::Hero());
             // The record has no conditions and stays active, so the second update fires it again
             // and life reaches 120.
             EXPECT_EQ(TRG_LastFired, 1u);
             EXPECT_EQ(b->life, 120.0f);
         },
         false},
        {"show a disabled B", TRG_DO_SHOW_B, -1, c, -1,
         [](ActorRecord *, ActorRecord *b) {
             b->flags[3] |= ACTOR_F3_DISABLED;
             // Hiding the tree and moving B to the origin copy what a load leaves. The later check
             // at its start position then proves the show moved it back.
             Hide_Obj_Tree(b->node);
             TriggerLevel::Place(b, 0, 0, 0);
             ASSERT_FALSE(BallFollows(b));
             // As a load leaves a character hidden for a trigger: out of the groups.
             AI_BuildGroups();
             EXPECT_FALSE(Grouped(b));
         },
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_FALSE(Disabled(b));
             EXPECT_FALSE(TreeHidden(b->node));
             EXPECT_EQ(b->position[2], double(tl::kCreatureStart[2])) << "back at its start";
             EXPECT_TRUE(BallFollows(b)) << "a glow ball rises with it";
             EXPECT_TRUE(Grouped(b)) << "regrouped: the AI steps it again";
             EXPECT_NE(b->group_parent, nullptr);
         },
         true},
        {"show an enabled dead B", TRG_DO_SHOW_B, -1, c, -1,
         [](ActorRecord *, ActorRecord *b) {
             b->current_anim = 50;
             TriggerLevel::Place(b, 0, 0, 0);
         },
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_EQ(b->current_anim, 0);
             EXPECT_FALSE(Disabled(b));
             EXPECT_EQ(b->position[2], double(tl::kCreatureStart[2]));
         },
         true},
        {"show B with its path", TRG_DO_SHOW_B, -1, c, tl::kPathZone, [](ActorRecord *, ActorRecord *) { fields = PHY_FieldCount; },
         [](ActorRecord *, ActorRecord *) {
             // Two fields are appended, at indices fields and fields + 1. The zone keeps the
             // second one, like the handle check in the path test.
             EXPECT_EQ(PHY_FieldCount, fields + 2);
             EXPECT_EQ(PRJ_Current->zones[tl::kPathZone].field_handle, fields + 1);
         },
         true},
        {"hide B and its path", TRG_DO_HIDE_B, -1, c, tl::kPathZone,
         [](ActorRecord *, ActorRecord *b) {
             // Walking the path builds its two fields before the count is taken, so the last two
             // indices, fields - 1 and fields - 2, are the path's segments.
             ZON_WalkPath(&PRJ_Current->zones[tl::kPathZone]);
             fields = PHY_FieldCount;
             EXPECT_TRUE(Grouped(b));
         },
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_TRUE(Disabled(b));
             EXPECT_TRUE(TreeHidden(b->node));
             EXPECT_FALSE(Grouped(b)) << "regrouped without it";
             EXPECT_EQ(PHY_Fields[fields - 1].active, 0);
             EXPECT_EQ(PHY_Fields[fields - 2].active, 0);
             // Field 0 is the gravity field, and hiding the path must leave it active.
             EXPECT_EQ(PHY_Fields[0].active, 1) << "gravity stays";
         },
         true},
        {"hide, the path's handle none", TRG_DO_HIDE_B, -1, -1, tl::kPathZone,
         [](ActorRecord *, ActorRecord *) { PRJ_Current->zones[tl::kPathZone].field_handle = -1; },
         [](ActorRecord *, ActorRecord *) {
             for (int32_t i = 0; i < PHY_FieldCount; i++) {
                 EXPECT_EQ(PHY_Fields[i].active, 1) << i;
             }
         },
         true},
        {"hide a disabled B, no zone", TRG_DO_HIDE_B, -1, c, -1,
         [](ActorRecord *, ActorRecord *b) { b->flags[3] |= ACTOR_F3_DISABLED; }, nothing, false},
        {"first timer", TRG_DO_TIMER1_B, -1, c, -1, nothing,
         [](ActorRecord *, ActorRecord *b) { EXPECT_EQ(b->pursuit_range, 50000); }, true},
        {"second timer", TRG_DO_TIMER2_B, -1, c, -1, nothing,
         [](ActorRecord *, ActorRecord *b) {
             EXPECT_EQ(b->sight_radius, 40000);
             EXPECT_NE(b->flags[4] & ACTOR_F4_SEES_ALL_ROUND, 0);
         },
         true},
        {"mark", TRG_DO_MARK_B, -1, c, -1, nothing,
         [](ActorRecord *, ActorRecord *b) { EXPECT_NE(b->flags[5] & ACTOR_F5_FOLLOWS_HERO, 0); }, true},
        {"give B", TRG_DO_GIVE_B, -1, tl::kCrystal, -1, nothing,
         [](ActorRecord *, ActorRecord *b) {
             // The gift is stored under B's node name, in slot 0 because the load leaves the
             // inventory empty.
             EXPECT_EQ(INV_Has(TriggerLevel::Hero(), b->node_name), 1);
             EXPECT_STREQ(INV_Data.names[0], b->node_name);
             // The HUD is told of the item by name.
             const std::vector<MGM_Event> events = MenjEvents();
             ASSERT_EQ(events.size(), 1u);
             EXPECT_EQ(events[0].type, MENJ_PICKUP);
             // The event carries a handle in a, and MENJ_PostedName turns that handle back into
             // the posted name.
             EXPECT_STREQ(MENJ_PostedName(events[0].a), b->node_name);
         },
         true},
        {"move B to A", TRG_DO_MOVE_B_TO_A, c2, c, -1, nothing,
         [](ActorRecord *a, ActorRecord *b) {
             // B lands 100 units off A on x and z at A's height. B's scene node, however, goes to
             // A's exact position, truncated to int32.
             EXPECT_EQ(b->position[0], a->position[0] + 100.0);
             EXPECT_EQ(b->position[1], a->position[1]);
             EXPECT_EQ(b->position[2], a->position[2] + 100.0);
             int32_t node[3];
             Get_Obj_Pos(b->node, node);
             EXPECT_EQ(node[0], int32_t(a->position[0])) << "the node goes to A itself";
             EXPECT_EQ(node[2], int32_t(a->position[2]));
         },
         true},
        {"move, both missing", TRG_DO_MOVE_B_TO_A, -1, -1, -1, nothing, nothing, false},
        {"show all", TRG_DO_SHOW_ALL, -1, -1, -1,
         [](ActorRecord *, ActorRecord *) {
             for (int32_t e : {tl::kBox, tl::kCreature}) {
                 TriggerLevel::Actor(e)->flags[3] |= ACTOR_F3_DISABLED;
                 Hide_Obj_Tree(TriggerLevel::Actor(e)->node);
             }
         },
         [](ActorRecord *, ActorRecord *) {
             for (int32_t e : {tl::kBox, tl::kCreature}) {
                 EXPECT_FALSE(Disabled(TriggerLevel::Actor(e)));
                 EXPECT_FALSE(TreeHidden(TriggerLevel::Actor(e)->node));
             }
         },
         true},
        {"unlock the exits", TRG_DO_UNLOCK_EXITS, -1, -1, -1, nothing,
         [](ActorRecord *, ActorRecord *) { EXPECT_EQ(TRG_ExitsUnlocked(), 1); }, true},
        {"brighten", TRG_DO_BRIGHTEN, -1, -1, -1,
         [](ActorRecord *, ActorRecord *) {
             // Each tint channel gains 64: 1 becomes 65, -2 becomes 62 and 3 becomes 67.
             TEX_Shading.tint[0] = 1;
             TEX_Shading.tint[1] = -2;
             TEX_Shading.tint[2] = 3;
         },
         [](ActorRecord *, ActorRecord *) {
             EXPECT_EQ(TEX_Shading.tint[0], 65);
             EXPECT_EQ(TEX_Shading.tint[1], 62);
             EXPECT_EQ(TEX_Shading.tint[2], 67);
         },
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row reloads the level because the actions change actors, fields, inventory and
        // shading.
        Load(kalder_test::TriggerLevelRecord());
        TriggerSource t = Source(0, row.actions, row.a, row.b);
        t.zone = row.zone;
        Sources({t});
        // Actor(-1) gives null for the rows without a or b. The hooks for those rows do not use
        // their arguments.
        ActorRecord *a = Actor(row.a), *b = Actor(row.b);
        row.before(a, b);
        TRG_Update(Hero());
        EXPECT_TRUE(Fired(0));
        row.after(a, b);
        EXPECT_EQ(Active(0), !row.ended);
    }
}

TEST_F(TriggerTest, RepeatingShowPutsBBackEveryTick)
{
    TriggerSource t = Source(TRG_IF_REPEAT_TIMER, TRG_DO_SHOW_B, -1, tl::kCreature);
    Sources({t});
    ActorRecord *b = Actor(tl::kCreature);
    for (int tick = 0; tick < 3; tick++) {
        // B is moved away before every update, so each check of its start position proves the show
        // ran again on that tick.
        TriggerLevel::Place(b, 77.0, 0.0, 77.0);
        TRG_Update(Hero());
        EXPECT_TRUE(Fired(0));
        // A repeating show stays active, but setting a zone on the same source makes the record
        // end.
        EXPECT_TRUE(Active(0));
        EXPECT_EQ(b->position[0], double(tl::kCreatureStart[0])) << tick;
    }
    // Its path part ends it even so.
    t.zone = tl::kPathZone;
    // t is a copy, so it must be loaded again for the zone change to reach TRG_Records.
    Sources({t});
    TRG_Update(Hero());
    EXPECT_FALSE(Active(0));
}

// An item named by an element is asked for under its node name ("LIF1" for "LIF1.3DC"), the name the
// pick-ups and the gifts give it.
TEST_F(TriggerTest, InventoryConditionsAskForTheElementsItem)
{
    struct Row {
        uint32_t condition;
        bool carried;
        bool fires;
    };
    // Each condition is tried with the crystal carried and not carried. Has fires only when
    // carried, and both lacks conditions fire only when it is not carried.
    const Row rows[] = {
        {TRG_IF_HAS_A, false, false}, {TRG_IF_HAS_A, true, true},   {TRG_IF_LACKS_A, false, true},
        {TRG_IF_LACKS_A, true, false}, {TRG_IF_LACKS_B, false, true}, {TRG_IF_LACKS_B, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.condition << (row.carried ? " carried" : " not carried"));
        Load(kalder_test::TriggerLevelRecord());
        if (row.carried) {
            // INV_Add returns 1 when the item is added. The row's premise depends on that, hence
            // the ASSERT.
            ASSERT_EQ(INV_Add(Hero(), Actor(tl::kCrystal)->node_name), 1);
        }
        // A and B both name the crystal, so all three conditions ask about the same item.
        Sources({Source(row.condition, TRG_DO_UNLOCK_EXITS, tl::kCrystal, tl::kCrystal)});
        TRG_Evaluate(Hero());
        EXPECT_EQ(Fired(0), row.fires);
    }
    // A file name without "." is asked as it stands.
    Load(kalder_test::TriggerLevelRecord());
    // Four bytes are copied: the three letters and their terminator. The element has no loaded
    // actor, so the condition must take the item's name from the element's file field alone.
    std::memcpy(PRJ_Current->elements[tl::kAbsent].file, "key\0", 4);
    ASSERT_EQ(INV_Add(Hero(), "key"), 1);
    Sources({Source(TRG_IF_HAS_A, TRG_DO_UNLOCK_EXITS, tl::kAbsent)});
    TRG_Evaluate(Hero());
    EXPECT_TRUE(Fired(0));
}

TEST_F(TriggerTest, TheDialogueEventGoesOutAtOnceOrWhenTheHeroStandsIdle)
{
    struct Row {
        const char *name;
        float fade;
        uint32_t conditions, actions;
        int32_t mode, anim;
        uint8_t flags0;
        bool posted;
    };
    // The event waits while the hero is on the ground (mode 1) and walking (anim 4) or the restart
    // bit is set. It goes out at once in mode 2, or with a timer or touch condition, or with the
    // listed non-camera actions. Both camera actions keep it from being posted.
    const Row rows[] = {
        {"on the ground, idle", 0.0f, 0, 0, 1, 0, 0, true},
        {"on the ground, idle 1", 0.0f, 0, 0, 1, 0x10001, 0, true},
        {"on the ground, walking", 0.0f, 0, 0, 1, 4, 0, false},
        {"on the ground, idle but switching", 0.0f, 0, 0, 1, 0, ACTOR_F0_ANIM_RESTART2, false},
        {"swimming", 0.0f, 0, 0, 2, 4, 0, true},
        {"once timer", 0.0f, TRG_IF_ONCE_TIMER, 0, 1, 4, 0, true},
        {"touch A", 0.0f, TRG_IF_TOUCH_A, 0, 1, 4, 0, true},
        {"first timer", 0.0f, 0, TRG_DO_TIMER1_B, 1, 4, 0, true},
        {"unlock", 0.0f, 0, TRG_DO_UNLOCK_EXITS, 1, 4, 0, true},
        {"show B", 0.0f, 0, TRG_DO_SHOW_B, 1, 4, 0, true},
        {"with a camera shot", 0.0f, 0, TRG_DO_CAMERA_NEAR, 2, 0, 0, false},
        {"with a far shot", 0.0f, 0, TRG_DO_CAMERA_FAR, 2, 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Load(kalder_test::TriggerLevelRecord());
        TriggerSource t = Source(row.conditions, row.actions);
        // The posted event carries the event number minus one: 5 becomes 4.
        t.event = 5;
        Sources({t});
        ActorRecord *hero = Hero();
        hero->physics_mode = row.mode;
        hero->current_anim = row.anim;
        // The restart bit is cleared first, so only a row that sets it has it set.
        hero->flags[0] = uint8_t((hero->flags[0] & ~ACTOR_F0_ANIM_RESTART2) | row.flags0);
        GAME_FadeTimer = row.fade;
        TRG_Evaluate(hero);
        const std::vector<MGM_Event> events = MenjEvents();
        ASSERT_EQ(events.size(), row.posted ? 1u : 0u);
        if (row.posted) {
            EXPECT_EQ(events[0].type, 0x40);
            EXPECT_EQ(events[0].a, 4);
            // Posting the event ends the record.
            EXPECT_FALSE(Active(0));
        } else if (row.actions == 0) {
            // Waiting: it goes out on the first tick the hero stands idle.
            EXPECT_TRUE(Active(0));
            // In mode 1, anim 1 with the restart bit clear counts as idle, so the waiting event
            // goes out on this evaluation.
            hero->current_anim = 1;
            hero->flags[0] &= uint8_t(~ACTOR_F0_ANIM_RESTART2);
            TRG_Evaluate(hero);
            ASSERT_EQ(MenjEvents().size(), 1u);
            EXPECT_FALSE(Active(0));
        }
    }
    // An earlier action that ends the record loses the waiting event.
    Load(kalder_test::TriggerLevelRecord());
    TriggerSource t = Source(0, TRG_DO_BRIGHTEN);
    t.event = 5;
    Sources({t});
    Hero()->physics_mode = 1;
    Hero()->current_anim = 4;
    // Brighten ends the record on this first evaluation while the hero walks. The second
    // evaluation, with the hero idle, then has no active record to post from.
    TRG_Evaluate(Hero());
    EXPECT_FALSE(Active(0));
    Hero()->current_anim = 0;
    TRG_Evaluate(Hero());
    EXPECT_TRUE(MenjEvents().empty());
    // The lowest entry number wraps as a 32-bit subtraction does.
    Sources({Source(TRG_IF_ONCE_TIMER, 0)});
    // Written directly into the loaded record. INT32_MIN - 1 wraps to INT32_MAX, as the check
    // shows.
    TRG_Records[0].event_argument = INT32_MIN;
    TRG_Evaluate(Hero());
    const std::vector<MGM_Event> wrapped = MenjEvents();
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(wrapped[0].a, INT32_MAX);
    // Evaluated during a fade (as the coupled object's evaluation may be), the event is not posted.
    Sources({Source(0, 0)});
    TRG_Records[0].event_argument = 5;
    // A fade of 2 blocks the posting, even from a direct TRG_Evaluate call, and the record stays
    // active.
    GAME_FadeTimer = 2.0f;
    TRG_Evaluate(Hero());
    EXPECT_TRUE(MenjEvents().empty());
    EXPECT_TRUE(Active(0));
}

TEST_F(TriggerTest, CameraShotsLookAtBFromItsFacing)
{
    ActorRecord *b = Actor(tl::kCreature);
    b->position[0] = 100.75;
    b->position[1] = 140.5;
    b->position[2] = -200.25;
    // The fractional coordinates make the truncation of each sum show in the checks.
    b->radius = 40;
    struct Row {
        const char *name;
        uint32_t action;
        int32_t anim, heading;
        double scale[3], offset[3];
    };
    // The expected camera is B's position plus scale × direction plus offset on each axis. A near
    // idle shot uses 3 and a y offset of -150. A moving B (anim 4) uses 8 and -250. The far shot
    // uses (8, 4, 8) and offsets of -200, -600 and -200.
    const Row rows[] = {
        {"near, idle, heading 0", TRG_DO_CAMERA_NEAR, 0, 0, {3.0, 3.0, 3.0}, {0.0, -150.0, 0.0}},
        {"near, idle, heading 1024", TRG_DO_CAMERA_NEAR, 0, 1024, {3.0, 3.0, 3.0}, {0.0, -150.0, 0.0}},
        {"near, moving", TRG_DO_CAMERA_NEAR, 4, 1024, {8.0, 8.0, 8.0}, {0.0, -250.0, 0.0}},
        {"far", TRG_DO_CAMERA_FAR, 4, 0, {8.0, 4.0, 8.0}, {-200.0, -600.0, -200.0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        b->current_anim = row.anim;
        b->heading = row.heading;
        // Working on a copy leaves B unchanged. Its velocity, filled by MIS_CompLaunchPos, gives
        // the direction the shot looks from, which follows B's heading.
        ActorRecord scratch = *b;
        MIS_CompLaunchPos(b, &scratch);
        Sources({Source(0, row.action, -1, tl::kCreature)});
        TRG_Evaluate(Hero());
        EXPECT_FALSE(Active(0));
        // CAM_CompCameraPos must run after the evaluation for the camera to take up the shot the
        // action set.
        CAM_CompCameraPos();
        EXPECT_EQ(CAM_Mode, CAM_SHOT);
        EXPECT_EQ(CAM_Shot.first, b);
        EXPECT_EQ(CAM_Shot.timer, 90.0f);
        for (int k = 0; k < 3; k++) {
            // Each sum is formed in double and converted once, so the camera must match the same
            // single conversion.
            EXPECT_EQ(CAM_Shot.camera[k], trunc_i32(b->position[k] + (row.scale[k] * scratch.velocity[k] + row.offset[k]))) << k;
        }
    }
    // In the fight stance the far shot waits 60 frames, then goes out once the stance is gone.
    Hero()->flags[4] |= ACTOR_F4_PITCH_STEERING;
    TriggerSource far = Source(TRG_IF_NEAR_B, TRG_DO_CAMERA_FAR, -1, tl::kCreature);
    TriggerLevel::PlaceFrom(b, Hero(), 100.0);
    Sources({far});
    TRG_Evaluate(Hero());
    EXPECT_TRUE(Fired(0));
    EXPECT_TRUE(Active(0));
    EXPECT_EQ(TRG_Records[0].countdown, 60.0f);
    Hero()->flags[4] &= uint8_t(~ACTOR_F4_PITCH_STEERING);
    TRG_Evaluate(Hero());
    // Once the steering flag is cleared, the record fires again and ends, because with no timer
    // bit the countdown holds nothing back.
    EXPECT_TRUE(Fired(0)) << "without a timer bit the countdown blocks nothing";
    EXPECT_FALSE(Active(0));
    // With a timer bit it waits the 60 frames.
    far.conditions = TRG_IF_ONCE_TIMER;
    Hero()->flags[4] |= ACTOR_F4_PITCH_STEERING;
    Sources({far});
    TRG_Evaluate(Hero());
    EXPECT_TRUE(Active(0));
    Hero()->flags[4] &= uint8_t(~ACTOR_F4_PITCH_STEERING);
    int ticks = 0;
    // The loop is capped at 100 evaluations so that a record that never ends fails the count
    // instead of looping forever.
    while (Active(0) && ticks < 100) {
        TRG_Evaluate(Hero());
        ticks++;
    }
    EXPECT_EQ(ticks, 60);
}

// A box-less exit that waits for the triggers opens on the tick after the trigger unlocked it: the
// tick tests the exits before it evaluates the triggers.
TEST_F(TriggerTest, AnExitWaitingForTheTriggersOpensTheTickAfter)
{
    LevelRecordBuilder record = kalder_test::TriggerLevelRecord();
    // The exit is set to wait for the triggers. Its zero position and size give it no box.
    record.Exit(0, "EXIT1", "Project1", EXIT_ON | EXIT_TRIGGER_TEST, {0, 0, 0}, {0, 0, 0});
    Load(record, {Source(TRG_IF_NEAR_B, TRG_DO_UNLOCK_EXITS, -1, tl::kCreature)});
    ActorRecord *hero = Hero();
    // PRJ_Next is cleared first, so a non-null value at the end can only come from this exit.
    PRJ_Next = nullptr;
    // Each tick tests the exits before the triggers, the same order as a game tick. With B far
    // away, the exit stays shut and no fade starts.
    for (int tick = 0; tick < 3; tick++) {
        PRJ_UpdateExits(hero);
        TRG_Update(hero);
    }
    EXPECT_EQ(GAME_FadeTimer, 0.0f) << "locked while the hero is far from B";
    TriggerLevel::PlaceFrom(Actor(tl::kCreature), hero, 300.0);
    PRJ_UpdateExits(hero);
    // The exit is tested before the trigger that unlocks it has run, so it stays shut on this
    // tick.
    EXPECT_EQ(GAME_FadeTimer, 0.0f);
    TRG_Update(hero);
    EXPECT_EQ(TRG_ExitsUnlocked(), 1);
    PRJ_UpdateExits(hero);
    ASSERT_NE(PRJ_Next, nullptr);
    EXPECT_STREQ(PRJ_Next->name, "Project1");
    // The next exit test opens it. It names the next project and starts a 15-frame fade.
    EXPECT_EQ(GAME_FadeTimer, 15.0f);
}

} // namespace
