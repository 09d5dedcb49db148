// The game tick and the level life cycle: the exits and what they ask for, the hero's death, the fade
// and the switch it ends in, the held game, the coupled actor, the end of the game, and the start
// and end of the 3D engine.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "core/fconv.h"
#include "core/sys.h"
#include "engine3d/maths.h"
#include "engine3d/matcache.h"
#include "engine3d/object.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/view.h"
#include "engine3d/workarea.h"
#include "plat/test.h"
#include "world/anim.h"
#include "world/ctrl.h"
#include "world/dsn.h"
#include "world/inv.h"
#include "world/trg.h"
#include "tests/world/tick_fixture.h"

namespace {

using tick_test::Name;
using tick_test::TickBench;

// An exit of the current project, set field by field.
ExitRecord &SetExit(int i, const char *target, uint32_t flags, std::vector<int32_t> min, std::vector<int32_t> max)
{
    // Returns a reference into the current project's record, so a case can set further fields such
    // as the condition object afterwards. The index i must lie within that record's exit array.
    ExitRecord &exit = PRJ_CurrentRecord.exits[i];
    // The record is cleared first so that no flag, box or condition object from an earlier case
    // stays in a slot the cases reuse.
    exit = ExitRecord{};
    // The copy is bounded by the field's size. A shorter name leaves the rest of the field
    // zero-filled, as strncpy pads.
    std::strncpy(exit.target, target, sizeof exit.target);
    exit.flags = flags;
    // Only the first three entries of min and max are read, one per axis, so each vector needs at
    // least three.
    for (int k = 0; k < 3; k++) {
        exit.box_min[k] = min[size_t(k)];
        exit.box_max[k] = max[size_t(k)];
    }
    return exit;
}

// kMin and kMax make a box 200 units across on every axis, around the place the helpers put actors
// relative to.
const std::vector<int32_t> kMin = {-100, -100, -100};
const std::vector<int32_t> kMax = {100, 100, 100};
// An all-zero box is what the cases call box-less. Such an exit fired with the hero 5000 units
// away and posted no name event.
const std::vector<int32_t> kNone = {0, 0, 0};

// Each row pairs a setup with what one call to PRJ_UpdateExits must leave behind: a fade of 15
// when the exit acts, 0 when it does not.
struct ExitCase {
    const char *name;
    std::function<ActorRecord *()> setup; // lays out the exits and the actors; returns the actor tested
    float fade;                           // expected after the test
    const char *next;                     // expected PRJ_Next, or "(none)"
    int names_posted;                     // 'B' events in MENJ_Queue
    int sounds;                           // level-change sounds started
};

using ExitsTest = TickBench;

// Every row runs on a freshly reset world, so the order of the rows does not matter.
TEST_F(ExitsTest, EachExitFiresOnlyWhereAndWhenItsRecordSays)
{
    using B = TickBench;
    // A short alias keeps the flag combinations in the table readable.
    const uint32_t on = EXIT_ON;
    // Returns the hero so that a setup can end with it as the actor tested.
    auto hero_at = [](double x, double y, double z) {
        B::PlaceRelative(B::Hero(), x, y, z);
        return B::Hero();
    };
    // The hero's inventory holds one item.
    auto carry = [](const char *item) {
        // The inventory is reset before it is set up, so an item carried in an earlier case is
        // gone. Only the first slot is filled.
        INV_Reset();
        INV_Init(B::Hero());
        std::strcpy(INV_Data.names[0], item);
    };
    // Here are the box rules as the rows trace them. At (99.9, -99.5, 0) every axis lies strictly
    // within -100..100, so the exit fires. At x 100 the hero is on a face, and a face counts
    // neither as inside nor as outside. At y -100.9 the place is truncated toward zero to -100,
    // which is again on a face, so nothing fires.
    const std::vector<ExitCase> cases = {
        {"an exit that is off", [&] { SetExit(0, "Project1", 0, kMin, kMax); return hero_at(10, 10, 10); },
         0.0f, "(none)", 0, 0},
        {"the hero strictly inside the box",
         [&] { SetExit(0, "Project1", on, kMin, kMax); return hero_at(99.9, -99.5, 0); }, 15.0f, "Project1", 1, 1},
        {"the hero on a face of the box",
         [&] { SetExit(0, "Project1", on, kMin, kMax); return hero_at(100, 0, 0); }, 0.0f, "(none)", 0, 0},
        {"truncated toward zero onto a face",
         [&] { SetExit(0, "Project1", on, kMin, kMax); return hero_at(0, -100.9, 0); }, 0.0f, "(none)", 0, 0},
        {"the hero outside the box",
         [&] { SetExit(0, "Project1", on, kMin, kMax); return hero_at(0, 0, 300); }, 0.0f, "(none)", 0, 0},
        {"an outside box with the hero outside",
         [&] { SetExit(0, "Project1", on | EXIT_OUTSIDE_BOX, kMin, kMax); return hero_at(0, 0, 101); }, 15.0f,
         "Project1", 1, 1},
        {"an outside box with the hero exactly on a face",
         [&] { SetExit(0, "Project1", on | EXIT_OUTSIDE_BOX, kMin, kMax); return hero_at(-100, 100, 0); }, 0.0f,
         "(none)", 0, 0},
        {"an outside box with the hero inside",
         [&] { SetExit(0, "Project1", on | EXIT_OUTSIDE_BOX, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f,
         "(none)", 0, 0},
        {"another actor, the exit for the hero only",
         [&] {
             // The crate, not the hero, is handed to PRJ_UpdateExits. Without EXIT_ANY_OBJECT it
             // does not fire, even though it stands at the box centre.
             SetExit(0, "Project1", on, kMin, kMax);
             ActorRecord *crate = B::Character(3, "BOX");
             B::PlaceRelative(crate, 0, 0, 0);
             return crate;
         },
         0.0f, "(none)", 0, 0},
        {"another actor, the exit for any object",
         [&] {
             // With EXIT_ANY_OBJECT the same crate fires the exit. The name posted is then the
             // crate's node name, as the loop below checks against the actor returned.
             SetExit(0, "Project1", on | EXIT_ANY_OBJECT, kMin, kMax);
             ActorRecord *crate = B::Character(3, "BOX");
             B::PlaceRelative(crate, 0, 0, 0);
             return crate;
         },
         15.0f, "Project1", 1, 1},
        {"a box-less exit fires wherever the hero is",
         [&] { SetExit(0, "Project1", on, kNone, kNone); return hero_at(5000, 0, 0); }, 15.0f, "Project1", 0, 0},
        {"of two exits that could fire only the lower acts",
         [&] {
             // Both exits hold the hero, and the expected Project5 shows that the lower slot acts
             // and the later one is not acted on.
             SetExit(2, "Project5", on, kMin, kMax);
             SetExit(5, "Project1", on, kMin, kMax);
             return hero_at(0, 0, 0);
         },
         15.0f, "Project5", 1, 1},
        {"exits waiting for the triggers stay locked",
         [&] { SetExit(0, "Project1", on | EXIT_TRIGGER_TEST, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f,
         "(none)", 1, 0},
        {"an enemy of the other camp still standing",
         [&] {
             // The enemy carries both AI and TEAM and keeps its life, so the zone exit stays
             // locked. The name event is posted all the same.
             SetExit(0, "Project1", on | EXIT_IN_ZONE, kMin, kMax);
             ActorRecord *enemy = B::Character(4, "ENEMY");
             enemy->flags[1] = ACTOR_F1_AI | ACTOR_F1_TEAM;
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 1, 0},
        {"every enemy of the other camp down",
         [&] {
             // The exit opens because the one AI and TEAM actor with life is disabled and the
             // other is at zero. The friend lacks TEAM and is not counted.
             SetExit(0, "Project1", on | EXIT_IN_ZONE, kMin, kMax);
             ActorRecord *enemy = B::Character(4, "ENEMY");
             enemy->flags[1] = ACTOR_F1_AI | ACTOR_F1_TEAM;
             enemy->life = 0.0f;
             ActorRecord *friend_ = B::Character(5, "FRIEND");
             friend_->flags[1] = ACTOR_F1_AI;
             ActorRecord *asleep = B::Character(6, "ASLEEP");
             asleep->flags[1] = ACTOR_F1_AI | ACTOR_F1_TEAM;
             asleep->flags[3] = ACTOR_F3_DISABLED;
             return hero_at(0, 0, 0);
         },
         15.0f, "Project1", 1, 1},
        {"a box-less exit waiting for the last enemy",
         [&] {
             // A locked box-less exit posts no name either. Across the table, names are posted
             // only for box exits containing the actor, whether or not their conditions hold.
             SetExit(0, "Project1", on | EXIT_IN_ZONE, kNone, kNone);
             B::Character(4, "ENEMY")->flags[1] = ACTOR_F1_AI | ACTOR_F1_TEAM;
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 0, 0},
        {"the select control never pressed",
         [&] { SetExit(0, "Project1", on | EXIT_GAME_FLAG_TEST, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f,
         "(none)", 1, 0},
        {"the select control held but not pressed this frame",
         [&] {
             // Held alone does not pass the game-flag test. The next row adds CTRL_CHANGED, a
             // press in this very frame, and the exit fires.
             SetExit(0, "Project1", on | EXIT_GAME_FLAG_TEST, kMin, kMax);
             CTRL_Controls[CTRL_SEL] = CTRL_HELD;
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 1, 0},
        {"the select control pressed this frame",
         [&] {
             SetExit(0, "Project1", on | EXIT_GAME_FLAG_TEST, kMin, kMax);
             CTRL_Controls[CTRL_SEL] = CTRL_HELD | CTRL_CHANGED;
             return hero_at(0, 0, 0);
         },
         15.0f, "Project1", 1, 1},
        {"a condition object, and no inventory to look in",
         [&] {
             // No inventory was set up for this row, and the exit fires even though it asks for
             // KEY.
             ExitRecord &exit = SetExit(0, "Project1", on, kMin, kMax);
             std::strcpy(exit.condition_object, "KEY");
             return hero_at(0, 0, 0);
         },
         15.0f, "Project1", 1, 1},
        {"a condition object carried",
         [&] {
             ExitRecord &exit = SetExit(0, "Project1", on, kMin, kMax);
             std::strcpy(exit.condition_object, "KEY");
             carry("KEY");
             return hero_at(0, 0, 0);
         },
         15.0f, "Project1", 1, 1},
        {"a condition object not carried",
         [&] {
             // The inventory holds only ARC, so the KEY condition fails and the exit stays shut.
             ExitRecord &exit = SetExit(0, "Project1", on, kMin, kMax);
             std::strcpy(exit.condition_object, "KEY");
             carry("ARC");
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 1, 0},
        {"a condition object carried, negated",
         [&] {
             // EXIT_NEGATE_OBJECT turns the condition around: carrying KEY now keeps the exit
             // shut.
             ExitRecord &exit = SetExit(0, "Project1", on | EXIT_NEGATE_OBJECT, kMin, kMax);
             std::strcpy(exit.condition_object, "KEY");
             carry("KEY");
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 1, 0},
        {"a linked object to be taken, and none linked",
         [&] { SetExit(0, "Project1", on | EXIT_OBJECT_TAKEN, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f,
         "(none)", 1, 0},
        {"a linked object taken",
         [&] {
             // The taken test reads the hero's coupled actor and its ACTOR_F4_TAKEN flag. With no
             // coupled actor, the row before stays shut.
             SetExit(0, "Project1", on | EXIT_OBJECT_TAKEN, kMin, kMax);
             B::Hero()->coupled = B::Character(3, "STONE");
             B::Hero()->coupled->flags[4] = ACTOR_F4_TAKEN;
             return hero_at(0, 0, 0);
         },
         15.0f, "Project1", 1, 1},
        {"an unknown target leads back to the previous project",
         [&] {
             // An unknown target falls back to PRJ_PreviousName. The next test shows that the name
             // is also written into the exit's own target field.
             SetExit(0, "Nowhere", on, kMin, kMax);
             std::strcpy(PRJ_PreviousName, "ProjectLongName");
             return hero_at(0, 0, 0);
         },
         15.0f, "ProjectLongName", 1, 1},
        {"a target naming the current project",
         [&] { SetExit(0, "Project0", on, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f, "(none)", 1, 0},
        {"a box-less exit naming the current project",
         [&] { SetExit(0, "Project0", on, kNone, kNone); return hero_at(0, 0, 0); }, 0.0f, "(none)", 0, 0},
        {"an unknown target and no previous project",
         [&] { SetExit(0, "Nowhere", on, kMin, kMax); return hero_at(0, 0, 0); }, 0.0f, "(none)", 1, 0},
        {"the editor active",
         [&] {
             // While the editor is active no exit acts and nothing is posted. The loop clears
             // EDT_Active again at the end of each pass.
             SetExit(0, "Project1", on, kMin, kMax);
             EDT_Active = 1;
             return hero_at(0, 0, 0);
         },
         0.0f, "(none)", 0, 0},
        {"a fade already running",
         [&] {
             // A fade already running blocks any new exit: the timer keeps its 5 and PRJ_Next
             // stays empty.
             SetExit(0, "Project1", on, kMin, kMax);
             GAME_FadeTimer = 5.0f;
             return hero_at(0, 0, 0);
         },
         5.0f, "(none)", 0, 0},
    };
    // The record is shared by every row, so each pass goes back to Project0, resets the world,
    // stops the sounds and empties the event queue before the setup runs.
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurrent("Project0");
        ResetWorld();
        SND_StopAll();
        // Called only to drain the queue, so the counts below see just this row's events.
        tick_test::MenjEvents();
        // SetExit fills only the slots a row names. Clearing all of them keeps, for example, slots
        // 2 and 5 from leaking into the next row.
        for (ExitRecord &exit : PRJ_CurrentRecord.exits) {
            exit = ExitRecord{};
        }
        ActorRecord *actor = c.setup();
        // The active lists are rebuilt after the setup, so actors the setup created, such as
        // crates and enemies, take part in the tests.
        ACTOR_BuildActiveLists();

        PRJ_UpdateExits(actor);

        EXPECT_EQ(GAME_FadeTimer, c.fade);
        EXPECT_EQ(Name(PRJ_Next), c.next);
        EXPECT_EQ(GAME_HeroDied, 0);
        // The events posted since the drain above belong to this row alone.
        std::vector<MGM_Event> events = tick_test::MenjEvents();
        ASSERT_EQ(int(events.size()), c.names_posted);
        for (const MGM_Event &event : events) {
            // 0x42 is the 'B' event type named in ExitCase.
            EXPECT_EQ(event.type, 0x42);
            // The event carries a handle in a, which MENJ_PostedName turns back into the node name
            // of the actor tested.
            EXPECT_STREQ(MENJ_PostedName(event.a), actor->node_name);
            EXPECT_EQ(event.b, 0);
        }
        // A fired exit starts one sound with the id 13. Comparing against c.sounds copies of 13
        // checks the count and the id at once.
        EXPECT_EQ(tick_test::SoundsPlaying(), std::vector<int32_t>(size_t(c.sounds), 13));
        // An exit only names the next project. The current record stays Project0 until a tick ends
        // the fade.
        EXPECT_EQ(PRJ_CurrentRecord.name, std::string("Project0"));
        // Keeps the editor flag of the editor row from reaching later rows.
        EDT_Active = 0;
    }
}

// The fall-back name is written into the exit's 12-byte target field, cut to what fits.
TEST_F(ExitsTest, AFallBackWritesThePreviousProjectIntoTheExitsField)
{
    // Slot 3 is box-less, so it fires wherever the hero stands.
    ExitRecord &exit = SetExit(3, "Nowhere", EXIT_ON, kNone, kNone);
    std::strcpy(PRJ_PreviousName, "ProjectLongName");
    PRJ_UpdateExits(Hero());
    EXPECT_EQ(Name(PRJ_Next), "ProjectLongName");
    // ProjectLongName has 15 characters. The 12-byte field keeps the first 11 and a terminating
    // zero, and the whole field is compared, terminator included.
    EXPECT_EQ(std::string(exit.target, sizeof exit.target), std::string("ProjectLong\0", 12));
    // The flag records that the fall-back was taken rather than the named target.
    EXPECT_EQ(PRJ_ReturnedToPrevious, 1);
}

// One row of the hero's state at a single call to PRJ_UpdateExits, and what that call must decide.
struct DeathCase {
    int32_t anim;
    int32_t frames;
    float position;
    float life;
    bool complete;
    bool held_after; // the action-held flag, set before the test
};

using DeathTest = TickBench;

TEST_F(DeathTest, TheDeathCompletesNearTheEndOfTheDyingAnimation)
{
    // These rows trace where the death completes. With 64 frames, position 56.5 completes but 56.0
    // does not, and animations 50 and 51 both count as dying. A life of 0.5 holds the death back.
    // Animations 4, 10 and 45 clear the action-held flag without completing, while animation 0
    // leaves the flag set.
    const std::vector<DeathCase> cases = {
        {50, 64, 56.5f, 0.0f, true, true},   {50, 64, 56.0f, 0.0f, false, true}, {51, 64, 56.5f, 0.0f, true, true},
        {50, 7, 7.5f, 0.0f, true, true},     {50, 64, 63.0f, 0.5f, false, true}, {4, 64, 63.0f, 0.0f, false, false},
        {10, 64, 63.0f, 0.0f, false, false}, {45, 64, 63.0f, 0.0f, false, false}, {0, 64, 63.0f, 0.0f, false, true},
    };
    for (const DeathCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << c.anim << ", " << c.frames << " frames at " << c.position
                                        << ", life " << c.life);
        MakeCurrent("Project1");
        ResetWorld();
        ActorRecord *hero = Hero();
        hero->life = c.life;
        hero->current_anim = c.anim;
        hero->frame_count = c.frames;
        hero->frame_position = c.position;
        // The flag is set before each call, so held_after shows whether the call cleared it.
        hero->flags[2] = ACTOR_F2_ACTION_HELD;

        PRJ_UpdateExits(hero);

        EXPECT_EQ(GAME_HeroDied, c.complete ? 1 : 0);
        EXPECT_EQ((hero->flags[2] & ACTOR_F2_ACTION_HELD) != 0, c.held_after);
        // A completed death starts a fade of only 0.001, so the switch comes on the very next tick
        // rather than after the usual 15.
        EXPECT_EQ(GAME_FadeTimer, c.complete ? 0.001f : 0.0f);
        EXPECT_EQ(Name(PRJ_Next), c.complete ? "Project0" : "(none)");
    }
}

TEST_F(DeathTest, ACompletedDeathRestoresTheHeroAndSwitchesToTheFirstProject)
{
    // The second gauge is raised to at least 40 by the death. A value of 12 becomes 40, while 40
    // and 75 are kept.
    struct Gauge {
        float before, after;
    };
    for (Gauge g : {Gauge{12.0f, 40.0f}, Gauge{40.0f, 40.0f}, Gauge{75.0f, 75.0f}}) {
        SCOPED_TRACE(g.before);
        MakeCurrent("Project1");
        ResetWorld();
        ActorRecord *hero = Hero();
        hero->life = 0.0f;
        hero->second_gauge = g.before;
        hero->current_anim = 50;
        hero->frame_count = 64;
        hero->frame_position = 60.0f;
        // The film is frozen beforehand so that the death's clearing of it can be seen.
        GAME_FilmFrozen = 1;
        // Every hand slot is given values that are not -1, so the emptying checked below is the
        // death's doing.
        for (MENJ_HandSlot &hand : MENJ_Hands) {
            hand = {0, 1, 0};
        }
        // An exit that would fire: the death comes first and the exits are not tested.
        SetExit(0, "Project3", EXIT_ON, kNone, kNone);

        PRJ_UpdateExits(hero);

        EXPECT_EQ(GAME_HeroDied, 1);
        EXPECT_EQ(hero->life, 100.0f);
        EXPECT_EQ(hero->second_gauge, g.after);
        EXPECT_EQ(Name(PRJ_Next), "Project0");
        EXPECT_EQ(GAME_FadeTimer, 0.001f);
        // The death arms the opening film, unfreezes the film and asks for the next visit to be
        // skipped.
        EXPECT_EQ(GAME_OpeningFilmFlag, 1);
        EXPECT_EQ(GAME_FilmFrozen, 0);
        EXPECT_EQ(PRJ_SkipNextVisited, 1);
        for (const MENJ_HandSlot &hand : MENJ_Hands) {
            EXPECT_EQ(hand.set, -1) << "the hand slots are emptied";
            EXPECT_EQ(hand.sprite, -1);
        }
        EXPECT_TRUE(tick_test::SoundsPlaying().empty());

        // The tick of the death returns before the triggers and the frame.
        std::fill(frame.begin(), frame.end(), 0x1234);
        // Undoes what the first call left, so GAME_Tick runs the whole death again from the hero's
        // zero life.
        hero->life = 0.0f;
        GAME_HeroDied = 0;
        GAME_FadeTimer = 0.0f;
        PRJ_Next = nullptr;
        TRG_LastFired = 77; // the triggers' step clears it first thing
        GAME_Tick(0);
        EXPECT_EQ(GAME_HeroDied, 1);
        EXPECT_EQ(TRG_LastFired, 77u) << "the triggers did not run";
        // The pattern is untouched at the start and the middle of the frame, so nothing was drawn
        // this tick.
        EXPECT_EQ(frame[0], 0x1234);
        EXPECT_EQ(frame[frame.size() / 2], 0x1234);

        // The next tick ends the fade on Project0, whose load waits for the tick after.
        GAME_Tick(0);
        // The fade's end makes Project0 current through PRJ_CurrentRecord and only marks it
        // pending.
        EXPECT_EQ(Name(&PRJ_CurrentRecord), "Project0");
        EXPECT_EQ(PRJ_Current, &PRJ_CurrentRecord);
        EXPECT_EQ(PRJ_PendingFlag, 1);
        EXPECT_EQ(GAME_FadeTimer, 0.0f);
        // The skip request was consumed by the switch.
        EXPECT_EQ(PRJ_SkipNextVisited, 0);
    }
}

TEST_F(DeathTest, WithoutProject0TheDeathReloadsTheCurrentProject)
{
    kalder_test::KalderDatWriter db = tick_test::SmallDatabase();
    // Record 0 is renamed Prologue, so no project named Project0 exists for the death to go back
    // to.
    db.records[0] = kalder_test::LevelRecordBuilder(kalder_test::BlankEditorRecord()).Name("Prologue").InUse().Bytes();
    UseDatabase(db);
    MakeCurrent("Project1");
    ActorRecord *hero = Hero();
    hero->life = 0.0f;
    hero->current_anim = 50;
    // Eight frames at position 8 is past the completion point, so the death completes on this
    // call.
    hero->frame_count = 8;
    hero->frame_position = 8.0f;

    PRJ_UpdateExits(hero);
    EXPECT_EQ(GAME_HeroDied, 1);
    // With no Project0, PRJ_Next stays empty while the short fade still starts.
    EXPECT_EQ(PRJ_Next, nullptr);
    EXPECT_EQ(GAME_FadeTimer, 0.001f);

    // A fade ending with no target reloads the current project, which is Project1.
    GAME_Tick(0);
    EXPECT_EQ(Name(PRJ_Current), "Project1");
    EXPECT_EQ(PRJ_PendingFlag, 1);
}

// One fade scenario: the time factor, the screen size and whether the bars of the letterbox are
// on.
struct FadeCase {
    const char *name;
    double factor;
    const char *project; // its fade kind: 0 Project1, 1 Project5
    uint32_t width, height;
    int32_t letterbox;
    int ticks;
};

using FadeTest = TickBench;

TEST_F(FadeTest, TheFadeRunsItsTicksMovesTheColoursAndEndsInTheSwitch)
{
    // The tick counts fit a timer of 15 falling by GAME_TimeFactor each tick. At 2.0 it is at 1
    // after 7 ticks and reaches zero or below on the 8th. At 1.05 it takes 15 ticks.
    const std::vector<FadeCase> cases = {
        {"30 frames a second, to white", 1.0, "Project1", 640, 480, 0, 15},
        {"15 frames a second, to white", 2.0, "Project1", 640, 480, 0, 8},
        {"30 frames a second, to black", 1.0, "Project5", 640, 480, 0, 15},
        {"to white between the bars", 1.0, "Project1", 640, 480, 1, 15},
        {"to black between the bars", 1.05, "Project5", 640, 480, 1, 15},
        {"320 x 200 between the bars", 1.0, "Project1", 320, 200, 1, 15},
        {"320 x 200, whole screen", 2.0, "Project5", 320, 200, 0, 8},
    };
    for (const FadeCase &c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurrent(c.project);
        ResetWorld();
        Screen(c.width, c.height);
        OPT_Cinemascope = c.letterbox;
        GAME_TimeFactor = c.factor;
        const int32_t kind = PRJ_Current->fade_kind;
        // Known starting colours let each tick's shift be measured exactly.
        TEX_Shading.tint[0] = TEX_Shading.tint[1] = TEX_Shading.tint[2] = 1000;
        TEX_Shading.colour_c[0] = TEX_Shading.colour_c[1] = TEX_Shading.colour_c[2] = 2000;
        // The bow is drawn so the switch can be seen recording it in WPN_BowWasDrawn.
        Hero()->flags[6] = ACTOR_F6_BOW_DRAWN;
        char next[32] = "Project3";
        // PRJ_SwitchTo is given the buffer and its size and returns the record that PRJ_Next will
        // point to.
        PRJ_Next = PRJ_SwitchTo(next, sizeof next);
        GAME_FadeTimer = 15.0f;

        // The per-tick colour step is the factor times 28, truncated, and negated for the fade to
        // black. At 1.05 that is trunc(29.4) = 29, so for Project5 tint[2] falls by 29 and
        // colour_c[0] rises by 29 each tick. At 2.0 the step is 56.
        const int32_t d = trunc_i32(c.factor * 28.0) * (kind == 1 ? -1 : 1);
        int ticks = 0;
        // The bound of 20 makes a fade that never ends fail here instead of hanging.
        while (ticks < 20) {
            std::fill(frame.begin(), frame.end(), 0x1234);
            GAME_Tick(0);
            ticks++;
            EXPECT_EQ(TEX_Shading.tint[2], 1000 + ticks * d);
            EXPECT_EQ(TEX_Shading.colour_c[0], 2000 - ticks * d);
            // The colours are checked on the ending tick too, before the loop leaves.
            if (GAME_FadeTimer <= 0.0f) {
                break;
            }
            // Until the fade ends, the project does not change.
            ASSERT_EQ(Name(PRJ_Current), c.project);
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(GAME_FadeTimer, 0.0f);
        EXPECT_EQ(Name(PRJ_Current), "Project3");
        EXPECT_EQ(PRJ_Current, &PRJ_CurrentRecord);
        EXPECT_EQ(PRJ_PendingFlag, 1);
        EXPECT_EQ(WPN_BowWasDrawn, 1);
        EXPECT_EQ(WPN_SwordWasDrawn, 0);

        // After the last tick the screen is filled with black for kind 1 and with white otherwise.
        const uint16_t colour = kind == 1 ? 0x0000 : 0xFFFF;
        // With the letterbox, only the middle three quarters are filled. At 640 x 480 that is rows
        // 60 to 419, and at 320 x 200 rows 25 to 174. The bars keep the pattern.
        const uint32_t first = c.letterbox ? c.height / 8 : 0;
        const uint32_t end = c.letterbox ? first + 3 * c.height / 4 : c.height;
        for (uint32_t y = 0; y < c.height; y++) {
            const bool filled = y >= first && y < end;
            // Only the first and last pixel of each row are compared.
            const uint16_t left = frame[size_t(y) * c.width];
            const uint16_t right = frame[size_t(y) * c.width + c.width - 1];
            ASSERT_EQ(left, filled ? colour : 0x1234) << "row " << y;
            ASSERT_EQ(right, filled ? colour : 0x1234) << "row " << y;
        }
    }
}

TEST_F(FadeTest, AFrozenFilmIsShownWhenTheFadeEnds)
{
    struct Case {
        int32_t frozen;
        int32_t hold_after;
    };
    // Each case is the frozen flag before the tick and the hold expected after it.
    for (Case c : {Case{1, 1}, Case{0, 0}}) {
        MakeCurrent("Project0");
        ResetWorld();
        GAME_FilmFrozen = c.frozen;
        GAME_FilmHold = 0;
        // A timer of 0.5 runs out on this one tick. A frozen film becomes a hold then, and the
        // frozen flag is cleared in both cases.
        GAME_FadeTimer = 0.5f;
        GAME_Tick(0);
        EXPECT_EQ(GAME_FilmHold, c.hold_after);
        EXPECT_EQ(GAME_FilmFrozen, 0);
    }
}

// A fade that nothing gave a target meets PRJ_Next = the current record, so the level is reloaded.
TEST_F(FadeTest, AFadeWithoutTargetReloadsTheLevel)
{
    MakeCurrent("Project1");
    // PRJ_Next points at the current record itself, so the switch at the fade's end loads the same
    // level again.
    PRJ_Next = &PRJ_CurrentRecord;
    GAME_FadeTimer = 10.0f;
    for (int i = 0; i < 10; i++) {
        GAME_Tick(0);
    }
    EXPECT_EQ(Name(PRJ_Current), "Project1");
    EXPECT_EQ(PRJ_PendingFlag, 1);
}

using HeldTest = TickBench;

TEST_F(HeldTest, TheHeldGameShowsPauseEveryTick)
{
    GAME_Paused = 1;
    for (int i = 0; i < 3; i++) {
        // Message and timer are cleared before every tick, so the pause text has to be written
        // anew each time.
        SCR_MessageTimer = 0.0f;
        SCR_Message[0] = 0;
        GAME_Tick(0);
        EXPECT_STREQ(SCR_Message, "Pause");
        // Set to 10 frames, then counted down by the frame that drew it.
        EXPECT_EQ(SCR_MessageTimer, 9.0f);
    }
    // Once the game is no longer held, no message is posted.
    GAME_Paused = 0;
    SCR_Message[0] = 0;
    GAME_Tick(0);
    EXPECT_STREQ(SCR_Message, "");
}

using EndTest = TickBench;

TEST_F(EndTest, TheEndSceneEndsTheGameOutsideTheEditor)
{
    // Project2 is the end scene here. Outside the editor its tick raises the end request, and
    // inside the editor it does not.
    for (int32_t editor : {0, 1}) {
        MakeCurrent("Project2");
        ResetWorld();
        EDT_Active = editor;
        GAME_EndRequest = 0;
        GAME_Tick(0);
        EXPECT_EQ(GAME_EndRequest, editor == 0 ? 1 : 0);
    }
    EDT_Active = 0;
    // Any other project leaves the request unraised.
    MakeCurrent("Project1");
    GAME_EndRequest = 0;
    GAME_Tick(0);
    EXPECT_EQ(GAME_EndRequest, 0);
}

using CoupledTest = TickBench;

TEST_F(CoupledTest, TheCoupledObjectIsSteeredUntilItsTimeRunsOut)
{
    // The engine has to run, since node 0's place is read back from it at the end of the test.
    ASSERT_EQ(GAME_Init3DEngine(), 1);
    ActorRecord *hero = Hero();
    INV_Init(hero);
    // The hero uses node 0, the node whose place Get_Obj_Pos reads below.
    hero->node = 0;
    hero->position[0] = 10.5;
    hero->position[1] = -20.5;
    hero->position[2] = 31.7;
    ActorRecord *stone = Character(3, "STONE");
    hero->coupled = stone;
    // The coupling lasts 30, and one tick at a factor of 1.05 takes it to 28, as checked below.
    hero->coupling_time = 30;
    GAME_TimeFactor = 1.05;
    // The object is what the exits test: an exit for any object fires under it, the hero far away.
    SetExit(0, "Project1", EXIT_ON | EXIT_ANY_OBJECT, kMin, kMax);
    // The stone stands at the box centre and the hero far off, so a firing exit shows the stone is
    // tested in the hero's place.
    PlaceRelative(stone, 0, 0, 0);
    PlaceRelative(hero, 5000, 0, 0);

    GAME_Tick(0);
    EXPECT_EQ(hero->coupling_time, 28);
    // While coupled, the stone shares the hero's inventory.
    EXPECT_EQ(stone->inventory, hero->inventory);
    EXPECT_EQ(Name(PRJ_Next), "Project1");
    // The exit's event, and the coupled object's ground moves finding nothing at its feet ('C').
    const std::vector<MGM_Event> events = tick_test::MenjEvents();
    // Exactly one event is not of type 'C', the exit's, and exactly one is of type 'C'.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const MGM_Event &e) { return e.type != 0x43; }), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const MGM_Event &e) { return e.type == 0x43; }), 1);

    // The fade and the target are cleared so the second tick runs the exits again.
    GAME_FadeTimer = 0.0f;
    PRJ_Next = nullptr;
    // The position is reset to values that are not whole numbers. Node 0's integer place is
    // rounded from them: 31.7 becomes 32, and 10.5 and -20.5 become 10 and -20.
    hero->position[0] = 10.5;
    hero->position[1] = -20.5;
    hero->position[2] = 31.7;
    // A coupling time of 1 runs out on this tick, which also drops the coupled pointer.
    hero->coupling_time = 1;
    GAME_Tick(0);
    EXPECT_EQ(hero->coupling_time, 0);
    EXPECT_EQ(hero->coupled, nullptr);
    int32_t place[3];
    ASSERT_EQ(Get_Obj_Pos(0, place), 0);
    EXPECT_EQ(place[0], 10);
    EXPECT_EQ(place[1], -20);
    EXPECT_EQ(place[2], 32);
    // The hero is tested again, and it stands far from the exit.
    EXPECT_EQ(Name(PRJ_Next), "(none)");
    // Shuts down the engine started at the top of the test.
    GAME_Exit3DEngine();
}

// The demo level, loaded by the tick itself.
using DemoTickTest = tick_test::LevelBench;

// Ticks while a fade runs; each tick the scene stream decodes its next parts and the sky turns.
TEST_F(DemoTickTest, AnExitFadesWhileTheWorldGoesOnAndTheNextTickLoadsTheTarget)
{
    // A film on the way would take the streaming buffer from the scene stream: this way has none.
    kalder_test::DemoOptions options;
    options.way_film = false;
    // The demo database is written as kalder.dat on drive D and read from there by
    // PRJ_LoadDatabase.
    drives->Write('D', "kalder.dat", kalder_test::DemoDatabase(options).Image());
    PRJ_LoadDatabase();
    TickUntilLoaded();
    ASSERT_EQ(Name(PRJ_Current), "Project0");
    // The sky is the first box, turning 10 units a frame.
    MDL_SkyNode = ACTOR_Slots[3].node;
    // With sky_speed 100 and a factor of 1.05, the angle grows by 10.5 each tick, as the loop
    // checks.
    MDL_SkyAngle = 0.0f;
    PRJ_CurrentRecord.sky_speed = 100;
    // At this place in the demo level the hero stands in an exit leading to Project1.
    Hero()->position[0] = 1400.0;
    Hero()->position[1] = 140.0;
    Hero()->position[2] = 0.0;
    GAME_TimeFactor = 1.05;

    GAME_Tick(0);
    // The first tick fires the exit and starts the usual fade of 15.
    ASSERT_EQ(GAME_FadeTimer, 15.0f);
    EXPECT_EQ(Name(PRJ_Next), "Project1");
    int32_t frame = DSN_Stream.frame;
    float sky = MDL_SkyAngle;
    int ticks = 0;
    // The bound of 20 ends the loop even if the fade never does.
    while (GAME_FadeTimer > 0.0f && ticks < 20) {
        GAME_Tick(0);
        ticks++;
        // Only the ticks that keep the fade running are compared. The ending tick switches the
        // project.
        if (GAME_FadeTimer > 0.0f) {
            EXPECT_EQ(DSN_Stream.frame, frame + 1);
            EXPECT_FLOAT_EQ(MDL_SkyAngle, sky + 10.5f);
            frame = DSN_Stream.frame;
            sky = MDL_SkyAngle;
        }
    }
    // A timer of 15 falling by 1.05 takes 15 ticks.
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(Name(PRJ_Current), "Project1");
    EXPECT_EQ(PRJ_PendingFlag, 1);

    // The tick after the switch loads Project1, whose start place is (-600, 140, 0).
    GAME_Tick(0);
    EXPECT_EQ(PRJ_PendingFlag, 0);
    EXPECT_EQ(Hero()->position[0], -600.0);
    EXPECT_EQ(Hero()->position[1], 140.0);
    EXPECT_EQ(Hero()->position[2], 0.0);
}

// The game's order: the hero settles on the floor and stands there; asked to walk each frame, it
// walks along the floor at its stride, its height unchanged.
TEST_F(DemoTickTest, TheHeroStandsOnTheFloorAndWalksAlongIt)
{
    TickUntilLoaded();
    ActorRecord *hero = Hero();
    // Forty ticks give the hero time to settle onto the floor.
    for (int i = 0; i < 40; i++) {
        GAME_Tick(0);
    }
    const double standing[3] = {hero->position[0], hero->position[1], hero->position[2]};
    // The contact flag is clear once the hero rests on the floor.
    EXPECT_EQ(hero->coll_flags[0] & ACTOR_C0_CONTACT_A, 0);
    EXPECT_EQ(hero->ground_height - int32_t(standing[1]), 165);
    // Standing, the hero keeps exactly the same position from tick to tick.
    for (int i = 0; i < 10; i++) {
        GAME_Tick(0);
        ASSERT_EQ(std::vector<double>(hero->position, hero->position + 3),
                  std::vector<double>(standing, standing + 3));
    }
    int walked = 0;
    for (int i = 0; i < 40; i++) {
        // Action 4 is asked for before every tick. The walk shows up as current_anim 4.
        ANIM_DoAction(hero, 4);
        const double x = hero->position[0], z = hero->position[2];
        GAME_Tick(0);
        EXPECT_EQ(hero->position[1], standing[1]) << i;
        const double step = std::hypot(hero->position[0] - x, hero->position[2] - z);
        // The first 10 ticks are left out while the walk gets under way. After that the step in
        // the x-z plane is about 8 per tick.
        if (hero->current_anim == 4 && i > 10) {
            EXPECT_NEAR(step, 8.0, 1.0) << i;
            walked++;
        }
    }
    // More than 20 of the remaining ticks must be steps of the walk.
    EXPECT_GT(walked, 20);
}

// Where a character's figure meets the ground: the lowest of its root node's vertices (the part that
// carries its feet) through the node's matrix and at its position.
int32_t Feet_Y(const ActorRecord &a)
{
    // The lowest point is the largest y, so y grows downward here.
    int32_t m[9], p[3];
    EXPECT_EQ(Get_Obj_Matrix(a.node, m), 0);
    EXPECT_EQ(Get_Obj_Pos(a.node, p), 0);
    // Starting at INT32_MIN lets any vertex replace it.
    int32_t lowest = INT32_MIN;
    for (int32_t i = 0; i < Get_Vertex_Count(a.node); i++) {
        int32_t v[3], w[3];
        Get_Vertex(a.node, i, v);
        // Each vertex is turned by the node's matrix and then offset by the node's place.
        Mat_Vec_Mul(m, v, w);
        lowest = std::max(lowest, p[1] + w[1]);
    }
    return lowest;
}

// Every character on the floor stands on its feet: the game puts its foot (its marker node, or 160
// below its node without one) 5 above the ground, and its figure reaches down to there. The sage and
// the creature share a model: a figure that ended above its foot marker would hang in the air over
// its shadow.
TEST_F(DemoTickTest, EveryCharacterOnTheFloorReachesItWithItsFeet)
{
    // The sage option adds the SAGE character to the demo database.
    kalder_test::DemoOptions options;
    options.sage = true;
    drives->Write('D', "kalder.dat", kalder_test::DemoDatabase(options).Image());
    PRJ_LoadDatabase();
    TickUntilLoaded();
    ASSERT_EQ(Name(PRJ_Current), "Project0");
    // The spawner brings the creature onto the floor on the first ticks.
    for (int i = 0; i < 40; i++) {
        GAME_Tick(0);
    }
    std::vector<std::string> seen;
    for (const ActorRecord &a : ACTOR_Slots) {
        // The hero's stand-in waits hidden and disabled, off the floor.
        const bool character = (a.flags[0] & ACTOR_F0_IN_USE) && (a.flags[1] & ACTOR_F1_AI) && a.node != 0 &&
                               (a.flags[3] & ACTOR_F3_DISABLED) == 0;
        if (!character) {
            continue;
        }
        // The first four characters of the definition name identify a character. The hero has no
        // definition.
        const std::string who = a.definition != nullptr ? std::string(a.definition->name, 4) : "hero";
        SCOPED_TRACE(who);
        seen.push_back(who);
        EXPECT_EQ(a.coll_flags[0] & ACTOR_C0_CONTACT_A, 0) << "falling";
        EXPECT_EQ(a.ground_height, kalder_test::demo::kFloorY);
        // The lowest point of the figure must be within 2 of the foot height, 5 above the ground.
        EXPECT_NEAR(Feet_Y(a), a.ground_height - 5, 2);
    }
    // The order is that of the actor slots, with the hero first.
    EXPECT_EQ(seen, (std::vector<std::string>{"hero", "CREA", "SAGE"}));
}

// The camera places itself from where the world left the subject on the tick before: it runs before
// the animation moves the hero.
TEST_F(DemoTickTest, TheCameraFilmsTheHeroBeforeTheTicksAnimationMovesIt)
{
    TickUntilLoaded();
    ActorRecord *hero = Hero();
    // Twenty ticks of walking get the hero moving before the camera is switched over.
    for (int i = 0; i < 20; i++) {
        ANIM_DoAction(hero, 4);
        GAME_Tick(0);
    }
    // The overhead view stands at a fixed offset from its subject's node, without smoothing.
    CAM_Mode = CAM_OVERHEAD;
    CAM_Overhead.subject = hero;
    for (int i = 0; i < 5; i++) {
        // before is read ahead of the tick, so a camera that matches it was placed from the
        // previous tick's place.
        int32_t before[3], after[3], camera[3];
        Get_Obj_Pos(hero->node, before);
        ANIM_DoAction(hero, 4);
        GAME_Tick(0);
        Get_Obj_Pos(hero->node, after);
        Get_Obj_Pos(0, camera);
        // The hero must have moved, or before and after could not tell the two orders apart.
        ASSERT_NE(std::vector<int32_t>(before, before + 3), std::vector<int32_t>(after, after + 3)) << "walking";
        EXPECT_EQ(camera[0], before[0] + 10) << i;
        EXPECT_EQ(camera[1], before[1] - 1500) << i;
        EXPECT_EQ(camera[2], before[2] + 10) << i;
    }
}

TEST_F(DemoTickTest, TheHeldWorldStandsButTheSceneStreamGoesOn)
{
    TickUntilLoaded();
    // Same sky setup as above. At the default factor the unheld tick below turns it by 10.
    MDL_SkyNode = ACTOR_Slots[3].node;
    MDL_SkyAngle = 100.0f;
    PRJ_CurrentRecord.sky_speed = 100;
    GAME_Paused = 1;
    const int32_t frame = DSN_Stream.frame;
    for (int i = 1; i <= 3; i++) {
        GAME_Tick(0);
        // While the game is held the sky stands still, yet the scene stream advances one frame per
        // tick.
        EXPECT_EQ(MDL_SkyAngle, 100.0f);
        EXPECT_EQ(DSN_Stream.frame, frame + i);
        EXPECT_STREQ(SCR_Message, "Pause");
    }
    GAME_Paused = 0;
    GAME_Tick(0);
    EXPECT_EQ(MDL_SkyAngle, 110.0f);
}

TEST_F(DemoTickTest, TheEndSceneEndsTheGameOnTheTickAfterItsLoad)
{
    for (int32_t editor : {0, 1}) {
        SCOPED_TRACE(editor);
        char name[32] = "Project2";
        // Project2 is made current with its load still pending.
        PRJ_MakeCurrent(PRJ_SwitchTo(name, sizeof name));
        PRJ_PendingFlag = 1;
        EDT_Active = editor;
        GAME_EndRequest = 0;
        // The load tick raises no end request. Only the tick after it can end the game.
        GAME_Tick(0);
        EXPECT_EQ(PRJ_PendingFlag, 0);
        EXPECT_EQ(GAME_EndRequest, 0);
        GAME_Tick(0);
        EXPECT_EQ(GAME_EndRequest, editor == 0 ? 1 : 0);
    }
    EDT_Active = 0;
}

// The death leads back to Project0 through its opening film, which it arms again.
TEST_F(DemoTickTest, AfterTheDeathProject0IsMadeCurrentThenLoaded)
{
    char name[32] = "Project1";
    PRJ_MakeCurrent(PRJ_SwitchTo(name, sizeof name));
    TickUntilLoaded();
    ActorRecord *hero = Hero();
    hero->life = 0.0f;
    // Sixteen frames at position 15 is far enough into animation 50 for the death to complete on
    // this tick.
    hero->current_anim = 50;
    hero->frame_count = 16;
    hero->frame_position = 15.0f;
    // Well into the death: no first frame still to play, and no ended idle or return to idle that
    // would take the hero out of 50.
    hero->flags[0] &= uint8_t(~(ACTOR_F0_ANIM_ENDED | ACTOR_F0_ANIM_RESTART));
    hero->flags[1] &= uint8_t(~ACTOR_F1_ANIM_END_REQUEST);
    // The death opens the system menu, which runs its own rounds until it is left; here the window is
    // closed on its third, which ends the menu at once.
    int menu_rounds = 0;
    // Each round of the menu calls the pump hook. The third round posts a quit, which ends the
    // menu.
    test::SetPumpHook([&] {
        if (++menu_rounds == 3) {
            test::PostQuit();
        }
    });
    GAME_Tick(0);
    test::SetPumpHook(nullptr);
    EXPECT_EQ(menu_rounds, 3);
    // The quit leaves SYS_ExitWord set, and it is cleared so that the ticks below do not see it.
    EXPECT_EQ(SYS_ExitWord, 1);
    SYS_ExitWord = 0;
    // The menu's control install has been undone by the time the tick returns.
    EXPECT_EQ(CTRL_InstallDepth, 0);
    EXPECT_EQ(GAME_HeroDied, 1);
    EXPECT_EQ(GAME_OpeningFilmFlag, 1);
    // The second tick ends the short fade and makes Project0 current, and the third loads it.
    GAME_Tick(0);
    EXPECT_EQ(Name(PRJ_Current), "Project0");
    EXPECT_EQ(PRJ_PendingFlag, 1);
    GAME_Tick(0);
    EXPECT_EQ(PRJ_PendingFlag, 0);
    // Loading Project0 consumes the opening film flag armed by the death.
    EXPECT_EQ(GAME_OpeningFilmFlag, 0);
    EXPECT_EQ(hero->life, 100.0f);
    EXPECT_EQ(hero->position[0], -600.0);
}

// A file-scope counter, since the lambda set as the scan pass has no captures and can only reach
// globals.
int Scans;

TEST(GameEngineTest, TheEngineStartsOnItsHeapWithTheScreensViewAndEnds)
{
    kalder_test::ResetCore();
    struct Case {
        uint32_t width, height;
    };
    for (const Case &c : {Case{640, 480}, Case{320, 200}}) {
        SCOPED_TRACE(c.width);
        SCR_Width = c.width;
        SCR_Height = c.height;
        // Odd limits are set beforehand to show that start-up overwrites them with 1024 and 256.
        Max_Handle_Tables = 7;
        Max_Cache_Entries = 3;
        ASSERT_EQ(GAME_Init3DEngine(), 1);
        EXPECT_NE(GAME_3DHeap, nullptr);
        EXPECT_EQ(Work_Area, GAME_3DHeap);
        // Work_Size is 7850000, the same size the heap failure test below makes fail.
        EXPECT_EQ(Work_Size, 7850000u);
        EXPECT_EQ(Max_Handle_Tables, 1024);
        EXPECT_EQ(Max_Cache_Entries, 256);
        EXPECT_EQ(std::string(Material_Dir), std::string(DSK_ModelPath()) + "data\\3dc\\");
        EXPECT_EQ(OBJ_View.screen_width, int32_t(c.width));
        EXPECT_EQ(OBJ_View.view_width, int32_t(c.width));
        EXPECT_EQ(OBJ_View.view_height, int32_t(c.height));
        // The focal length is half the width over the tangent of half of 76.36 degrees, plus 0.5.
        // For 640 wide that is about 407.
        EXPECT_EQ(OBJ_View.focal_x, float(c.width * 0.5 / std::tan(76.36f * 3.14159 / 360.0) + 0.5));

        Scans = 0;
        // Rendering one frame with the engine running calls the scan pass exactly once.
        Render_Settings.scan_pass = [](uint16_t *) { Scans++; };
        std::vector<uint16_t> frame(size_t(c.width) * c.height);
        Render_Frame(frame.data());
        EXPECT_EQ(Scans, 1);

        // The captured output is cleared so that only the shutdown message is compared.
        test::Reset();
        GAME_Exit3DEngine();
        EXPECT_EQ(test::Stdout(), "desinit 3Dengine \n");
        EXPECT_EQ(GAME_3DHeap, nullptr);
        // After shutdown, rendering no longer reaches the scan pass.
        Render_Frame(frame.data());
        EXPECT_EQ(Scans, 1);
        // The real scan pass is put back for the tests that follow.
        Render_Settings.scan_pass = Scan_Pass;
    }
    // The screen size set for this test is cleared again.
    SCR_Width = 0;
    SCR_Height = 0;
}

// The heap is handed to the library as the allocation gave it: none stops the game in the library.
TEST(GameEngineTest, AHeapThatCannotBeHadStopsWithHeapOverflow)
{
    kalder_test::ResetCore();
    // The exit hook throws, so the exit taken during start-up can be caught and its code read.
    test::SetExitHook(test::ThrowOnExit);
    // Only an allocation of the work size, 7850000, is made to fail.
    test::FailHeapAlloc(7850000);
    try {
        GAME_Init3DEngine();
        FAIL() << "the start-up went on without a heap";
    } catch (const test::ExitCalled &exit) {
        // The exit code on a missing heap is -1.
        EXPECT_EQ(exit.code, -1);
    }
    EXPECT_EQ(test::Stdout(), "Heap overflow\n");
    EXPECT_EQ(GAME_3DHeap, nullptr);
    // Ends as it began, so the next test starts from the same core state.
    kalder_test::ResetCore();
}

} // namespace
