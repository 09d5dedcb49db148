// The visited-level ring: scripted visits over small records, and the restore on the demo Project0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine3d/object.h"
#include "engine3d/records.h"
#include "engine3d/workarea.h"
#include "tests/support/demo_level.h"
#include "tests/world/level_fixture.h"
#include "world/cam.h"
#include "world/prj.h"
#include "world/prj_load.h"
#include "world/visited.h"
#include "world/zon.h"

namespace {

using level_test::LevelTest;

// Visits made by name on a record of its own: the 32 slots carry values that tell the visits apart.
struct RingTest : ::testing::Test {
    // Points the game's current project at this fixture's zeroed record, so that PRJ_RecordVisited
    // reads the name that Run writes there. The ring, its cursor, the skip mark and the actor
    // slots are also emptied, so each test starts with no visits.
    void SetUp() override
    {
        // TearDown puts the saved pointer back. Without that, the game would keep pointing at this
        // fixture's record after the test object is gone.
        saved_current = PRJ_Current;
        PRJ_Current = &record;
        std::memset(&record, 0, sizeof record);
        std::memset(VIS_Ring, 0, sizeof VIS_Ring);
        VIS_Cursor = 0;
        PRJ_SkipNextVisited = 0;
        LevelTest::ClearSlots();
    }
    // Empties the ring, cursor and skip mark again, so the next test does not find this test's
    // visits.
    void TearDown() override
    {
        PRJ_Current = saved_current;
        std::memset(VIS_Ring, 0, sizeof VIS_Ring);
        VIS_Cursor = 0;
        PRJ_SkipNextVisited = 0;
        LevelTest::ClearSlots();
    }
    // "!skip" sets the death's skip mark, "!clear" empties the ring; any other step leaves that project
    // with slot s at (visit, s, -s), life s + visit, gauge visit, heading 100 x visit.
    void Run(const std::vector<std::string> &steps)
    {
        // Only name steps count as visits, so the values stored in the ring say which visit wrote
        // them. For {"Project0", "!skip", "Project1", "Project2"}, Project2 is visit 3.
        int visit = 0;
        for (const std::string &step : steps) {
            if (step == "!skip") {
                PRJ_SkipNextVisited = 1;
                continue;
            }
            if (step == "!clear") {
                PRJ_ClearVisited();
                continue;
            }
            visit++;
            // The name field is zeroed first, so a short name that follows a long one keeps no
            // tail. The copy is bounded by the field's size and carries no NUL when the step fills
            // the field.
            std::memset(record.name, 0, sizeof record.name);
            std::memcpy(record.name, step.data(), std::min(step.size(), sizeof record.name));
            for (int s = 0; s < 32; s++) {
                ActorRecord &a = ACTOR_Slots[s];
                a.flags[0] = s % 3 == 0 ? 0 : ACTOR_F0_IN_USE; // in use or not, every slot is kept
                a.position[0] = visit;
                a.position[1] = s;
                a.position[2] = -s;
                // For example, slot 4 in visit 3 gets life 7, gauge 3 and heading 300; the row
                // checks read these back from the ring entries.
                a.life = float(s + visit);
                a.second_gauge = float(visit);
                a.heading = 100 * visit;
            }
            PRJ_RecordVisited();
        }
    }
    // strnlen is bounded by the field's size, so a name of 16 bytes without a NUL is read without
    // running past it. An empty record gives "".
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const VisitedRecord &r : VIS_Ring) {
            names.emplace_back(r.name, strnlen(r.name, sizeof r.name));
        }
        return names;
    }
    LevelRecord record;
    LevelRecord *saved_current = nullptr;
};

