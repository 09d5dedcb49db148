// The follow camera by the demo level's walls, through the whole program headless: the hero with its
// back to the left wall (the floor down to the HUD, nothing black), walking into that wall (the hero
// whole on screen), and in the fight stance next to it; the creature held out of play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/test.h"
#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/support/play_run.h"
#include "tests/support/play_trace.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"

namespace {

using CameraDemoTest = demo_run_test::DemoRunTest;

// Turned left, then Up walks the hero to the left wall (x -3000), which it reaches at about x -2865.
constexpr const char *kToTheWall = "10 down Left\n92 up Left\n93 down Up\n470 up Up\n";

TEST_F(CameraDemoTest, ByTheLeftWall)
{
    // The hero facing the wall is the frame where the walk ends (frame 470): the run that then turns
    // it about plays those same first frames with the same keys, and that frame is taken from it, so
    // that the walk is played twice and not three times.
    const struct {
        const char *golden;
        std::string keys;
        int frames;
        bool floor_to_hud; // the rows from the middle of the view down to the HUD show the floor
        const char *walk_golden; // the golden of the frame where the walk to the wall ends, or none
    } cases[] = {
        // Turned about: its back to the wall, the camera's place behind it lies beyond the wall.
        {"camera-back-to-wall", std::string(kToTheWall) + "475 down Left\n557 up Left\n", 590, true, "camera-facing-wall"},
        {"camera-stance-by-wall", std::string(kToTheWall) + "480 down Space\n482 up Space\n", 560, false, nullptr},
    };
    constexpr int kWalkFrames = 470;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        std::vector<kalder_test::KeyEvent> keys;
        ASSERT_EQ(kalder_test::ParseKeyScript(c.keys, keys), "");
        kalder_test::PlayOptions options;
        std::string trace;
        kalder_test::ScriptedRun(options, keys, c.frames, &trace);
        // The frame presented as the walk's last frame ran: the last frame of a run of kWalkFrames.
        std::vector<uint16_t> walk_end;
        options.after_frame = [after = options.after_frame, &walk_end](int frame, const std::string &held) {
            after(frame, held);
            if (frame == kWalkFrames - 1 && !test::Presents().empty()) {
                walk_end = test::Presents().back().pixels;
            }
        };
        // The creature is held out of play: its blows would turn and push the hero off its marks.
        options.before_round = [](int) {
            for (ActorRecord &a : ACTOR_Slots) {
                if ((a.flags[0] & ACTOR_F0_IN_USE) != 0 && (a.flags[1] & ACTOR_F1_TEAM) != 0) {
                    a.flags[3] |= ACTOR_F3_DISABLED;
                }
            }
        };
        const kalder_test::PlayResult result = kalder_test::PlayRun(options);
        ASSERT_EQ(result.exit_code, 0) << Played(result);
        ASSERT_EQ(result.width, 640);
        if (c.walk_golden != nullptr) {
            SCOPED_TRACE(c.walk_golden);
            ASSERT_EQ(walk_end.size(), size_t(640 * 480));
            EXPECT_TRUE(kalder_test::MatchesGolden(c.walk_golden, walk_end.data(), 640, 480, false));
        }
        if (c.floor_to_hud) {
            // The wall's joints are black lines; beyond a wall the view was black from side to side.
            for (int y = 240; y < 410; y++) {
                int black = 0;
                for (int x = 100; x < 540; x++) {
                    black += result.last_frame[size_t(y) * 640 + size_t(x)] == 0 ? 1 : 0;
                }
                EXPECT_LT(black, 110) << "row " << y << ": black across a quarter of the view";
            }
        }
        EXPECT_TRUE(kalder_test::MatchesGolden(c.golden, result.last_frame.data(), result.width, result.height, false));
    }
}

} // namespace
