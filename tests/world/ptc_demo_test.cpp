// The particle field on the demo installation through the whole program: Project1's motes spouting
// from its vents, as golden pictures after 60 and 300 ticks.
#include <gtest/gtest.h>

#include <string>

#include "core/rand.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/play_run.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/ptc.h"

namespace {

// Project1 played `frames` frames (35 ms a frame: the time factor 1.05) with the hero at its start,
// turned toward +z, half-way between the two vents, so that the camera behind it sees both fountains.
kalder_test::PlayResult Project1(int frames, int32_t *live)
{
    kalder_test::ResetCore();
    kalder_test::TempDrives drives("CD");
    EXPECT_TRUE(kalder_test::WriteDemoInstallation(drives));
    kalder_test::PlayOptions options;
    options.project = "Project1";
    options.frames = frames;
    options.at_first_frame = [] {
        SYS_SRand(1);
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        hero.heading = 3072;
    };
    options.after_frame = [live](int, const std::string &) { *live = PART_LiveCount; };
    kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    kalder_test::ResetCore();
    return result;
}

TEST(PtcDemoTest, Project1SpoutsMotesFromItsVents)
{
    const struct {
        int frames;
        const char *golden;
    } cases[] = {{60, "particles-project1-t60-640x480"}, {300, "particles-project1-t300-640x480"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        int32_t live = 0;
        const kalder_test::PlayResult r = Project1(c.frames, &live);
        EXPECT_GT(live, 24) << "the field grew from its births";
        EXPECT_TRUE(kalder_test::MatchesGolden(c.golden, r.last_frame.data(), r.width, r.height, false));
    }
}

// Standing in the first vent: the motes that reach the hero fill its second gauge.
TEST(PtcDemoTest, StandingInAVentFillsTheSecondGauge)
{
    kalder_test::ResetCore();
    kalder_test::TempDrives drives("CD");
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(drives));
    kalder_test::PlayOptions options;
    options.project = "Project1";
    options.frames = 60;
    auto stand = [] {
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        const double at[3] = {-1400.0, 140.0, 900.0};
        for (int i = 0; i < 3; i++) {
            hero.position[i] = hero.previous_position[i] = at[i];
        }
    };
    float first = 0.0f, last = 0.0f;
    options.at_first_frame = [&] {
        SYS_SRand(1);
        ACTOR_Slots[ACTOR_HERO].second_gauge = 10.0f;
        stand();
    };
    options.after_frame = [&](int frame, const std::string &) {
        if (frame == 0) {
            first = ACTOR_Slots[ACTOR_HERO].second_gauge;
        }
        last = ACTOR_Slots[ACTOR_HERO].second_gauge;
        stand();
    };
    const kalder_test::PlayResult r = kalder_test::PlayRun(options);
    EXPECT_EQ(r.exit_code, 0);
    kalder_test::ResetCore();
    EXPECT_GT(last, first + 1.0f) << "from " << first << " to " << last;
}

} // namespace
