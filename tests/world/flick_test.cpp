// The flickering lights on the triggers' small level: the four slots and the engine's lights they hold,
// the objects each light reaches, the jitter and the following of the carriers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/rand.h"
#include "engine3d/lights.h"
#include "tests/world/trigger_fixture.h"
#include "world/flick.h"
#include "world/tex.h"

namespace {

using namespace trigger_test;

// The light indices attached to an object record.
std::vector<int32_t> LightsOn(OBJ_Handle h)
{
    const Addr r = Get_Hierarchy_Record(h);
    int32_t count = 0;
    std::memcpy(&count, W_Ptr(r + Addr(offsetof(OBJ_Record, light_count))), sizeof count);
    const uint8_t *lights = W_Ptr(r + Addr(offsetof(OBJ_Record, lights)));
    return std::vector<int32_t>(lights, lights + count);
}

// Every record of the actor's node table has the light, or none has.
enum class Reach { None, All, Some };
Reach Reached(const ActorRecord *a, int32_t light)
{
    int32_t with = 0;
    const int32_t count = Get_Obj_Count(a->node);
    for (int32_t i = 0; i < count; i++) {
        for (int32_t l : LightsOn(a->node + i)) {
            with += l == light;
        }
    }
    return with == 0 ? Reach::None : with == count ? Reach::All : Reach::Some;
}

std::vector<int32_t> Position(int32_t light)
{
    return {Light_Table[light].position[0], Light_Table[light].position[1], Light_Table[light].position[2]};
}

std::vector<int32_t> Truncated(const ActorRecord *a, double lift = 0.0)
{
    return {int32_t(a->position[0]), int32_t(a->position[1] - lift), int32_t(a->position[2])};
}

struct FlickTest : TriggerTest {
    void TearDown() override
    {
        // The engine's light table outlives the level: give back what the case made. The slots' owners
        // go too, as a fresh process has none.
        FLICK_Reset();
        for (FLICK_Slot &s : FLICK_Slots) {
            s = FLICK_Slot{};
        }
        TriggerTest::TearDown();
    }
    // The level with the box carrying a light (and, with tinted, every loaded model).
    void LoadCarriers(int32_t tinted, int32_t hero_range)
    {
        LevelRecordBuilder b = kalder_test::TriggerLevelRecord();
        b.U8(kalder_test::level::Element(tl::kBox) + kalder_test::level::kElementFlagsA, 0x09);
        b.I32(kalder_test::level::kTinted, tinted).I32(kalder_test::level::kViewDistance, hero_range);
        Load(b);
    }
};

TEST_F(FlickTest, SlotsTakeLightsInOrderAndGiveThemBack)
{
    ASSERT_EQ(FLICK_LightsPresent, 0);
    const int32_t before = Light_Count;
    ActorRecord *owners[5] = {Hero(), Actor(tl::kBox), Actor(tl::kCreature), Actor(tl::kCreature2),
                              Actor(tl::kCrystal)};
    for (int i = 0; i < 4; i++) {
        const int32_t light = FLICK_Create(owners[i], 1, 1000 + i);
        ASSERT_GE(light, 0);
        const FLICK_Slot &s = FLICK_Slots[i];
        EXPECT_EQ(s.light, light);
        EXPECT_EQ(s.flags, FLICK_IN_USE);
        EXPECT_EQ(s.owner, owners[i]);
        EXPECT_EQ(std::vector<int32_t>(s.pos, s.pos + 3), Truncated(owners[i]));
        const OBJ_Light &l = Light_Table[light];
        EXPECT_EQ(l.type, LIGHT_POINT);
        EXPECT_EQ(l.inner_radius, 0);
        EXPECT_EQ(l.outer_radius, 1000 + i);
        EXPECT_EQ(l.intensity, 31);
        EXPECT_EQ(Position(light), Truncated(owners[i]));
    }
    EXPECT_EQ(Light_Count, before + 4);
    EXPECT_EQ(FLICK_LightsPresent, 1);
    // A fifth is ignored: the four owners keep theirs.
    EXPECT_EQ(FLICK_Create(owners[4], 1, 1000), -1);
    EXPECT_EQ(Light_Count, before + 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(FLICK_Slots[i].owner, owners[i]);
    }
    // Given back one by one: present until the last goes.
    for (int i = 0; i < 4; i++) {
        FLICK_Remove(owners[i]);
        EXPECT_EQ(FLICK_Slots[i].flags, 0u);
        EXPECT_EQ(Light_Count, before + 3 - i);
        EXPECT_EQ(FLICK_LightsPresent, i < 3 ? 1 : 0);
    }

    // An engine without a free light: the slot stays free with light -1, but its owner and the present
    // flag are set.
    std::vector<int32_t> fillers;
    const int32_t zero[3] = {0, 0, 0}, m[9] = {0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000};
    for (int32_t l; (l = Add_Light(zero, m, 1, 0, 10, 31)) >= 0;) {
        fillers.push_back(l);
    }
    EXPECT_EQ(FLICK_Create(owners[1], 1, 2000), -1);
    EXPECT_EQ(FLICK_Slots[0].light, -1);
    EXPECT_EQ(FLICK_Slots[0].flags, 0u);
    EXPECT_EQ(FLICK_Slots[0].owner, owners[1]);
    EXPECT_EQ(FLICK_LightsPresent, 1);
    // Neither the jitter nor the following touches the refused slot (the engine has no slot -1).
    FLICK_Jitter(owners[1]);
    FLICK_Move(owners[1]);
    for (int32_t l : fillers) {
        Remove_Light(l);
    }
    EXPECT_EQ(Light_Count, before);

    // A level load gives the engine back every light the slots held.
    FLICK_Create(owners[0], 1, 1000);
    FLICK_Create(owners[2], 1, 1000);
    EXPECT_EQ(Light_Count, before + 2);
    FLICK_Reset();
    EXPECT_EQ(Light_Count, before);
    EXPECT_EQ(FLICK_LightsPresent, 0);
    for (const FLICK_Slot &s : FLICK_Slots) {
        EXPECT_EQ(s.flags, 0u);
    }
}

TEST_F(FlickTest, ALightReachesTheAIDrivenActorsAndTheShadedScene)
{
    struct Case {
        int32_t scene_step;
        Reach scene;
    };
    for (const Case &c : {Case{0, Reach::None}, Case{2, Reach::All}}) {
        SCOPED_TRACE("scene shade step " + std::to_string(c.scene_step));
        TEX_Shading.scene_shade_step = c.scene_step;
        const int32_t light = FLICK_Create(Actor(tl::kBox), 1, 1000);
        ASSERT_GE(light, 0);
        const struct {
            const char *what;
            const ActorRecord *actor;
            Reach reach;
        } rows[] = {
            // The hero is a moving actor, which the same flag marks.
            {"the hero", Hero(), Reach::All},
            {"the scene", &ACTOR_Slots[ACTOR_SCENE], c.scene},
            {"the box, its carrier", Actor(tl::kBox), Reach::None},
            {"the first creature", Actor(tl::kCreature), Reach::All},
            {"the second creature", Actor(tl::kCreature2), Reach::All},
            {"the crystal", Actor(tl::kCrystal), Reach::None},
        };
        for (const auto &r : rows) {
            SCOPED_TRACE(r.what);
            ASSERT_NE(r.actor, nullptr);
            EXPECT_EQ(Reached(r.actor, light), r.reach);
        }
        ASSERT_NE(Hero()->flags[1] & ACTOR_F1_AI, 0);
        // The creatures' figure has records of its own, each lit.
        EXPECT_GT(Get_Obj_Count(Actor(tl::kCreature)->node), 1);
        FLICK_Remove(Actor(tl::kBox));
        for (const auto &r : rows) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(Reached(r.actor, light), Reach::None) << "detached from exactly what it reached";
        }
    }
}

