// The particle field: start-up on the headless back-end with the real world (the saturating table the
// texture tinting reads), then the pool, the parameters, the step and the forces, the tick and the hero's
// gains on the triggers' small level with the demo's particle model.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "core/game_frame.h"
#include "core/rand.h"
#include "core/snd.h"
#include "core/sys.h"
#include "core/win.h"
#include "engine3d/gfx_tint.h"
#include "engine3d/object.h"
#include "game/sys.h"
#include "interface/menj.h"
#include "interface/txt.h"
#include "plat/test.h"
#include "tests/support/core_state.h"
#include "tests/support/font_writer.h"
#include "tests/support/icon_pack_writer.h"
#include "tests/support/install_writer.h"
#include "tests/support/level_writer.h"
#include "tests/support/temp_drives.h"
#include "tests/support/trigger_level.h"
#include "world/actor.h"
#include "interface/spr.h"
#include "world/ptc.h"

namespace {

using kalder_test::LevelRecordBuilder;
using kalder_test::ParticleSource;
using kalder_test::TriggerLevel;

TEST(PtcStartTest, StartUpBuildsTheSaturatingTable)
{
    // The test lays out a minimal installation on drives C and D, with the fonts and icon pack
    // that start-up loads, before mapping the drives.
    kalder_test::TempDrives drives("CD");
    ASSERT_TRUE(kalder_test::WriteMinimalInstallation(drives));
    ASSERT_TRUE(kalder_test::WriteMinimalDatabase(drives.Host('D')));
    ASSERT_TRUE(kalder_test::WriteDemoSpriteFiles(drives.Host('D'))); // start-up loads the fonts
    ASSERT_TRUE(kalder_test::WriteDemoIconPack(drives.Host('D')));    // and the icon pack
    kalder_test::ResetCore();
    test::MapDrive('C', drives.Host('C'));
    test::MapDrive('D', drives.Host('D'));
    // The table is zeroed first, so any non-zero entry checked below can only have been written by
    // start-up.
    std::memset(GFX_SaturateTable, 0, sizeof GFX_SaturateTable);
    ASSERT_TRUE(WIN_InitDisplay(nullptr, 1));
    SYS_Init();
    // Three entries pin the table: one that reaches the 255 ceiling and two small results near the
    // bottom of their rows.
    EXPECT_EQ(GFX_SaturateTable[0x7F00 + 200], 255);
    EXPECT_EQ(GFX_SaturateTable[0x0100 + 7], 9);
    EXPECT_EQ(GFX_SaturateTable[0xFF00 + 7], 5);
    // The particle sprites are the module's own: the fonts' loading after them leaves them alone.
    ASSERT_NE(PART_Sprites.entries, nullptr);
    EXPECT_EQ(PART_Sprites.entries[3].width, 9);
    // Start-up leaves a field made of its head alone, taken from the first pool record.
    EXPECT_EQ(PART_LiveCount, 1);
    EXPECT_EQ(PART_Head, &PART_Pool[0]);
    // The start-up's end as the program's: its 3D heap, camera and database given back.
    SYS_Shutdown();
    WIN_ShutdownDisplay();
    TXT_FreeAll();
    kalder_test::ResetCore();
}

// A field that does nothing by itself: no force, no attractor, no decay, both velocities 0, children with
// their parent's life (a shift of 31 takes nothing off).
ParticleSource Still(int32_t births)
{
    ParticleSource f;
    f.life_jitter = 24;
    f.mode = 1;
    f.birth_count = births;
    // With equal bounds every life comes out at exactly 1000, whatever the draw: PART_Uniform(a,
    // a, r) gives a for any r.
    f.life_a = f.life_b = 1000;
    f.spawn_shift = 31;
    return f;
}

// Each test starts from a reset core with time factor 1, nothing paused, a fresh trigger level and
// a field of PART_MAX records, with the generator seeded to 1 so every run draws the same numbers.
struct Particles : ::testing::Test {
    std::unique_ptr<TriggerLevel> level;

