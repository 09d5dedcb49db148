// The game generator's draws over one game tick, routine by routine, in the demo's two projects: every
// routine draws as the game's rules say whether or not its result is used, so that every later draw of
// the tick, and of every tick after it, lands where the game's does.
#include <map>
#include <string>
#include <vector>

#include "core/rand.h"
#include "tests/world/tick_fixture.h"
#include "world/ai.h"
#include "world/anim.h"
#include "world/cam.h"
#include "world/dsn.h"
#include "world/fgt.h"
#include "world/flick.h"
#include "world/fx.h"
#include "world/ptc.h"
#include "world/screen.h"
#include "world/spc.h"
#include "world/zon.h"

namespace {

// The draws the tick's routines made, in the order they ran; routines that drew nothing are left out.
std::vector<std::pair<std::string, int>> &Log()
{
    static std::vector<std::pair<std::string, int>> log;
    return log;
}

// The number of draws that lead the generator from one state to the other.
int DrawsBetween(uint32_t from, uint32_t to)
{
    for (int n = 0; n < 1000000; n++) {
        if (from == to) {
            return n;
        }
        from = from * 214013u + 2531011u;
    }
    return -1;
}

void Note(const char *routine, uint32_t before)
{
    const int n = DrawsBetween(before, SYS_RandState());
    if (n != 0) {
        Log().emplace_back(routine, n);
    }
}

} // namespace

// The steps of the tick that live outside the tick's own file, wrapped at link time (their C++ names,
// mangled, with the linker's prefixes): each wrapper counts the draws of the real routine.
#define KALDER_DRAWS_WRAP_VOID(mangled, name)                                                                         \
    extern "C" void __real_##mangled();                                                                              \
    extern "C" void __wrap_##mangled()                                                                               \
    {                                                                                                                \
        const uint32_t before = SYS_RandState();                                                                     \
        __real_##mangled();                                                                                          \
        Note(name, before);                                                                                          \
    }
#define KALDER_DRAWS_WRAP_ACTOR(mangled, name)                                                                        \
    extern "C" void __real_##mangled(ActorRecord *);                                                                 \
    extern "C" void __wrap_##mangled(ActorRecord *actor)                                                             \
    {                                                                                                                \
        const uint32_t before = SYS_RandState();                                                                     \
        __real_##mangled(actor);                                                                                     \
        Note(name, before);                                                                                          \
    }
KALDER_DRAWS_WRAP_VOID(_Z13SPC_UpdateF27v, "SPC_UpdateF27")
KALDER_DRAWS_WRAP_ACTOR(_Z11SPC_MoveF27P11ActorRecord, "SPC_MoveF27")
KALDER_DRAWS_WRAP_ACTOR(_Z20FX_UpdateManaSpheresP11ActorRecord, "FX_UpdateManaSpheres")
KALDER_DRAWS_WRAP_ACTOR(_Z17FX_UpdateEmittersP11ActorRecord, "FX_UpdateEmitters")
KALDER_DRAWS_WRAP_ACTOR(_Z13FGT_HeroFightP11ActorRecord, "FGT_HeroFight")
KALDER_DRAWS_WRAP_VOID(_Z17CAM_CompCameraPosv, "CAM_CompCameraPos")
KALDER_DRAWS_WRAP_ACTOR(_Z10ZON_UpdateP11ActorRecord, "ZON_Update")
KALDER_DRAWS_WRAP_VOID(_Z9AI_Updatev, "AI_Update")
KALDER_DRAWS_WRAP_VOID(_Z17ANIM_UpdateActorsv, "ANIM_UpdateActors")
KALDER_DRAWS_WRAP_VOID(_Z15DSN_UpdateFramev, "DSN_UpdateFrame")
KALDER_DRAWS_WRAP_VOID(_Z18FX_UpdateParticlesv, "FX_UpdateParticles")
KALDER_DRAWS_WRAP_VOID(_Z15FX_UpdateSparksv, "FX_UpdateSparks")
KALDER_DRAWS_WRAP_ACTOR(_Z23FX_UpdateGroundElementsP11ActorRecord, "FX_UpdateGroundElements")
KALDER_DRAWS_WRAP_VOID(_Z14FX_UpdateBallsv, "FX_UpdateBalls")
KALDER_DRAWS_WRAP_VOID(_Z10TEX_Updatev, "TEX_Update")
KALDER_DRAWS_WRAP_VOID(_Z15TEX_SpriteFramev, "TEX_SpriteFrame")
KALDER_DRAWS_WRAP_ACTOR(_Z10TRG_UpdateP11ActorRecord, "TRG_Update")
KALDER_DRAWS_WRAP_VOID(_Z16SCR_ComposeFramev, "SCR_ComposeFrame")
KALDER_DRAWS_WRAP_ACTOR(_Z18ZON_UpdateSpawnersP11ActorRecord, "ZON_UpdateSpawners")

