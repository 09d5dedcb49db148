// The flickering lights and the glow balls on the demo level, as pictures: the lantern by the creature,
// the hero's light when every model carries one, the ball round the crate that appears, and a pair of
// balls on the hero and the creature.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/rand.h"
#include "core/scr.h"
#include "engine3d/object.h"
#include "interface/menj.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/flick_pictures.h"
#include "tests/support/golden.h"
#include "tests/support/level_start.h"
#include "tests/support/level_writer.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "tests/world/demo_level_fixture.h"
#include "world/actor.h"
#include "world/flick.h"
#include "world/fx.h"
#include "world/game.h"
#include "world/mdl.h"
#include "world/prj.h"
#include "world/screen.h"
#include "world/trg.h"

namespace {

namespace demo = kalder_test::demo;

struct FlickPictureTest : DemoLevelTest {
    void SetUp() override
    {
        DemoLevelTest::SetUp();
        kalder_test::DemoOptions options;
        options.lantern = true;
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, options));
    }
    // Project0 with every loaded model carrying a light.
    void AllCarryLights()
    {
        kalder_test::DemoOptions options;
        options.lantern = true;
        kalder_test::KalderDatWriter db = kalder_test::DemoDatabase(options);
        db.records[0] = kalder_test::LevelRecordBuilder(db.records[0]).I32(kalder_test::level::kTinted, 1).Bytes();
        drives->Write('D', "kalder.dat", db.Image());
    }
    void Start(int ticks)
    {
        MakeScreen(640, 480);
        kalder_test::StartDemoLevel(ticks);
    }
    static void Tick(int n)
    {
        for (int i = 0; i < n; i++) {
            GAME_Tick(0);
        }
    }
    static std::vector<int32_t> Pos(OBJ_Handle h)
    {
        int32_t p[3];
        Get_Obj_Pos(h, p);
        return {p[0], p[1], p[2]};
    }
    static bool Matches(const char *golden)
    {
        SCR_ComposeFrame();
        return kalder_test::MatchesGolden(golden, SCR_FrameBuffer, 640, 480, false);
    }
};

TEST_F(FlickPictureTest, TheLanternLightsTheCreatureAtItsSpawnPoint)
{
    Start(30);
    ASSERT_NE(kalder_test::DemoActor("LANTERN"), nullptr);
    ASSERT_EQ(FLICK_Slots[0].owner, kalder_test::DemoActor("LANTERN"));
    ASSERT_NE(kalder_test::PutDemoCreature(demo::kSpawnPoint[0], demo::kSpawnPoint[1], demo::kSpawnPoint[2]), nullptr);
    Tick(30);
    kalder_test::LookAtLantern();
    EXPECT_TRUE(Matches("flick-lantern-640x480"));
}

// The load's shade tables start from the fade's white (128 each) on a level whose fades brighten: with
// the lantern lit they must start from no tint, or the first frames after the load are washed white.
TEST_F(FlickPictureTest, TheFirstFramesAfterTheLoadAreNotWashedWhite)
{
    SYS_SRand(1);
    Start(3);
    ASSERT_EQ(FLICK_LightsPresent, 1);
    kalder_test::LookAtLantern();
    EXPECT_TRUE(Matches("flick-lantern-after-load-640x480"));
}

TEST_F(FlickPictureTest, TheHerosLightFlickersOnTheFloor)
{
    AllCarryLights();
    SYS_SRand(1);
    Start(30);
    EXPECT_EQ(FLICK_LightsCreated, 1);
    const ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    bool lit = false;
    for (const FLICK_Slot &s : FLICK_Slots) {
        lit = lit || (s.owner == hero && (s.flags & FLICK_IN_USE) != 0);
    }
    EXPECT_TRUE(lit) << "the hero carries one of the four lights";
    int32_t at[3];
    Get_Obj_Pos(hero->node, at);
    at[1] = demo::kFloorY;
    const int32_t eye[3] = {at[0] + 700, at[1] - 700, at[2] + 200};
    kalder_test::LookAt(at, eye);
    EXPECT_TRUE(Matches("flick-hero-jitter-640x480"));
}

TEST_F(FlickPictureTest, AGlowBallRisesWithTheCrate)
{
    Start(40);
    ActorRecord *crate = kalder_test::DemoActor("CRATE3");
    ASSERT_NE(crate, nullptr);
    int tick = 40;
    TRG_LastFired = 0;
    while ((TRG_LastFired & 1u) == 0 && tick < 400) {
        Tick(1);
        tick++;
    }
    ASSERT_NE(TRG_LastFired & 1u, 0u) << "the crate shown";
    Tick(1);
    const FX_Ball &b = FX_Balls[0];
    EXPECT_EQ(b.owner, crate);
    EXPECT_EQ(b.flags, FX_BALL_IN_USE | FX_BALL_STARTED);
    int32_t at[3];
    Get_Obj_Pos(crate->node, at);
    EXPECT_EQ(Pos(b.node), std::vector<int32_t>(at, at + 3));
    const int32_t eye[3] = {at[0] + 500, at[1] - 350, at[2] + 400};
    kalder_test::LookAt(at, eye);
    EXPECT_TRUE(Matches("glow-ball-crate-640x480"));
}

TEST_F(FlickPictureTest, APairOfBallsOnTheHeroAndTheCreature)
{
    Start(30);
    ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    ActorRecord *creature = kalder_test::PutDemoCreature(hero->position[0] - 300.0, hero->position[1], hero->position[2] + 200.0);
    ASSERT_NE(creature, nullptr);
    FX_AttachBall(2, hero, creature, 30);
    Tick(5);
    EXPECT_EQ(FX_Balls[0].owner, hero);
    EXPECT_EQ(FX_Balls[1].owner, creature);
    // From the side, a little above: the two balls side by side.
    const int32_t at[3] = {int32_t(hero->position[0]) - 150, demo::kFloorY - 150, int32_t(hero->position[2]) + 100};
    const int32_t eye[3] = {at[0] - 300, at[1] - 500, at[2] + 1400};
    kalder_test::LookAt(at, eye);
    EXPECT_TRUE(Matches("glow-ball-pair-640x480"));
}

} // namespace