    void SetUp() override
    {
        kalder_test::ResetCore();
        test::SetExitHook(test::ThrowOnExit);
        GAME_TimeFactor = 1.0;
        GAME_Paused = 0;
        level = std::make_unique<TriggerLevel>();
        // PART_Create reports success as 1; the tests that follow rely on the pool it builds.
        ASSERT_EQ(PART_Create(PART_MAX, 2, 1), 1);
        SYS_SRand(1);
    }
    void TearDown() override
    {
        // The level goes before the core reset, while the state it was loaded into still exists.
        level.reset();
        GAME_Paused = 0;
        kalder_test::ResetCore();
    }
    // Every Load replaces the field with one read from a fresh trigger record carrying the given
    // source, so the parameter test below can see which values survive a reload.
    void Load(const ParticleSource &f) { level->Load(LevelRecordBuilder(kalder_test::TriggerLevelRecord()).Particles(f).Bytes()); }
    // Reads node positions straight from the model; a particle of pool index k is drawn by node k
    // + 1, so record 60 uses node 61.
    static std::vector<int32_t> NodeAt(int32_t node)
    {
        int32_t v[3] = {0, 0, 0};
        Get_Obj_Pos(PART_Model + node, v);
        return {v[0], v[1], v[2]};
    }
    // Counts by walking the links rather than trusting PART_LiveCount, so a test can check that
    // the list and the counter agree.
    static int32_t Live()
    {
        int32_t n = 0;
        for (const PART_Record *p = PART_Head; p != nullptr; p = p->next) {
            n++;
        }
        return n;
    }
};

// The position a freed or hidden particle's node is parked at.
const std::vector<int32_t> kFar = {PART_FAR_AWAY, PART_FAR_AWAY, PART_FAR_AWAY};

TEST_F(Particles, ThePoolAllocatesFromItsTableAndFreesBackIntoIt)
{
    Load(Still(1));
    ASSERT_EQ(PART_On, 1);
    // ResetPool renumbers every record and points table slot k back at pool record k.
    EXPECT_EQ(PART_ResetPool(), PART_MAX);
    for (int32_t k = 0; k < PART_MAX; k++) {
        ASSERT_EQ(PART_Pool[k].index, k);
        ASSERT_EQ(PART_Table[k], &PART_Pool[k]);
    }
    // The head alone is live, so PART_MAX - 1 allocations fill the pool and one more must fail.
    PART_LiveCount = 1;
    PART_Record *head = PART_Head;
    for (int32_t i = 0; i < PART_MAX - 1; i++) {
        ASSERT_EQ(PART_Alloc(head), 1) << i;
    }
    EXPECT_EQ(PART_Alloc(head), 0) << "127 live with the head";
    EXPECT_EQ(PART_LiveCount, PART_MAX);
    EXPECT_EQ(Live(), PART_MAX);
    // Each allocation links after the head: the last one is the head's next.
    EXPECT_EQ(head->next, &PART_Pool[PART_MAX - 1]);

    PART_Record *middle = &PART_Pool[60];
    PART_Record *before = middle->prev, *after = middle->next;
    middle->hidden = 0;
    ASSERT_EQ(PART_Free(middle), 1);
    EXPECT_EQ(PART_LiveCount, PART_MAX - 1);
    // The table acts as a stack: slots below the live count hold live records, and the freed
    // record goes into the first slot past them, which is where the next allocation takes from.
    EXPECT_EQ(PART_Table[PART_MAX - 1], middle);
    EXPECT_EQ(before->next, after);
    EXPECT_EQ(after->prev, before);
    EXPECT_EQ(middle->hidden, 1);
    EXPECT_EQ(NodeAt(61), kFar);
    // The next allocation takes it back.
    ASSERT_EQ(PART_Alloc(head), 1);
    EXPECT_EQ(head->next, middle);

    PART_Record *second = head->next;
    // Freeing the head hands the head pointer to its next record and clears that record's back
    // link.
    ASSERT_EQ(PART_Free(head), 1);
    EXPECT_EQ(PART_Head, second) << "the head moves on";
    EXPECT_EQ(second->prev, nullptr);

    // Index 126 and a spare record past the table both use the last node, never one past it.
    PART_Record *last = &PART_Pool[PART_MAX - 1];
    const int32_t at[3] = {5, 6, 7};
    Set_Obj_Pos(PART_Model + PART_MAX, at);
    ASSERT_EQ(PART_Free(last), 1);
    EXPECT_EQ(NodeAt(PART_MAX), kFar);
    Set_Obj_Pos(PART_Model + PART_MAX, at);
    // The pool holds records past the table; placing one whose index runs past the last node must
    // clamp to node PART_MAX rather than write past the model.
    PART_Record *spare = &PART_Pool[PART_MAX + 5];
    spare->index = PART_MAX + 5;
    PART_PlaceNode(spare, spare->index);
    EXPECT_EQ(NodeAt(PART_MAX), std::vector<int32_t>({0, 0, 0})) << "placed (life 0 blinks at the origin)";

    // With the live count at 0, Free refuses and reports 0.
    PART_LiveCount = 0;
    EXPECT_EQ(PART_Free(second), 0) << "nothing live";
}

TEST_F(Particles, ParametersAreReadWithTheirDefaults)
{
    // Lives kept from the load before.
    ParticleSource first = Still(1);
    first.life_a = 240;
    first.life_b = 360;
    Load(first);
    struct Row {
        const char *what;
        ParticleSource f;
        int32_t spawn_shift, jitter_shift, mode, births, live;
        float gain;
    };
    // An all-zero source gives the defaults: spawn shift 1, jitter shift 4, mode 2 and 16 births.
    ParticleSource zero;
    ParticleSource big = Still(200), none = Still(0), negative = Still(-5), gain = Still(1);
    // The gain word is scaled by a hundredth: 5 becomes 0.05.
    gain.gain = 5;
    const Row rows[] = {
        {"every word 0", zero, 1, 4, 2, 16, 16, 0.0f},
        {"a birth count past the field", big, 31, 4, 1, 200, PART_MAX, 0.0f},
        {"a birth count of 0 is the default", none, 31, 4, 1, 16, 16, 0.0f},
        {"a negative birth count spawns the head alone", negative, 31, 4, 1, -5, 1, 0.0f},
        {"gain 5", gain, 31, 4, 1, 1, 1, 0.05f},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Load(r.f);
        EXPECT_EQ(PART_Param.spawn_shift, r.spawn_shift);
        EXPECT_EQ(PART_Param.jitter_shift, r.jitter_shift);
        EXPECT_EQ(PART_Param.mode, r.mode);
        // The birth count is stored as given even when it is past the pool or negative; only the
        // live count is held to the range from the head alone up to PART_MAX.
        EXPECT_EQ(PART_Param.birth_count, r.births);
        EXPECT_EQ(PART_LiveCount, r.live);
        EXPECT_EQ(Live(), r.live);
        EXPECT_FLOAT_EQ(PART_Param.gain, r.gain);
        // Slot 3 of the attractors reads 0 after every load.
        EXPECT_EQ(PART_Attractors[3][3], 0);
        // Only the all-zero row leaves the lives unset, so only it can show the kept 240 and 360.
        if (r.f.life_a == 0) {
            EXPECT_EQ(PART_Param.life_a, 240);
            EXPECT_EQ(PART_Param.life_b, 360);
        }
    }
}

TEST(PartUniformTest, DrawsCoverTwiceTheSpanAndWrapAtTheExtremes)
{
    // With a = 100 and b = 300, r = 0 gives a, r = 32767 gives 2b - a = 500, and r = 16383 falls
    // just short of b at 299; the extreme rows work modulo 2^32, as the unsigned expressions
    // compute them.
    const struct {
        int32_t a, b, r, expected;
    } rows[] = {
        {100, 300, 0, 100},
        {100, 300, 16383, 299},  // about b
        {100, 300, 32767, 500},  // 2b - a
        {-2560, -1536, 32767, -512},
        {300, 100, 32767, -100},
        {INT32_MIN, INT32_MAX, 32767, int32_t(uint32_t(INT32_MAX) * 2u - uint32_t(INT32_MIN))},
        {INT32_MAX, INT32_MIN, 32767, int32_t(uint32_t(INT32_MIN) * 2u - uint32_t(INT32_MAX))},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(PART_Uniform(r.a, r.b, r.r), r.expected) << r.a << " " << r.b << " " << r.r;
    }
}

// Spawn shifts from the project, held to 0..31: -1 and 0 make every live particle try every tick; 31
// and 40 leave one chance in 32768.
TEST_F(Particles, SpawnShiftsAreHeldToAShiftCount)
{
    const struct {
        int32_t shift;
        bool grows;
    } rows[] = {{-1, true}, {0, false}, {31, false}, {40, false}};
    // Each shift is loaded into a fresh field of 8 and given one tick; every row loses the head,
    // which is freed on the tick.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.shift);
        ParticleSource f = Still(8);
        f.spawn_shift = r.shift;
        Load(f);
        PART_Update();
        // A shift of 0 in the record is the default 1: half of them try.
        const int32_t live = PART_LiveCount;
        if (r.grows) {
            EXPECT_EQ(live, PART_MAX);
        } else if (r.shift == 0) {
            EXPECT_GT(live, 8);
            EXPECT_LT(live, PART_MAX);
        } else {
            EXPECT_EQ(live, 7) << "the head freed, no birth";
        }
    }
}

