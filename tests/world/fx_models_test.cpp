// The effect models: the glow balls' and shots' load, and the balls that follow, spin and expire on
// the triggers' small level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dsp.h"
#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "tests/support/demo_level.h"
#include "tests/support/mem_file_source.h"
#include "tests/support/scene_builder.h"
#include "tests/world/trigger_fixture.h"
#include "world/fx.h"

namespace {

using namespace trigger_test;

std::vector<int32_t> Pos(OBJ_Handle h)
{
    int32_t p[3];
    Get_Obj_Pos(h, p);
    return {p[0], p[1], p[2]};
}

std::vector<int32_t> TruncatedPos(const ActorRecord *a)
{
    return {int32_t(a->position[0]), int32_t(a->position[1]), int32_t(a->position[2])};
}

std::vector<uint8_t> Shot()
{
    for (const kalder_test::NamedFile &f : kalder_test::DemoEffectModels()) {
        if (f.name == "gr00.3dc") {
            return f.bytes;
        }
    }
    return {};
}

// The demo's ball stored with a primitive type: a type 3 face holds what type 2 reads, a flat one not.
std::vector<uint8_t> Ball(int32_t type)
{
    const kalder_test::ObjectSpec o =
        kalder_test::MeshObject("BOULE", -1, {0, 0, 0}, kalder_test::SphereMesh(8, 2, 6), type, "BOULE");
    return kalder_test::HierarchyImage({o}, {{"BOULE", "", 0x7FE0}}).Finish().bytes;
}

TEST(FxModels, TheLoadMakesHiddenShotsAndScaledBallsOrStops)
{
    struct Case {
        const char *what;
        bool shot, ball;
        int32_t rgb555;
        int32_t stored, drawn; // the ball's primitive type in the file, and once loaded
    };
    const Case cases[] = {
        {"both models, RGB565", true, true, 0, 3, 3},
        {"both models, RGB555: the balls take type 2", true, true, 1, 3, 2},
        {"RGB555, a ball whose faces cannot take type 2 keeps its own", true, true, 1, 1, 1},
        {"no shot model", false, true, 0, 3, 3},
        {"no ball model", true, false, 0, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::SceneArea area(4000000);
        if (c.shot) {
            kalder_test::MemFiles_Add("gr00.3dc", Shot());
        }
        if (c.ball) {
            kalder_test::MemFiles_Add("boule.3dc", Ball(c.stored));
        }
        DSP_Rgb555 = c.rgb555;
        if (!c.shot || !c.ball) {
            const size_t boxes = test::MessageBoxes().size();
            test::SetExitHook(test::ThrowOnExit);
            try {
                FX_LoadModels();
                ADD_FAILURE() << "no stop";
            } catch (const test::ExitCalled &exit) {
                EXPECT_EQ(exit.code, 999);
                ASSERT_EQ(test::MessageBoxes().size(), boxes + 1);
                EXPECT_EQ(test::MessageBoxes().back().text, "pas de tir possible");
            }
            test::SetExitHook(nullptr);
            DSP_Rgb555 = 0;
            continue;
        }
        FX_LoadModels();
        DSP_Rgb555 = 0;
        std::vector<OBJ_Handle> seen;
        for (const FX_Shot &s : FX_Shots) {
            EXPECT_STREQ(Get_Obj_Name(s.node), "GR00");
            EXPECT_EQ(Get_Obj_Parent(s.node), 0);
            EXPECT_TRUE(TreeHidden(s.node));
            EXPECT_EQ(s.flags, FX_BALL_HIDDEN);
            EXPECT_EQ(s.spin, 0);
            seen.push_back(s.node);
        }
        for (const FX_Ball &b : FX_Balls) {
            EXPECT_STREQ(Get_Obj_Name(b.node), "BOULE");
            EXPECT_EQ(Get_Obj_Parent(b.node), 0);
            EXPECT_TRUE(TreeHidden(b.node));
            EXPECT_EQ(b.flags, FX_BALL_HIDDEN);
            // The file's radius (8, rounded up to 9 by the bounds about the centre) scaled by 8.
            int32_t centre[3], radius = 0;
            Get_Obj_Bounds(b.node, centre, &radius);
            EXPECT_EQ(radius, 72);
            for (int32_t i = 0; i < Get_Obj_Count(b.node); i++) {
                int32_t type = 0;
                ASSERT_EQ(Get_First_Prim_Type(b.node + i, &type), 0);
                EXPECT_EQ(type, c.drawn);
            }
            seen.push_back(b.node);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "an instance of its own each";
    }
}

using GlowBallTest = TriggerTest;

TEST_F(GlowBallTest, BallsFollowSpinAndExpireEachWithItsEvent)
{
    ActorRecord *creature = Actor(tl::kCreature), *hero = Hero(), *other = Actor(tl::kCreature2);
    // Only mode 2 makes balls; a null actor makes none.
    FX_AttachBall(1, creature, hero, 30);
    FX_AttachBall(2, nullptr, hero, 30);
    for (const FX_Ball &b : FX_Balls) {
        EXPECT_EQ(b.flags & FX_BALL_IN_USE, 0);
    }
    FX_AttachBall(2, creature, hero, 30);
    const ActorRecord *owners[2] = {creature, hero};
    for (int i = 0; i < 2; i++) {
        const FX_Ball &b = FX_Balls[i];
        EXPECT_EQ(b.owner, owners[i]);
        EXPECT_EQ(b.flags, FX_BALL_IN_USE | FX_BALL_STARTED);
        EXPECT_EQ(b.time, 30.0f);
        EXPECT_FALSE(TreeHidden(b.node));
        EXPECT_EQ(Pos(b.node), TruncatedPos(owners[i]));
    }
    // Both in use: a third is ignored; a followed actor gets no second one.
    FX_AttachBall(2, other, nullptr, 30);
    EXPECT_FALSE(BallFollows(other));
    FX_AttachBall(2, creature, nullptr, 5);
    EXPECT_EQ(FX_Balls[0].time, 30.0f);

    // A tick at 1.5 frames: 1.5 off the time, 48 steps of spin; the ball on its owner, turned by the spin.
    GAME_TimeFactor = 1.5;
    TriggerLevel::Place(creature, creature->position[0] + 300.5, creature->position[1], creature->position[2]);
    hero->flags[3] |= ACTOR_F3_DISABLED;
    const std::vector<int32_t> hero_was = Pos(FX_Balls[1].node);
    TriggerLevel::Place(hero, hero->position[0] - 500, hero->position[1], hero->position[2]);
    FX_Balls[1].spin = 4090;
    FX_UpdateBalls();
    EXPECT_EQ(FX_Balls[0].time, 28.5f);
    EXPECT_EQ(FX_Balls[0].spin, 48);
    EXPECT_EQ(FX_Balls[1].spin, (4090 + 48) & 0xFFF);
    EXPECT_EQ(Pos(FX_Balls[0].node), TruncatedPos(creature));
    EXPECT_EQ(Pos(FX_Balls[1].node), hero_was) << "a disabled owner leaves its ball where it was";
    int32_t m[9], expected[9];
    Get_Obj_Matrix(FX_Balls[0].node, m);
    Mat_Rotate(48, 48, 48, expected);
    EXPECT_EQ(std::vector<int32_t>(m, m + 9), std::vector<int32_t>(expected, expected + 9));
    EXPECT_TRUE(MenjEvents().empty());

    // The time runs out on the 20th tick: each ball hides and posts its own 'E'.
    for (int tick = 2; tick <= 20; tick++) {
        FX_UpdateBalls();
        const std::vector<MGM_Event> events = MenjEvents();
        if (tick < 20) {
            EXPECT_TRUE(events.empty()) << tick;
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        for (const MGM_Event &e : events) {
            EXPECT_EQ(e.type, MENJ_SLOT_DONE);
        }
    }
    for (const FX_Ball &b : FX_Balls) {
        EXPECT_EQ(b.flags, FX_BALL_HIDDEN);
        EXPECT_TRUE(TreeHidden(b.node));
    }
    FX_UpdateBalls();
    EXPECT_TRUE(MenjEvents().empty()) << "once each";
    // Free again: the next request takes ball 0 and shows it.
    FX_AttachBall(2, other, nullptr, 10);
    EXPECT_EQ(FX_Balls[0].owner, other);
    EXPECT_FALSE(TreeHidden(FX_Balls[0].node));
}

} // namespace
