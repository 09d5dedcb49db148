// The hero answers to Up on the demo installation, through the whole program headless: with the bow
// that "Demo items" puts on key 2 in hand it walks (animation 45), in the manual and the automatic fight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/key_script.h"
#include "tests/support/play_run.h"
#include "tests/support/play_trace.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"
#include "world/fgt.h"
#include "world/prj.h"
#include "world/save.h"
#include "world/wpn.h"

namespace {

using HeroWalksDemoTest = demo_run_test::DemoRunTest;

TEST_F(HeroWalksDemoTest, WithTheBowInHandUpWalks)
{
    for (const int option : {1, 0}) {
        SCOPED_TRACE(option == 1 ? "manual fight" : "automatic fight");
        // Key 2 takes the bow; Up held from frame 44 on.
        std::vector<kalder_test::KeyEvent> keys;
        ASSERT_EQ(kalder_test::ParseKeyScript("6 down 2\n21 up 2\n44 down Up\n", keys), "");
        kalder_test::PlayOptions options;
        std::string trace;
        kalder_test::ScriptedRun(options, keys, 110, &trace);
        // The demo's own save is read as frame 0 runs, once the first load has finished.
        bool playing = false, loaded = false;
        options.at_first_frame = [option, &playing] {
            FGT_FightOption = option;
            playing = true;
        };
        options.before_round = [&](int) {
            if (playing && !loaded) {
                loaded = true;
                EXPECT_EQ(SAVE_ReadGame("Demo items"), 0) << "read";
            }
        };
        double at_press[3] = {0, 0, 0}, at_end[3] = {0, 0, 0};
        bool bow = false;
        int anim = -1;
        options.after_frame = [&](int frame, const std::string &) {
            const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
            double *into = frame == 44 ? at_press : frame == 109 ? at_end : nullptr;
            if (into != nullptr) {
                for (int i = 0; i < 3; i++) {
                    into[i] = hero.position[i];
                }
            }
            if (frame == 109) {
                bow = WPN_IsBowDrawn() != 0;
                anim = hero.current_anim;
            }
        };
        const kalder_test::PlayResult result = kalder_test::PlayRun(options);
        ASSERT_EQ(result.exit_code, 0);
        EXPECT_TRUE(bow) << "key 2 put the bow in hand";
        EXPECT_EQ(anim, 45) << "the walk with the bow";
        EXPECT_GT(std::hypot(at_end[0] - at_press[0], at_end[2] - at_press[2]), 300.0) << "65 frames of walking";
    }
}

} // namespace
