// The follow camera by the demo level's walls, through the whole program headless: the hero with its
// back to the left wall (the hero whole in view, the floor down to the HUD, nothing black), walking into
// that wall and in the fight stance next to it (the hero whole in view); the creature held out of play.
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

// The 3D view's rows: the HUD covers the screen below it, and its compass the view's lower left corner.
constexpr int kViewTop = 60, kViewBottom = 420;
constexpr int kCompassRight = 96, kCompassTop = 380;

// The demo hero's blue cloth and its skin; neither the floor, the walls nor the sky has either.
bool HeroPixel(uint16_t p)
{
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return (b >= 140 && b >= r + 60 && b >= g + 30) || (r >= 200 && g >= 160 && r >= b + 50);
}

// The hero whole inside the 3D view: seen, and touching none of the view's edges (cut off there, his
// legs were out of view).
::testing::AssertionResult HeroWholeInView(const std::vector<uint16_t> &frame)
{
    int seen = 0;
    for (int y = kViewTop; y < kViewBottom; y++) {
        for (int x = 0; x < 640; x++) {
            if ((x < kCompassRight && y >= kCompassTop) || !HeroPixel(frame[size_t(y) * 640 + size_t(x)])) {
                continue;
            }
            seen++;
            if (y == kViewTop || y == kViewBottom - 1 || x == 0 || x == 639) {
                return ::testing::AssertionFailure() << "the hero touches the view's edge at (" << x << ", " << y << ")";
            }
        }
    }
    if (seen < 2000) {
        return ::testing::AssertionFailure() << "the hero shows in only " << seen << " pixels";
    }
    return ::testing::AssertionSuccess();
}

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
            EXPECT_TRUE(HeroWholeInView(walk_end));
            EXPECT_TRUE(kalder_test::MatchesGolden(c.walk_golden, walk_end.data(), 640, 480, false));
        }
        if (c.floor_to_hud) {
            // The wall's joints are black lines; beyond a wall the view was black from side to side.
            for (int y = 240; y < kViewBottom - 10; y++) {
                int black = 0;
                for (int x = 100; x < 540; x++) {
                    black += result.last_frame[size_t(y) * 640 + size_t(x)] == 0 ? 1 : 0;
                }
                EXPECT_LT(black, 110) << "row " << y << ": black across a quarter of the view";
            }
        }
        EXPECT_TRUE(HeroWholeInView(result.last_frame));
        EXPECT_TRUE(kalder_test::MatchesGolden(c.golden, result.last_frame.data(), result.width, result.height, false));
    }
}

} // namespace