namespace {

using tick_test::LevelBench;
using Draws = std::vector<std::pair<std::string, int>>;

struct DrawsTest : LevelBench {
    void SetUp() override
    {
        LevelBench::SetUp();
        CAM_Init();
    }
    void TearDown() override
    {
        CAM_Exit();
        LevelBench::TearDown();
    }

    // Loads the project as the end of a fade does, and lets it settle: its scene stream read, its
    // creatures placed.
    static void Load(const char *project)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s", project);
        LevelRecord *record = PRJ_SwitchTo(name, sizeof name);
        ASSERT_NE(record, nullptr);
        PRJ_MakeCurrent(record);
        PRJ_Current = &PRJ_CurrentRecord;
        PRJ_PendingFlag = 1;
        TickUntilLoaded();
        for (int i = 0; i < 60; i++) {
            GAME_Tick(0);
        }
    }

    // One tick's draws, and the draws of the whole tick.
    static Draws Tick(int *total)
    {
        Log().clear();
        const uint32_t before = SYS_RandState();
        GAME_Tick(0);
        *total = DrawsBetween(before, SYS_RandState());
        return Log();
    }

    // The routines whose draws the state of the world decides (a creature's choices, the beetles' new
    // targets, the particle field's births in the animated-texture step) are taken as they came; the
    // others must be what the rules say.
    static Draws Fixed(const Draws &draws)
    {
        Draws fixed;
        for (const auto &d : draws) {
            if (d.first == "AI_Update" || d.first == "ANIM_UpdateActors" || d.first == "FGT_HeroFight" ||
                d.first == "FX_UpdateGroundElements" || d.first == "TEX_SpriteFrame") {
                continue;
            }
            fixed.push_back(d);
        }
        return fixed;
    }

    static int Sum(const Draws &draws)
    {
        int n = 0;
        for (const auto &d : draws) {
            n += d.second;
        }
        return n;
    }
};

// Project0 has no winged form: the vent drawn for the hero, then the steered hero's sway, which still
// draws once, before the creature's choices; the scene's flicker draws its three.
TEST_F(DrawsTest, Project0DrawsTheSwayAndTheFlickerEveryTick)
{
    Load("Project0");
    ASSERT_EQ(SPC_F27, nullptr);
    for (int t = 0; t < 3; t++) {
        SCOPED_TRACE("tick " + std::to_string(t));
        int total = 0;
        const Draws draws = Tick(&total);
        EXPECT_EQ(Fixed(draws), (Draws{{"FX_UpdateEmitters", 1}, {"SPC_MoveF27", 1}, {"TEX_Update", 3}}));
        // Nothing outside these routines draws.
        EXPECT_EQ(total, Sum(draws));
    }
}

// Project1 has the form: its charge's step draws first, then the vent, the sway of the steered hero,
// and the flicker; with a hero that carries a light, each light slot the hero owns draws three more, a stale
// one too, while only the live light moves.
TEST_F(DrawsTest, Project1DrawsTheFormsStepTheSwayAndEachOfTheHerosLightSlots)
{
    Load("Project1");
    ASSERT_NE(SPC_F27, nullptr);
    int total = 0;
    Draws draws = Tick(&total);
    EXPECT_EQ(Fixed(draws), (Draws{{"SPC_UpdateF27", 1}, {"FX_UpdateEmitters", 1}, {"SPC_MoveF27", 1}, {"TEX_Update", 3}}));
    EXPECT_EQ(total, Sum(draws));

    // The hero carries a light: slot 0 live, and slot 2 stale (its light refused by the engine), both
    // the hero's.
    ActorRecord *hero = Hero();
    FLICK_Reset();
    hero->flags[3] |= ACTOR_F3_TINTED;
    ASSERT_GE(FLICK_Create(hero, 1, 2000), 0);
    FLICK_LightsCreated = 1;
    FLICK_Slots[2].owner = hero;
    FLICK_Slots[2].flags = 0;
    FLICK_Slots[2].light = -1;
    const int32_t stale[3] = {11, 22, 33};
    std::memcpy(FLICK_Slots[2].pos, stale, sizeof stale);
    const int32_t live_before[3] = {FLICK_Slots[0].pos[0], FLICK_Slots[0].pos[1], FLICK_Slots[0].pos[2]};
    draws = Tick(&total);
    EXPECT_EQ(Fixed(draws),
              (Draws{{"SPC_UpdateF27", 1}, {"FX_UpdateEmitters", 1}, {"SPC_MoveF27", 1}, {"TEX_Update", 3 + 3 + 3}}));
    EXPECT_EQ(total, Sum(draws));
    EXPECT_EQ(std::vector<int32_t>(FLICK_Slots[2].pos, FLICK_Slots[2].pos + 3), std::vector<int32_t>(stale, stale + 3))
        << "a stale slot does not move";
    EXPECT_NE(std::vector<int32_t>(FLICK_Slots[0].pos, FLICK_Slots[0].pos + 3),
              std::vector<int32_t>(live_before, live_before + 3))
        << "the live light jitters";
    FLICK_Reset();
    hero->flags[3] &= uint8_t(~ACTOR_F3_TINTED);
    FLICK_LightsCreated = 0;
}

} // namespace