TEST_F(FlickTest, TheJitterApproachesARandomPointNearTheOwnerByAnEighth)
{
    ActorRecord *box = Actor(tl::kBox);
    TriggerLevel::Place(box, 1000.5, -300.75, 2000.25);
    const int32_t light = FLICK_Create(box, 1, 1000);
    ASSERT_GE(light, 0);
    EXPECT_EQ(Position(light), (std::vector<int32_t>{1000, -300, 2000}));
    SYS_SRand(7);
    // Ten ticks from (1000, -300, 2000), each offset drawn x, y, z in 0..800 - 400 (y 0..400 - 200),
    // an eighth of the way, truncated toward zero.
    const std::vector<std::vector<int32_t>> expected = {
        {950, -298, 1996}, {927, -299, 1966}, {978, -306, 2004},  {992, -323, 2040}, {1019, -318, 2021},
        {985, -340, 2042}, {985, -336, 1994}, {964, -313, 1973}, {986, -316, 1969}, {996, -317, 1956},
    };
    std::vector<std::vector<int32_t>> seen;
    for (int tick = 0; tick < 10; tick++) {
        FLICK_Jitter(box);
        const FLICK_Slot &s = FLICK_Slots[0];
        seen.push_back({s.pos[0], s.pos[1], s.pos[2]});
        EXPECT_EQ(Position(light), seen.back()) << "the engine's light stands where the slot is";
    }
    // The first step by hand: the draws after seed 7.
    SYS_SRand(7);
    const uint32_t r0 = uint32_t(SYS_Rand()), r1 = uint32_t(SYS_Rand()), r2 = uint32_t(SYS_Rand());
    const double target[3] = {1000.5 + double(int32_t(r0 * 800u / 32767u) - 400),
                              -300.75 + double(int32_t(r1 * 400u / 32767u) - 200),
                              2000.25 + double(int32_t(r2 * 800u / 32767u) - 400)};
    const int32_t start[3] = {1000, -300, 2000};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(seen[0][size_t(i)], int32_t(start[i] + (target[i] - start[i]) * 0.125)) << i;
    }
    EXPECT_EQ(seen, expected);

    // The following puts the light on the owner without touching the smoothed position.
    TriggerLevel::Place(box, 1500.9, -100.2, -700.7);
    FLICK_Move(box);
    EXPECT_EQ(Position(light), (std::vector<int32_t>{1500, -100, -700}));
    EXPECT_EQ(std::vector<int32_t>(FLICK_Slots[0].pos, FLICK_Slots[0].pos + 3), expected.back());

    // A removed slot keeps its old light index, which the engine gives to the next light: the jitter
    // and the following of the old owner leave that light alone.
    FLICK_Remove(box);
    const int32_t zero[3] = {0, 0, 0}, m[9] = {0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000};
    const int32_t other = Add_Light(zero, m, 1, 0, 10, 31);
    ASSERT_EQ(other, light);
    FLICK_Jitter(box);
    FLICK_Move(box);
    EXPECT_EQ(Position(other), (std::vector<int32_t>{0, 0, 0}));
    Remove_Light(other);
}

