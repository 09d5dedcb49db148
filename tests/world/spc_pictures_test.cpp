// The special actors in pictures of the demo installation: the hero's stand-in beside it after a
// spirit cast in Project0, and the flying form of Project1 taken and left.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/rand.h"
#include "tests/support/golden.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"
#include "world/cam.h"
#include "world/mis.h"
#include "world/spc.h"

namespace {

using demo_run_test::DemoRunTest;

struct SpcPictureTest : DemoRunTest {
    // The project run for `frames` frames; `after` sees each frame once its tick has run.
    static kalder_test::PlayResult Run(const std::string &project, int frames, std::function<void(int)> after)
    {
        kalder_test::PlayOptions options;
        options.project = project;
        options.frames = frames;
        options.at_first_frame = [] { SYS_SRand(1); };
        options.after_frame = [&after](int frame, const std::string &) { after(frame); };
        kalder_test::PlayResult result = kalder_test::PlayRun(options);
        EXPECT_EQ(result.exit_code, 0) << Played(result);
        return result;
    }
    static ::testing::AssertionResult Golden(const char *name, const kalder_test::PlayResult &r)
    {
        return kalder_test::MatchesGolden(name, r.last_frame.data(), r.width, r.height, false);
    }
};

TEST_F(SpcPictureTest, TheSpiritCastShowsTheStandInAndTheCameraFollowsIt)
{
    ActorRecord *vid = nullptr;
    ActorRecord *followed = nullptr;
    const kalder_test::PlayResult r = Run("Project0", 31, [&](int frame) {
        ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
        if (frame == 20) {
            hero->current_anim = 29;
            hero->second_gauge = 100.0f;
            hero->spell_slots[1][0] = 1;
            hero->spell_slots[1][1] = MIS_TYPE_SPIRIT;
            MIS_Fire(hero);
            vid = SPC_ActiveVid();
        }
        if (frame == 30) {
            followed = CAM_Follow.subject;
        }
    });
    ASSERT_NE(vid, nullptr);
    EXPECT_EQ(followed, vid);
    EXPECT_TRUE(Golden("spc-vid-640x480", r));
}

TEST_F(SpcPictureTest, TheHeroTakesTheWingedFormAndComesBack)
{
    // Five frames after the charge was set near full in a blow: the form in its glow ball.
    ActorRecord *coupled = nullptr;
    auto blow = [](int frame) {
        ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
        if (frame == 20) {
            hero->transform_charge = 95.0f;
            hero->current_anim = 16;
            hero->flags[0] |= ACTOR_F0_ANIM_RESTART;
        }
    };
    const kalder_test::PlayResult taken = Run("Project1", 26, [&](int frame) {
        blow(frame);
        if (frame == 25) {
            coupled = ACTOR_Slots[ACTOR_HERO].coupled;
        }
    });
    ASSERT_NE(coupled, nullptr);
    EXPECT_STREQ(coupled->node_name, "F27");
    EXPECT_TRUE(Golden("spc-f27-640x480", taken));

    // The charge brought down to the form's end: on the next frame but one the hero is back.
    bool back = false;
    const kalder_test::PlayResult left = Run("Project1", 33, [&](int frame) {
        blow(frame);
        if (frame == 30) {
            ACTOR_Slots[ACTOR_HERO].transform_charge = 108.02f;
        }
        if (frame == 32) {
            back = ACTOR_Slots[ACTOR_HERO].coupled == nullptr &&
                   (ACTOR_Slots[ACTOR_HERO].flags[3] & ACTOR_F3_DISABLED) == 0;
        }
    });
    EXPECT_TRUE(back);
    EXPECT_TRUE(Golden("spc-f27-end-640x480", left));
}

TEST_F(SpcPictureTest, TheFormsKicksSpareTheHeroHiddenInsideIt)
{
    // The form takes the hero's kick as it couples; the blow finds no opponent in Project1 and the
    // hero, hidden where the form stands, is no target: it keeps its life for the form's return.
    float life = -1.0f;
    ActorRecord *coupled = nullptr;
    Run("Project1", 60, [&](int frame) {
        ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
        if (frame == 20) {
            hero->transform_charge = 95.0f;
            hero->current_anim = 22;
            hero->flags[0] |= ACTOR_F0_ANIM_RESTART;
        }
        if (frame == 59) {
            life = hero->life;
            coupled = hero->coupled;
        }
    });
    ASSERT_NE(coupled, nullptr);
    EXPECT_STREQ(coupled->node_name, "F27");
    EXPECT_EQ(life, 100.0f);
}

} // namespace