// A particle gives a birth when its draw is at most the chance: a draw of exactly the chance gives one,
// a draw one above it none.
TEST_F(Particles, ADrawOfExactlyTheChanceGivesABirth)
{
    // A generator state whose next draw is the given one.
    const auto state_before = [](uint32_t draw) {
        // The generator's next state is state * 214013 + 2531011 and its draw is the state's high
        // half; starting from an inverse right modulo 2, five Newton steps make it right modulo
        // 2^32, so solving backward lands the next state on draw << 16.
        uint32_t inverse = 1;
        for (int i = 0; i < 5; i++) { // Newton's steps for the inverse of the multiplier modulo 2^32
            inverse *= 2u - 214013u * inverse;
        }
        return ((draw << 16) - 2531011u) * inverse;
    };
    const struct {
        uint32_t draw;
        int32_t live;
    } rows[] = {{1, 8}, {2, 7}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.draw);
        ParticleSource f = Still(8);
        f.spawn_shift = 14; // a chance of 32767 >> 14 = 1
        Load(f);
        // The draw is checked once on a throwaway call, then the same state is set again so that
        // the tick sees that draw first.
        SYS_SRand(state_before(r.draw));
        ASSERT_EQ(uint32_t(SYS_Rand()), r.draw);
        SYS_SRand(state_before(r.draw));
        PART_Update();
        EXPECT_EQ(PART_LiveCount, r.live) << "the head freed, and a birth only at a draw of the chance";
    }
}

