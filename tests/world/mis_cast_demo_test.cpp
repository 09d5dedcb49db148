// Casts on the demo installation, through the whole program headless: the hero's bolt (type 0x1 from
// its second spell slot, key 1) in flight ahead of it, the follow camera over the hero's shoulder in
// its fight stance and in the high preset of Alt+9, the sword the sword spell puts in its hand, and the
// spirit's stand-in walked by Up held from the cast on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/opt.h"
#include "engine3d/object.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/view.h"
#include "plat/test.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/support/play_run.h"
#include "tests/support/play_trace.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"
#include "world/cam.h"
#include "world/fgt.h"
#include "world/mis.h"
#include "world/spc.h"
#include "world/wpn.h"

namespace {

// Each run on a fresh core and demo installation.
using CastDemoTest = demo_run_test::DemoRunTest;

// Key 1 pressed at frame 10 and released at 13 starts the cast (animation 32) at frame 14; the bolt
// leaves at the animation's hit frame, 25. It flies about the hero's radius a frame straight away from
// the camera behind the hero, so that the hero's body hides it on screen in the run's last frame.
constexpr int kCastFrames = 33;
constexpr int kLaunchFrame = 25;
// The stance run: the walk ends at frame 57; the creature has come near by the cast.
constexpr int kStanceCast = 200;
constexpr int kStanceGolden = 195;
constexpr int kStanceFrames = 240;

struct Bolt {
    int launched_at = -1;
    bool in_flight_at_end = false;
    double start[3] = {0, 0, 0};
};

TEST_F(CastDemoTest, TheBoltFliesFromTheHeroAtTheCastsHitFrame)
{
    std::vector<kalder_test::KeyEvent> keys;
    ASSERT_EQ(kalder_test::ParseKeyScript("10 down 1\n13 up 1\n", keys), "");
    kalder_test::PlayOptions options;
    std::string trace;
    kalder_test::ScriptedRun(options, keys, kCastFrames, &trace);
    Bolt bolt;
    options.after_frame = [&bolt, previous = options.after_frame](int frame, const std::string &held) {
        previous(frame, held);
        bool flying = false;
        for (const ActorRecord &p : ACTOR_Projectiles) {
            if ((p.flags[0] & ACTOR_F0_IN_USE) != 0 && p.physics_mode == MIS_TYPE_BOLT) {
                flying = true;
                if (bolt.launched_at < 0) {
                    bolt.launched_at = frame;
                    for (int i = 0; i < 3; i++) {
                        bolt.start[i] = p.position[i];
                    }
                }
            }
        }
        if (frame == kCastFrames - 1) {
            bolt.in_flight_at_end = flying;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(bolt.launched_at, kLaunchFrame);
    EXPECT_TRUE(bolt.in_flight_at_end);
    EXPECT_TRUE(kalder_test::MatchesGolden("mis-cast-640x480", result.last_frame.data(), result.width, result.height,
                                           false));
}

// The lower part of the 3D view, a few rows above the bottom band that the HUD lies on: lit across
// its width wherever the floor's checker (or what stands on it) is drawn, black where the camera sees
// the void under the floor.
bool FloorBelow(const std::vector<uint16_t> &pixels, int width, int height, std::string *dark)
{
    for (int row : {height * 13 / 16, height * 27 / 32}) {
        for (int i = 0; i < 8; i++) {
            const int x = width / 16 + i * width / 8;
            if (pixels[size_t(row) * size_t(width) + size_t(x)] == 0) {
                *dark = "row " + std::to_string(row) + " x " + std::to_string(x);
                return false;
            }
        }
    }
    return true;
}

// How far ahead of the root camera a point lies, along the way it looks.
double DepthBeforeCamera(const double *point)
{
    int32_t m[9], camera[3];
    Get_Obj_Matrix(0, m);
    Get_Obj_Pos(0, camera);
    double depth = 0;
    for (int i = 0; i < 3; i++) {
        depth += (point[i] - camera[i]) * m[i * 3 + 2] / 32768.0;
    }
    return depth;
}

// Walked forward for 2 s, the hero meets the creature and takes its fight stance by itself; then key 1
// casts its bolt. In every frame the floor covers the lower part of the view, and the bolt flies away
// from the camera, into the scene.
TEST_F(CastDemoTest, TheStanceAndTheBoltAreFilmedFromBehindAndAbove)
{
    std::vector<kalder_test::KeyEvent> keys;
    ASSERT_EQ(kalder_test::ParseKeyScript("0 down Up\n57 up Up\n" + std::to_string(kStanceCast) + " down 1\n" +
                                              std::to_string(kStanceCast + 3) + " up 1\n",
                                          keys),
              "");
    kalder_test::PlayOptions options;
    std::string trace;
    kalder_test::ScriptedRun(options, keys, kStanceFrames, &trace);
    // The creature's coming is to take the hero into its stance, as in play: no manual fight option.
    options.at_first_frame = [previous = options.at_first_frame] {
        previous();
        FGT_FightOption = 0;
    };
    int stance_at = -1;
    std::vector<std::string> dark_frames;
    std::vector<double> bolt_depths;
    std::vector<uint16_t> stance_frame;
    options.after_frame = [&](int frame, const std::string &) {
        const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        if (stance_at < 0 && (hero.flags[4] & FGT_F4_STANCE) != 0) {
            stance_at = frame;
        }
        const std::vector<test::Present> &presents = test::Presents();
        if (!presents.empty()) {
            const test::Present &shown = presents.back();
            std::string dark;
            if (!FloorBelow(shown.pixels, shown.width, shown.height, &dark)) {
                dark_frames.push_back(std::to_string(frame) + ": " + dark);
            }
            if (frame == kStanceGolden) {
                stance_frame = shown.pixels;
            }
        }
        for (const ActorRecord &p : ACTOR_Projectiles) {
            if ((p.flags[0] & ACTOR_F0_IN_USE) != 0 && p.physics_mode == MIS_TYPE_BOLT) {
                bolt_depths.push_back(DepthBeforeCamera(p.position));
            }
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_GE(stance_at, 0) << "the creature's coming takes the hero into its stance";
    EXPECT_LT(stance_at, kStanceGolden);
    EXPECT_TRUE(dark_frames.empty()) << "frames without the floor below: " << dark_frames.front();
    ASSERT_GE(bolt_depths.size(), 3u) << "the bolt flies";
    for (size_t i = 1; i < bolt_depths.size(); i++) {
        EXPECT_GT(bolt_depths[i], bolt_depths[i - 1]) << "away from the camera, frame " << i << " of its flight";
    }
    EXPECT_GT(bolt_depths.front(), 0.0) << "in front of the camera from its launch";
    ASSERT_FALSE(stance_frame.empty());
    EXPECT_TRUE(kalder_test::MatchesGolden("demo-stance-640x480", stance_frame.data(), 640, 480, false));
}

// Alt+9 chooses camera preset 4: 800 above the hero and 226 behind it, looking steeply down over its
// head at the floor ahead.
TEST_F(CastDemoTest, AltNineFilmsTheHeroFromHighAbove)
{
    std::vector<kalder_test::KeyEvent> keys;
    ASSERT_EQ(kalder_test::ParseKeyScript("5 down Alt\n5 down 9\n8 up 9\n8 up Alt\n", keys), "");
    kalder_test::PlayOptions options;
    std::string trace;
    kalder_test::ScriptedRun(options, keys, 40, &trace);
    int32_t preset = -1;
    double rise = 0; // the camera's height over the hero's
    options.after_frame = [&](int, const std::string &) {
        preset = OPT_CameraPreset;
        int32_t camera[3];
        Get_Obj_Pos(0, camera);
        rise = ACTOR_Slots[ACTOR_HERO].position[1] - camera[1];
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(preset, 4);
    EXPECT_GT(rise, 700.0) << "high above the hero";
    std::string dark;
    EXPECT_TRUE(FloorBelow(result.last_frame, result.width, result.height, &dark)) << dark;
    EXPECT_TRUE(kalder_test::MatchesGolden("demo-preset9-640x480", result.last_frame.data(), result.width,
                                           result.height, false));
    OPT_CameraPreset = 0;
}

// A scripted run of `frames` frames with the keys of the script and, from frame 0 on, the spell of the
// type at level 1 in the hand slot given, with the gauge set to pay for it; *trace takes the frames'
// lines until after_frame is replaced.
kalder_test::PlayOptions SlotCastRun(const std::string &script, int frames, int slot, int32_t type, float gauge,
                                     std::string *trace)
{
    std::vector<kalder_test::KeyEvent> keys;
    EXPECT_EQ(kalder_test::ParseKeyScript(script, keys), "");
    kalder_test::PlayOptions options;
    kalder_test::ScriptedRun(options, keys, frames, trace);
    options.at_first_frame = [previous = options.at_first_frame, slot, type, gauge] {
        previous();
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        hero.spell_slots[slot][0] = 1;
        hero.spell_slots[slot][1] = type;
        hero.second_gauge = gauge;
    };
    return options;
}

// The sword spell on key 1: the cast (animation 28) draws the sword at its hit frame, and it grows
// into the hero's right fist, 92 down the arm from the shoulder, where the follow camera sees it
// beside the hero's hip.
TEST_F(CastDemoTest, TheSwordSpellPutsTheSwordInTheHerosFist)
{
    std::string trace;
    constexpr int kSwordFrames = 60;
    kalder_test::PlayOptions options =
        SlotCastRun("10 down 1\n13 up 1\n", kSwordFrames, 1, MIS_TYPE_SWORD, 120.0f, &trace);
    int drawn_at = -1, sword_pixels = 0;
    double below_shoulder = 0, from_shoulder = 0;
    options.after_frame = [&](int frame, const std::string &) {
        if (drawn_at < 0 && WPN_IsSwordDrawn() != 0) {
            drawn_at = frame;
        }
        if (frame == kSwordFrames - 1) {
            // The frame's view drawn again with the sword and without it: the pixels it covers.
            std::vector<uint16_t> with(size_t(OBJ_View.screen_width) * size_t(OBJ_View.screen_height));
            std::vector<uint16_t> without(with.size());
            std::memset(Row_Repeat_Table, 0, sizeof Row_Repeat_Table);
            Render_Frame(with.data());
            Hide_Obj_Tree(WPN_Sword.handle);
            std::memset(Row_Repeat_Table, 0, sizeof Row_Repeat_Table);
            Render_Frame(without.data());
            Show_Obj_Tree(WPN_Sword.handle);
            for (size_t i = 0; i < with.size(); i++) {
                sword_pixels += with[i] != without[i] ? 1 : 0;
            }
        }
        int32_t sword[3], shoulder[3];
        Get_Obj_World_Pos(WPN_Sword.handle, sword);
        Get_Obj_World_Pos(WPN_Sword.hand, shoulder);
        below_shoulder = sword[1] - shoulder[1];
        from_shoulder = std::hypot(double(sword[0] - shoulder[0]), double(sword[1] - shoulder[1]),
                                   double(sword[2] - shoulder[2]));
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_GE(drawn_at, 0) << "the cast draws the sword";
    EXPECT_EQ(WPN_IsSwordDrawn(), 1) << "still in hand at the end";
    // The idle swings the arm 15 degrees at most: the fist hangs at least 92 x cos 15 below.
    EXPECT_NEAR(from_shoulder, 92.5, 1.5);
    EXPECT_GT(below_shoulder, 85.0) << "the hold lies in the fist, down the hanging arm";
    EXPECT_GT(sword_pixels, 200) << "the sword in view";
    EXPECT_TRUE(kalder_test::MatchesGolden("demo-sword-640x480", result.last_frame.data(), result.width,
                                           result.height, false));
}

// The spirit on key 3 (the third hand slot, as the demo save "Demo items" holds it) with Up going down
// as the key comes up, as a player who wants to walk the stand-in at once does, and as the window
// scenario must: the flight lasts 512 frames, about 5 s at the hundred frames a second the game draws
// under Xvfb, less than a loaded machine took to measure a picture of the stand-in before pressing Up.
// The release casts whatever the arrows say: the hero plays the cast and stands, and from its first
// frame the stand-in walks ahead with the camera after it.
TEST_F(CastDemoTest, UpHeldFromTheSpiritCastWalksTheStandInAndLeavesTheHeroStanding)
{
    kalder_test::DemoOptions demo;
    demo.creature = false; // its blows would take the hero's keys, its coming couple the spirit to it
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, demo));
    std::string trace;
    constexpr int kSpiritFrames = 110;
    kalder_test::PlayOptions options =
        SlotCastRun("10 down 3\n13 up 3\n13 down Up\n", kSpiritFrames, 2, MIS_TYPE_SPIRIT, 100.0f, &trace);
    bool cast = false, followed = true;
    int shown_at = -1;
    double hero_at_show[3] = {0, 0, 0}, vid_at_show[3] = {0, 0, 0};
    double hero_moved = 0, vid_walked = 0;
    options.after_frame = [&](int frame, const std::string &) {
        const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        cast = cast || hero.current_anim == 30;
        const ActorRecord *vid = SPC_ActiveVid();
        if (vid == nullptr) {
            return;
        }
        if (shown_at < 0) {
            shown_at = frame;
            for (int i = 0; i < 3; i++) {
                hero_at_show[i] = hero.position[i];
                vid_at_show[i] = vid->position[i];
            }
        }
        // The stand-in shows in the frame's actors' step, after the camera's: the camera takes it from
        // the next frame on.
        followed = followed && (frame == shown_at || CAM_Follow.subject == vid);
        hero_moved = std::max(hero_moved, std::hypot(hero.position[0] - hero_at_show[0],
                                                     hero.position[2] - hero_at_show[2]));
        vid_walked = std::hypot(vid->position[0] - vid_at_show[0], vid->position[2] - vid_at_show[2]);
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    SCOPED_TRACE(Played(result));
    ASSERT_EQ(result.exit_code, 0);
    EXPECT_TRUE(cast) << "the release of 3 casts, Up held or not";
    ASSERT_GE(shown_at, 0) << "the stand-in shows";
    EXPECT_LT(shown_at, 30) << "at the cast's hit frame";
    EXPECT_TRUE(followed) << "the camera follows the stand-in";
    EXPECT_GT(vid_walked, 500.0) << "Up walks the stand-in from its first frame";
    EXPECT_LT(hero_moved, 1.0) << "the hero stands while Up steers the stand-in";
}

} // namespace