TEST_F(FlickTest, TheLoadLightsTheCarriersAndTheTextureStepMovesThem)
{
    // A plain carrier: range 2000, its light 200 above it, following it without jitter.
    LoadCarriers(0, 0);
    EXPECT_EQ(FLICK_LightsCreated, 1);
    EXPECT_EQ(FLICK_LightsPresent, 1);
    ActorRecord *box = Actor(tl::kBox);
    const FLICK_Slot &s = FLICK_Slots[0];
    ASSERT_EQ(s.owner, box);
    ASSERT_EQ(s.flags, FLICK_IN_USE);
    EXPECT_EQ(FLICK_Slots[1].flags, 0u) << "the box is the only carrier";
    EXPECT_EQ(Light_Table[s.light].outer_radius, 2000);
    EXPECT_EQ(Reached(Actor(tl::kCreature), s.light), Reach::All);
    for (double dx : {0.0, 200.0}) {
        SCOPED_TRACE("moved by " + std::to_string(dx));
        TriggerLevel::Place(box, box->position[0] + dx, box->position[1], box->position[2]);
        ActorRecord copy;
        std::memcpy(static_cast<void *>(&copy), box, sizeof copy);
        TEX_MoveLights();
        EXPECT_EQ(Position(s.light), Truncated(box, 200.0));
        EXPECT_EQ(std::memcmp(static_cast<const void *>(&copy), box, sizeof copy), 0) << "the carrier is not written";
    }

    // Every loaded model a carrier: the hero's light jitters about a point 600 above it with the
    // project's range, or 200 above it with 2000 when the project gives none.
    struct Case {
        int32_t range;
        int32_t expected_range;
        double lift;
    };
    for (const Case &c : {Case{3500, 3500, 600.0}, Case{0, 2000, 200.0}}) {
        SCOPED_TRACE("hero light range " + std::to_string(c.range));
        LoadCarriers(1, c.range);
        ActorRecord *hero = Hero();
        const FLICK_Slot *h = nullptr;
        for (const FLICK_Slot &slot : FLICK_Slots) {
            if (slot.owner == hero && slot.flags == FLICK_IN_USE) {
                h = &slot;
            }
        }
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Light_Table[h->light].outer_radius, c.expected_range);
        const std::vector<int32_t> start(h->pos, h->pos + 3);
        EXPECT_EQ(start, Truncated(hero));
        ActorRecord copy;
        std::memcpy(static_cast<void *>(&copy), hero, sizeof copy);
        SYS_SRand(11);
        TEX_MoveLights();
        EXPECT_EQ(std::memcmp(static_cast<const void *>(&copy), hero, sizeof copy), 0);
        SYS_SRand(11);
        SYS_Rand(); // x's draw
        const int32_t dy = int32_t(uint32_t(SYS_Rand()) * 400u / 32767u) - 200;
        const double target = hero->position[1] - c.lift + double(dy);
        EXPECT_EQ(h->pos[1], int32_t(start[1] + (target - start[1]) * 0.125));
        EXPECT_EQ(Position(h->light), std::vector<int32_t>(h->pos, h->pos + 3));
    }
}

} // namespace