TEST_F(Particles, TheStepMovesAgesAndPushes)
{
    Load(Still(1));
    // Positions move by the velocity held before the step, then the force and attractors are added
    // to the velocity.
    struct Row {
        const char *what;
        int32_t mode;
        double factor;
        int32_t pos[3], vel[3], life;
        int32_t want_pos[3], want_vel[3], want_life;
    };
    // Force (1, 2, 3); attractor 1 at (1000, 1000, 1000) strength 10 (always +10 here), attractor 2 at the
    // origin strength 1000 (the whole way back); decay 3.
    const Row rows[] = {
        {"mode 1: the force only", 1, 1.0, {0, 0, 0}, {5, 5, 5}, 10, {5, 5, 5}, {6, 7, 8}, 9},
        {"mode 2: attractors clamped per axis", 2, 1.0, {0, 0, 0}, {5, 5, 5}, 10, {5, 5, 5}, {11, 12, 13}, 9},
        {"mode 3: the floor bounces", 3, 1.0, {0, -10, 0}, {0, 20, 0}, 10, {0, 0, 0}, {11, -22, 13}, 9},
        {"mode 3 above the floor", 3, 1.0, {0, -100, 0}, {0, 20, 0}, 10, {0, -80, 0}, {11, 112, 13}, 9},
        {"factor 0 counts as 1", 1, 0.0, {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, {1, 2, 3}, 9},
        {"factor 0.4 rounds to 0", 1, 0.4, {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, {1, 2, 3}, 10},
        {"factor 0.5 rounds up", 1, 0.5, {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, {1, 2, 3}, 9},
        {"factor 1.05", 1, 1.05, {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, {1, 2, 3}, 9},
        {"factor 2.6 is 3", 1, 2.6, {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, {1, 2, 3}, 6},
        {"life stops at 0", 1, 2.6, {0, 0, 0}, {0, 0, 0}, 2, {0, 0, 0}, {1, 2, 3}, 0},
        {"sums wrap", 1, 1.0, {INT32_MAX, 0, 0}, {INT32_MAX, 0, INT32_MAX - 1}, 10,
         {-2, 0, INT32_MAX - 1}, {INT32_MIN, 2, INT32_MIN + 1}, 9},
    };
    // In the mode 2 row the position moves from 0 to 5, attractor 1 adds 10, and attractor 2 pulls
    // back by the whole position: 5 + 1 + 10 - 5 = 11; in mode 3 a move from -10 to 10 crosses the
    // floor at 0, the position is held at 0 and the y velocity 20 + 2 + 10 - 10 = 22 flips to -22.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        PART_Param.mode = r.mode;
        PART_Param.force[0] = 1;
        PART_Param.force[1] = 2;
        PART_Param.force[2] = 3;
        PART_Param.decay = 3;
        // The attractors are cleared for every row, so no row's pull carries into the next.
        std::memset(PART_Attractors, 0, sizeof PART_Attractors);
        PART_Attractors[1][0] = PART_Attractors[1][1] = PART_Attractors[1][2] = 1000;
        PART_Attractors[1][3] = 10;
        PART_Attractors[2][3] = 1000;
        GAME_TimeFactor = r.factor;
        // A zeroed record on the stack, so the step touches no live particle of the field.
        PART_Record p{};
        std::memcpy(p.pos, r.pos, sizeof p.pos);
        std::memcpy(p.vel, r.vel, sizeof p.vel);
        p.life = r.life;
        PART_Step(&p);
        EXPECT_EQ(std::vector<int32_t>(p.pos, p.pos + 3), std::vector<int32_t>(r.want_pos, r.want_pos + 3));
        EXPECT_EQ(std::vector<int32_t>(p.vel, p.vel + 3), std::vector<int32_t>(r.want_vel, r.want_vel + 3));
        EXPECT_EQ(p.life, r.want_life);
        // A factor the step rounds or replaces is used for this call only; the global is left as
        // set.
        EXPECT_EQ(GAME_TimeFactor, r.factor) << "the step's own factor only";
    }
}

TEST_F(Particles, TheTickPinsTheHeadAndFreesTheDeadAtOnce)
{
    Load(Still(4));
    PART_Record *head = PART_Head;
    // Positions are in 256ths of a unit, so this corner sits at (1000, -100, 200).
    const int32_t box[3] = {256000, -25600, 51200};
    std::memcpy(PART_EmissionA, box, sizeof box);
    PART_Record *dying = head->next->next;
    // A life of 1 with decay 2 ends on this tick; the head is pinned to corner a, left with life 0
    // and freed in the same tick, so 4 live become 2.
    dying->life = 1;
    dying->hidden = 0;
    PART_Param.decay = 2;
    PART_Update();
    EXPECT_NE(PART_Head, head) << "the pinned head is freed";
    EXPECT_EQ(head->pos[0], box[0]) << "pinned to corner a, and its velocity 0";
    EXPECT_EQ(head->life, 0);
    EXPECT_EQ(dying->hidden, 1);
    EXPECT_EQ(NodeAt(dying->index + 1), kFar);
    EXPECT_EQ(NodeAt(head->index + 1), kFar);
    EXPECT_EQ(PART_LiveCount, 2);
    EXPECT_EQ(Live(), 2);
}

TEST_F(Particles, FreshBirthsComeFromTheEmissionBox)
{
    // A shift of -1 makes every live particle try to give birth each tick; with the pool full,
    // only the slot freed by the head can take one.
    ParticleSource f = Still(PART_MAX); // full, and every birth a fresh draw
    f.spawn_shift = -1;
    Load(f);
    // The vents move the box after the load.
    const int32_t box[3] = {256000, -25600, 51200};
    // Corners a and b are the same point, so any fresh birth lands exactly on it and can be
    // counted.
    std::memcpy(PART_EmissionA, box, sizeof box);
    std::memcpy(PART_EmissionB, box, sizeof box);
    PART_Update();
    int32_t in_box = 0;
    for (const PART_Record *p = PART_Head; p != nullptr; p = p->next) {
        in_box += p->pos[0] == box[0] && p->pos[1] == box[1] && p->pos[2] == box[2];
    }
    EXPECT_EQ(in_box, 1) << "the freed head's place taken by one birth";
    EXPECT_EQ(PART_LiveCount, PART_MAX);
}

TEST_F(Particles, AFieldThatDiedStartsAgainOnTheNextTick)
{
    ParticleSource f = Still(16);
    // Lives of 1 and decay 10 kill all 16 on the first tick, leaving no head.
    f.life_a = f.life_b = 1;
    f.decay = 10;
    Load(f);
    PART_Update();
    EXPECT_EQ(PART_LiveCount, 0);
    EXPECT_EQ(PART_Head, nullptr);
    const int32_t deaths = PART_Deaths;
    // The second tick finds the field empty, births its 16 again, and they die in that tick too,
    // which the deaths counter shows.
    PART_Update();
    EXPECT_EQ(PART_Deaths - deaths, 16) << "restarted with its 16 births, which died again";
}

TEST_F(Particles, TheHoldFlagStopsTheStepsButNotThePlacement)
{
    ParticleSource f = Still(4);
    f.vel_a[0] = f.vel_b[0] = 2560;
    Load(f);
    // The head is pinned and freed each tick, so a record two along survives to be watched.
    PART_Record *p = PART_Head->next->next; // the head stays pinned; its next becomes the head
    p->pos[0] = 512000;
    GAME_Paused = 1;
    PART_Update();
    EXPECT_EQ(p->pos[0], 512000);
    // Paused, the position stays at 512000, yet its node is still placed at 512000 / 256 = 2000.
    EXPECT_EQ(NodeAt(p->index + 1)[0], 2000);
    GAME_Paused = 0;
    PART_Update();
    EXPECT_EQ(p->pos[0], 512000 + 2560);
}

TEST_F(Particles, WithTheFieldOffNothingChanges)
{
    ParticleSource f = Still(4);
    f.on = 0;
    Load(f);
    EXPECT_EQ(PART_On, 0);
    // The whole pool is copied byte for byte so that any change the tick made would show.
    const std::vector<PART_Record> before(PART_Pool, PART_Pool + PART_MAX);
    const int32_t live = PART_LiveCount;
    PART_Update();
    EXPECT_EQ(PART_LiveCount, live);
    EXPECT_EQ(std::memcmp(before.data(), PART_Pool, before.size() * sizeof(PART_Record)), 0);
}

// A particle that reaches the hero feeds its gauges, chimes below 90 and loses most of its life.
TEST_F(Particles, AParticleAtTheHeroFeedsItsGauges)
{
    // Sound must be started for the chime to reach a channel; it is shut down at the end.
    ASSERT_TRUE(level->StartSound());
    ParticleSource f = Still(2);
    f.gain = 5;
    Load(f);
    ActorRecord *hero = TriggerLevel::Hero();
    const struct {
        const char *what;
        int32_t physics_mode;
        double dx;
        float gauge, air;
        float want_gauge, want_air;
        bool chime;
        int32_t want_life;
    } rows[] = {
        {"on the ground", 1, 0.0, 50.0f, 20.0f, 50.05f, 20.0f, true, 1000 >> 3},
        {"swimming", 2, 99.0, 50.0f, 20.0f, 50.05f, 20.2f, true, 1000 >> 3},
        {"gauge at 95: no chime", 1, -99.0, 95.0f, 20.0f, 95.05f, 20.0f, false, 1000 >> 3},
        {"100 units away", 1, 100.0, 50.0f, 20.0f, 50.0f, 20.0f, false, 1000},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Channels are cleared for each row so a chime from an earlier row is not heard again.
        for (SND_Channel &c : SND_Channels) {
            c.handle = 0;
        }
        hero->physics_mode = r.physics_mode;
        hero->second_gauge = r.gauge;
        hero->air = r.air;
        PART_Record p{};
        p.life = 1000;
        p.pos[0] = int32_t((hero->position[0] + r.dx) * 256.0);
        p.pos[1] = int32_t(hero->position[1] * 256.0);
        p.pos[2] = int32_t(hero->position[2] * 256.0);
        // The hero check runs inside the node's placement, so placing the record is enough to feed
        // the gauges.
        PART_PlaceNode(&p, 3);
        EXPECT_FLOAT_EQ(hero->second_gauge, r.want_gauge);
        EXPECT_FLOAT_EQ(hero->air, r.want_air);
        EXPECT_EQ(p.life, r.want_life);
        bool heard = false;
        for (int32_t i = 0; i < SND_ChannelCount; i++) {
            // The chime is found as a channel whose handle has 6 in its low 16 bits.
            heard = heard || (SND_Channels[i].handle != 0 && (SND_Channels[i].handle & 0xFFFF) == 6);
        }
        EXPECT_EQ(heard, r.chime);
    }
    SND_Shutdown();
}

} // namespace