// The ring holds eight records and the cursor names the one that the next new name takes. With
// nine names, the ninth wraps to record 0 and the cursor moves to 1. A revisit writes over its own
// record and leaves the cursor where it was.
TEST_F(RingTest, VisitsFillTheRingAtTheCursorAndRevisitsReuseTheirRecord)
{
    const std::vector<std::string> nine = {"Project0", "Project1", "Project2", "Project3", "Project4",
                                           "Project5", "Project6", "Project7", "Project8"};
    struct Row {
        const char *what;
        std::vector<std::string> steps;
        std::vector<std::string> names;
        int32_t cursor;
        int record;     // the record whose entries are checked
        int last_visit; // the visit they must hold
    } rows[] = {
        {"nine projects forget the first", nine,
         {"Project8", "Project1", "Project2", "Project3", "Project4", "Project5", "Project6", "Project7"}, 1, 0, 9},
        {"a revisit overwrites its record and leaves the cursor", {"Project0", "Project1", "Project0"},
         {"Project0", "Project1", "", "", "", "", "", ""}, 2, 0, 3},
        {"the skip mark skips one recording", {"Project0", "!skip", "Project1", "Project2"},
         {"Project0", "Project2", "", "", "", "", "", ""}, 2, 1, 3},
        {"the clear empties every name and the cursor", {"Project0", "Project1", "!clear"},
         {"", "", "", "", "", "", "", ""}, 0, 0, 1},
        {"after a clear the first record is taken again", {"Project0", "Project1", "!clear", "Project5"},
         {"Project5", "", "", "", "", "", "", ""}, 1, 0, 3},
        {"a name of 20 characters keeps 15", {"ABCDEFGHIJKLMNOPQRST"}, {"ABCDEFGHIJKLMNO", "", "", "", "", "", "", ""}, 1, 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts afresh; the set-up alone would keep this fixture's record as the project to
        // put back, and the next test of the process would find the game pointing at freed memory.
        TearDown();
        SetUp();
        Run(row.steps);
        EXPECT_EQ(Names(), row.names);
        EXPECT_EQ(VIS_Cursor, row.cursor);
        // The skip mark always ends at 0: the skip row's next recording uses it up, and no other
        // row sets it.
        EXPECT_EQ(PRJ_SkipNextVisited, 0);
        for (int s = 0; s < 32; s++) {
            // Each row checks one record for one visit. In the skip row, Project1 (visit 2) was
            // not recorded, so record 1 holds Project2's visit 3.
            const VisitedEntry &e = VIS_Ring[row.record].entries[s];
            ASSERT_EQ(e.position[0], row.last_visit) << s;
            ASSERT_EQ(e.position[1], s);
            ASSERT_EQ(e.position[2], -s);
            ASSERT_EQ(e.life, float(s + row.last_visit));
            ASSERT_EQ(e.second_gauge, float(row.last_visit));
            ASSERT_EQ(e.heading, 100 * row.last_visit);
        }
        // Even the 20-character name ends with a NUL at index 15, so a recorded name keeps at most
        // 15 characters.
        EXPECT_EQ(VIS_Ring[row.record].name[15], '\0');
    }
}

// The result is 1 or 0, not the record's index: Project1 sits in record 0 yet gives 1. The name in
// record 5 fills all 16 bytes with no NUL, and it matches only the exact 16 characters, not 15 or
// 17.
TEST_F(RingTest, FindingMatchesWholeNamesOnlyAndSixteenBytesWithoutNul)
{
    Run({"Project1"});
    std::memcpy(VIS_Ring[5].name, "ABCDEFGHIJKLMNOP", 16);
    const struct {
        const char *name;
        int32_t found;
    } rows[] = {
        {"Project1", 1}, {"Project10", 0}, {"Project", 0}, {"project1", 0}, {"", 0}, {"Project2", 0},
        {"ABCDEFGHIJKLMNOP", 1}, {"ABCDEFGHIJKLMNOPQ", 0}, {"ABCDEFGHIJKLMNO", 0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(PRJ_FindVisited(row.name), row.found) << row.name;
    }
}

// The demo Project0 loaded, remembered as it stands, then given back after the row changed the
// remembered entries or the record.
struct RestoreTest : LevelTest {
    // Runs on top of the level fixture's load of Project0. The ring, cursor, skip mark and
    // fall-back flag start at 0.
    void SetUp() override
    {
        LevelTest::SetUp();
        std::memset(VIS_Ring, 0, sizeof VIS_Ring);
        VIS_Cursor = 0;
        PRJ_SkipNextVisited = 0;
        PRJ_ReturnedToPrevious = 0;
        // This lambda has no capture, so it can be stored as a plain function pointer.
        // follow_posts is a static inline member so the lambda can reach it. Only '+' events are
        // kept, each with its first argument.
        CAM_EventObserver = [](int32_t code, intptr_t a, intptr_t) {
            if (code == '+') {
                follow_posts.push_back(a);
            }
        };
    }
    void TearDown() override
    {
        CAM_EventObserver = nullptr;
        std::memset(VIS_Ring, 0, sizeof VIS_Ring);
        VIS_Cursor = 0;
        PRJ_ReturnedToPrevious = 0;
        LevelTest::TearDown();
    }
    // Reads the flags word of the actor node's hierarchy record and tests the skip-tree bit.
    static bool Hidden(const ActorRecord &a)
    {
        const Addr record = Get_Hierarchy_Record(a.node);
        return (W_Get32(record + Addr(offsetof(OBJ_Record, flags))) & OBJ_FLAG_SKIP_TREE) != 0;
    }
    static inline std::vector<intptr_t> follow_posts;
};

// A turn is 4096 heading units. Stored headings are masked into 0..4095, and the hero's gets half
// a turn added. For example, hero -5 gives 4091 + 2048 = 6139, masked to 2043, and creature 70000
// gives 70000 - 17 x 4096 = 368. The hero goes to the arrival zone's point nearest its remembered
// position, which is 1300 here.
TEST_F(RestoreTest, TheRememberedObjectsComeBackAndTheHeroArrivesTurnedRound)
{
    using namespace kalder_test::demo;
    constexpr int kHero = 1, kBox = 3, kCreature = 5;
    struct Row {
        const char *what;
        void (*change)(VisitedRecord &ring, LevelRecord &project);
        std::vector<double> hero_at;
        int32_t hero_heading;
        int follow_posts;
        int32_t creature_heading;
        bool creature_dead;
        std::vector<double> box_at;
    } rows[] = {
        {"the hero at the arrival point, the creature dead and the box moved",
         [](VisitedRecord &r, LevelRecord &) {
             r.entries[kCreature].life = 0.0f;
             r.entries[kBox].position[0] = -1000.5;
             r.entries[kBox].position[2] = 100.25;
             r.entries[kHero].position[0] = 1300.0;
             r.entries[kHero].heading = 1024;
         },
         {800, 140, 0}, 3072, 1, 1024, true, {-1000.5, 172, 100.25}},
        {"a fall-back arrival takes the position only",
         [](VisitedRecord &r, LevelRecord &) {
             // With the fall-back flag set, the hero keeps the remembered x of 1300 but not the
             // heading, and no follow event is posted.
             PRJ_ReturnedToPrevious = 1;
             r.entries[kHero].position[0] = 1300.0;
             r.entries[kHero].heading = 1024;
         },
         {1300, 140, 0}, 0, 0, 1024, false, {-1400, 172, 400}},
        {"entry mode 3 restores nothing",
         [](VisitedRecord &r, LevelRecord &p) {
             p.entry_mode = 3;
             r.entries[kCreature].life = 0.0f;
             r.entries[kBox].position[0] = -1000.5;
             r.entries[kHero].heading = 1024;
         },
         {-600, 140, 0}, 0, 0, 1024, false, {-1400, 172, 400}},
        {"an arrival zone without points is skipped",
         [](VisitedRecord &r, LevelRecord &p) {
             p.zones[5].point_count = 0;
             r.entries[kHero].heading = 1024;
         },
         {-600, 140, 0}, 0, 0, 1024, false, {-1400, 172, 400}},
        {"a count of 40 counts as 16",
         [](VisitedRecord &r, LevelRecord &p) {
             // A count of 40 is read as 16. All 16 points are searched, and point 15 at x 700 is
             // nearest the remembered 1300, so the last point still takes part.
             p.zones[5].point_count = 40;
             for (int j = 0; j < 16; j++) {
                 p.zones[5].points[j][0] = 5000 + j;
                 p.zones[5].points[j][1] = 140;
                 p.zones[5].points[j][2] = 0;
             }
             p.zones[5].points[15][0] = 700;
             r.entries[kHero].heading = 1024;
         },
         {700, 140, 0}, 3072, 1, 1024, false, {-1400, 172, 400}},
        {"of two points equally near the first wins",
         [](VisitedRecord &r, LevelRecord &p) {
             // Points 1200 and 1400 are both 100 from the remembered 1300; the earlier one is
             // chosen.
             p.zones[5].point_count = 2;
             const int32_t points[2][3] = {{1200, 140, 0}, {1400, 140, 0}};
             std::memcpy(p.zones[5].points, points, sizeof points);
             r.entries[kHero].position[0] = 1300.0;
             r.entries[kHero].heading = 1024;
         },
         {1200, 140, 0}, 3072, 1, 1024, false, {-1400, 172, 400}},
        {"headings outside a turn are kept within it",
         [](VisitedRecord &r, LevelRecord &) {
             r.entries[kHero].heading = -5;
             r.entries[kCreature].heading = 70000;
         },
         {800, 140, 0}, 2043, 1, 368, false, {-1400, 172, 400}},
        {"headings outside a turn are kept within it, the other way",
         [](VisitedRecord &r, LevelRecord &) {
             r.entries[kHero].heading = 70000;
             r.entries[kCreature].heading = -5;
         },
         {800, 140, 0}, 2416, 1, 4091, false, {-1400, 172, 400}},
    };
    // This copy of the loaded record lets each row begin from it again, undoing the previous row's
    // changes to the entry mode or the zones.
    const LevelRecord project0 = PRJ_CurrentRecord;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PRJ_CurrentRecord = project0;
        // The pending flag makes PRJ_LoadPending reload the project, so the actors start from the
        // level again. The creature's heading, set to 1024 before the load and checked after it,
        // survives the load. It is then remembered as 1024.
        PRJ_PendingFlag = 1;
        PRJ_ReturnedToPrevious = 0;
        ACTOR_Slots[kCreature].heading = 1024;
        PRJ_LoadPending();
        ASSERT_EQ(ACTOR_Slots[kCreature].heading, 1024);
        // After the clear, the recording lands in record 0. The row changes that record before the
        // restore reads it.
        PRJ_ClearVisited();
        PRJ_RecordVisited();
        ASSERT_STREQ(VIS_Ring[0].name, "Project0");
        row.change(VIS_Ring[0], PRJ_CurrentRecord);
        // Emptied here so that only the restore's events are counted.
        follow_posts.clear();
        PRJ_RestoreVisited();

        const ActorRecord &hero = ACTOR_Slots[kHero], &creature = ACTOR_Slots[kCreature], &box = ACTOR_Slots[kBox];
        EXPECT_EQ(std::vector<double>(hero.position, hero.position + 3), row.hero_at);
        EXPECT_EQ(hero.heading, row.hero_heading);
        int32_t node_at[3];
        Get_Obj_Pos(hero.node, node_at);
        // The hero's node position is compared only in rows that post a follow event.
        if (row.follow_posts > 0) {
            EXPECT_EQ(std::vector<double>(node_at, node_at + 3), row.hero_at) << "the node is placed";
        }
        EXPECT_EQ(int(follow_posts.size()), row.follow_posts);
        if (!follow_posts.empty()) {
            EXPECT_EQ(follow_posts[0], reinterpret_cast<intptr_t>(&hero));
        }
        EXPECT_EQ(creature.heading, row.creature_heading);
        EXPECT_EQ(creature.life <= 0.0f, row.creature_dead);
        EXPECT_EQ((creature.flags[3] & ACTOR_F3_DISABLED) != 0, row.creature_dead);
        EXPECT_EQ(Hidden(creature), row.creature_dead);
        EXPECT_EQ(std::vector<double>(box.position, box.position + 3), row.box_at);
    }
}

// Recording after the load moves the cursor to 1, and stepping back returns it to 0. That record
// gives the box its remembered x of -900. The hero's moved position and heading are replaced by
// the project's start, with the heading masked to 0..4095.
TEST_F(RestoreTest, StepBackRestoresThePreviousRecordWithTheHeroAtTheStart)
{
    PRJ_LoadPending();
    PRJ_RecordVisited();
    VIS_Ring[0].entries[3].position[0] = -900.0;
    ACTOR_Slots[1].position[0] = 123.0;
    ACTOR_Slots[1].heading = 77;
    PRJ_StepBackVisited();
    EXPECT_EQ(VIS_Cursor, 0);
    EXPECT_EQ(ACTOR_Slots[3].position[0], -900.0);
    EXPECT_EQ(ACTOR_Slots[1].position[0], PRJ_Current->start_position[0]);
    EXPECT_EQ(ACTOR_Slots[1].heading, PRJ_Current->start_heading & 4095);
}

} // namespace
