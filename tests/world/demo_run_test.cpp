// The whole program on the demo installation, headless: WinMain's start-up, the title left on "NEW
// GAME", the real frame handler, 35 ms of clock a frame, the demo level on screen and saved as its
// scene starts, and the hero put into the exits until the end scene ends the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/opt.h"
#include "core/scr.h"
#include "plat/test.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/iv_film.h"
#include "tests/support/iv_model.h"
#include "tests/support/pack_writer.h"
#include "tests/support/play_run.h"
#include "tests/support/temp_drives.h"
#include "tests/world/demo_run_fixture.h"
#include "world/actor.h"
#include "world/inv.h"
#include "world/save.h"

namespace {

using demo_run_test::DemoRunTest;

// The used slots of the table in memory, in order.
std::string Slots()
{
    std::string text;
    for (const SAVE_Slot &slot : SAVE_Slots) {
        if (slot.name[0] != '\0') {
            text += std::string(text.empty() ? "" : ", ") + "\"" + slot.name + "\"" + (slot.locked != 0 ? " locked " : " ") +
                    std::to_string(slot.stamp) + " file " + std::to_string(slot.file_number);
        }
    }
    return text;
}

// Every file below a folder by its path there, with its bytes ("/" for a folder).
std::map<std::string, std::vector<uint8_t>> Tree(const std::string &root)
{
    std::map<std::string, std::vector<uint8_t>> tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().lexically_relative(root).string();
        tree[path] = entry.is_directory() ? std::vector<uint8_t>{'/'} : kalder_test::ReadHostFile(entry.path().string());
    }
    return tree;
}

// The paths where two trees differ, one a line.
std::string Differences(const std::map<std::string, std::vector<uint8_t>> &a, const std::map<std::string, std::vector<uint8_t>> &b)
{
    std::string text;
    for (const auto &[path, bytes] : a) {
        const auto other = b.find(path);
        if (other == b.end() || other->second != bytes) {
            text += path + (other == b.end() ? " only in the first\n" : " differs\n");
        }
    }
    for (const auto &[path, bytes] : b) {
        if (a.count(path) == 0) {
            text += path + " only in the second\n";
        }
    }
    return text;
}

// The demo installation and level written from memory (after a process's first write) are those the
// writers make, file for file and byte for byte, empty folders too.
TEST_F(DemoRunTest, AnInstallationWrittenFromMemoryIsTheWritersOwn)
{
    const std::string root = drives->Root();
    // The fixture's write kept the installation (or came from memory itself): this one comes from memory.
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(root + "/again"));
    ASSERT_TRUE(kalder_test::WriteDemoLevel(root + "/level/C", root + "/level/D"));
    ASSERT_TRUE(kalder_test::WriteDemoLevel(root + "/level-again/C", root + "/level-again/D"));
    {
        const kalder_test::DemoMemoOff off;
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(root + "/fresh"));
        ASSERT_TRUE(kalder_test::WriteDemoLevel(root + "/level-fresh/C", root + "/level-fresh/D"));
    }
    for (const char *drive : {"C", "D"}) {
        const auto fresh = Tree(root + "/fresh/drives/" + drive);
        ASSERT_GT(fresh.size(), 10u);
        EXPECT_EQ(Differences(fresh, Tree(drives->Host(drive[0]))), "") << drive;
        EXPECT_EQ(Differences(fresh, Tree(root + "/again/drives/" + drive)), "") << drive;
        const auto level_fresh = Tree(root + "/level-fresh/" + drive);
        EXPECT_EQ(Differences(level_fresh, Tree(root + "/level/" + drive)), "") << drive;
        EXPECT_EQ(Differences(level_fresh, Tree(root + "/level-again/" + drive)), "") << drive;
    }
}

TEST_F(DemoRunTest, TheDemoLevelIsOnScreenAfter40Frames)
{
    kalder_test::PlayOptions options;
    options.rounds = 40;
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.win_main_result, 0);
    EXPECT_EQ(result.rounds, 40);
    // The title runs first and is left with Space, then Return on "NEW GAME", which empties the
    // opening film's name: no film holds the game, and the rounds count from the title's end.
    EXPECT_EQ(RoundOf(result, "title starts"), 0);
    EXPECT_EQ(RoundOf(result, "passes"), 0);
    EXPECT_EQ(RoundOf(result, "frames"), -1);
    EXPECT_EQ(RoundOf(result, "Project0 loaded, hero at (-600.0, 140.0, 0.0)"), 1);
    ASSERT_EQ(result.width, 640);
    ASSERT_EQ(result.height, 480);
    EXPECT_TRUE(kalder_test::MatchesGolden("demo-run-frame40", result.last_frame.data(), 640, 480, false));
    // The scene start saved the game as "Level 0" beside the demo's own slot, without changing a frame;
    // its thumbnail is the scene as it stood then.
    ASSERT_EQ(SAVE_ReadSlots(), 0);
    EXPECT_EQ(Slots(), "\"Demo items\" locked 1 file 0, \"Level 0\" 2 file 1");
    ASSERT_EQ(SAVE_ReadThumbnail("Level 0"), 0);
    EXPECT_TRUE(kalder_test::MatchesGolden("save-thumbnail-scene-start", SAVE_Thumbnail, 64, 64, false));
}

// A new player who does nothing still meets the creature: on the installation `make run` plays (the
// sage and the lantern in Project0) it comes at the hero and its blows take life within 20 s of "NEW
// GAME". The sage stands out of the creature's way, so that the two do not hold each other off. The
// installation the window scenarios play without the creature (`mkdemo --no-creature`) leaves the
// hero's life full for those 20 s: nothing there takes his keys by a blow.
TEST_F(DemoRunTest, TheCreatureHurtsAHeroWhoDoesNothingWithin20Seconds)
{
    struct Case {
        bool creature;
        const char *attacker; // the hero's last attacker once hurt, or null: never hurt
    };
    for (const Case &c : {Case{true, "CREA"}, Case{false, nullptr}}) {
        SCOPED_TRACE(c.creature ? "with the creature" : "without the creature");
        kalder_test::DemoOptions demo;
        demo.sage = c.creature;
        demo.lantern = true;
        demo.creature = c.creature;
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, demo));
        kalder_test::PlayOptions options;
        options.rounds = 20000 / 35;
        int loaded_at = -1, hurt_at = -1;
        std::string attacker, creature_target;
        options.between_rounds = [&](int round) {
            const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
            if (loaded_at < 0 && (hero.flags[0] & ACTOR_F0_IN_USE) != 0 && hero.life == 100.0f) {
                loaded_at = round;
            }
            if (loaded_at >= 0 && hurt_at < 0 && hero.life < 100.0f) {
                hurt_at = round;
                if (hero.last_attacker != nullptr && hero.last_attacker->definition != nullptr) {
                    attacker = std::string(hero.last_attacker->definition->name, 4);
                    const ActorRecord *target = hero.last_attacker->target;
                    creature_target = target == &hero ? "hero" : target == nullptr ? "none" : "another";
                }
                // The blow this run waits for has landed: the rest of the 20 s would show nothing more.
                test::PostQuit();
            }
        };
        const kalder_test::PlayResult result = kalder_test::PlayRun(options);
        SCOPED_TRACE(Played(result));
        ASSERT_EQ(result.exit_code, 0);
        EXPECT_EQ(loaded_at, 1);
        if (c.attacker == nullptr) {
            EXPECT_EQ(hurt_at, -1) << "hurt by " << attacker;
            EXPECT_EQ(result.rounds, options.rounds);
            continue;
        }
        ASSERT_GT(hurt_at, 0) << "the hero's life still full after 20 s";
        EXPECT_EQ(attacker, c.attacker);
        EXPECT_EQ(creature_target, "hero");
    }
}

// Crossing into Project1, whose scene start saves and keeps only the spells: the objects go.
TEST_F(DemoRunTest, Project1SavesItselfAndKeepsOnlyTheSpells)
{
    kalder_test::DemoOptions demo;
    demo.anim_textures = false;
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, demo));
    kalder_test::PlayOptions options;
    // Project1 loads at round 36; its scene streams in over 32 frames.
    options.rounds = 80;
    options.placements = {{1400.0, 140.0, 0.0, 20}};
    options.before_round = [](int round) {
        if (round == 5) {
            INV_Add(&ACTOR_Slots[ACTOR_HERO], "feu");
            INV_Add(&ACTOR_Slots[ACTOR_HERO], "object01");
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    SCOPED_TRACE(Played(result));
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_GE(RoundOf(result, "Project1 loaded, hero at (-600.0, 140.0, 0.0)"), 21);
    EXPECT_STREQ(INV_Data.names[0], "feu");
    EXPECT_STREQ(INV_Data.names[1], "");
    ASSERT_EQ(SAVE_ReadSlots(), 0);
    EXPECT_EQ(Slots(), "\"Demo items\" locked 1 file 0, \"Level 0\" 2 file 1, \"Level 1\" 3 file 2");
}

// A run asked to start at a named project loads that one in the first tick instead of Project0; a name
// the database does not hold (blank records are called "EMPTY") loads nothing and ends the run.
TEST_F(DemoRunTest, TheRunStartsAtTheProjectAskedFor)
{
    struct Case {
        const char *project;
        const char *loaded; // the first load's line, or null
    };
    const Case cases[] = {
        {"Project1", "Project1 loaded, hero at (-600.0, 140.0, 0.0)"},
        {"Project0", "Project0 loaded, hero at (-600.0, 140.0, 0.0)"},
        {"NoSuchProject", nullptr},
        {"EMPTY", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.project);
        if (&c != cases) {
            // Each run gets a fresh core and installation.
            TearDown();
            SetUp();
        }
        kalder_test::PlayOptions options;
        options.rounds = 3;
        options.project = c.project;
        const kalder_test::PlayResult result = kalder_test::PlayRun(options);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.project_missing, c.loaded == nullptr);
        if (c.loaded != nullptr) {
            EXPECT_EQ(RoundOf(result, c.loaded), 1);
            EXPECT_EQ(result.rounds, 3);
        } else {
            EXPECT_EQ(RoundOf(result, "no project " + std::string(c.project)), 0);
            EXPECT_EQ(RoundOf(result, "loaded, hero at (-600.0, 140.0, 0.0)"), -1);
        }
    }
}

// Placed into Project0's exit, the hero reaches Project1 through the fade and the hi-colour film of the
// way, the first time; placed into Project1's exit to Project2, the end scene ends the game and the
// program with it.
TEST_F(DemoRunTest, TheExitsLeadToTheEndOfTheGame)
{
    // The hero is put into the exit before Project0's scene has streamed in: without its texture film,
    // which would start at the fade's end and cut the way film short.
    kalder_test::DemoOptions demo;
    demo.anim_textures = false;
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, demo));
    kalder_test::PlayOptions options;
    options.rounds = 400;
    options.placements = {{1400.0, 140.0, 0.0, 20}, {-2400.0, 140.0, 0.0, 50}};
    double factor_at_exit = 0.0;
    int white_frames = 0;
    std::vector<int> film_frames;
    int film_whole = 0;
    // The film's last picture as the 640 x 480 screen shows it, between black bands.
    std::vector<uint16_t> film_end(640 * 480, 0);
    // The picture comes from the run's film cache: encoding the film for it took most of this case.
    const std::vector<uint8_t> last_picture = kalder_test::IvSyntheticLastPicture();
    kalder_test::IvModelBlit(last_picture.data(), film_end, 640, 480,
                             kalder_test::IvPairTable(kalder_test::IvSyntheticPalette(), false).data(), 5);
    options.between_rounds = [&](int round) {
        if (round == 20) {
            factor_at_exit = GAME_TimeFactor;
        }
        const test::Present &shown = test::Presents().back();
        // The film's picture rows, and the whole frame, as the film left them.
        if (std::equal(film_end.begin() + 90 * 640, film_end.begin() + 390 * 640, shown.pixels.begin() + 90 * 640)) {
            film_frames.push_back(round);
        }
        film_whole += film_end == shown.pixels ? 1 : 0;
        // The frame this round made: white between the letterbox bars once a fade to white ended, but
        // for the HUD's pyramids, which stand in the lower left corner from y = 390.
        bool white = true;
        // Above the HUD's gauges, which stand over the picture from row 388.
        for (int y = 60; y < 388 && white; y++) {
            for (int x = 0; x < 640 && white; x++) {
                const bool pyramids = x < 84 && y >= 390;
                white = pyramids || shown.pixels[size_t(y) * 640 + size_t(x)] == 0xFFFF;
            }
        }
        white_frames += white ? 1 : 0;
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    const std::string played = Played(result);
    SCOPED_TRACE(played);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.win_main_result, 0);
    EXPECT_TRUE(result.ended_by_itself);

    // The time factor of 35 ms frames, and the fade's length in frames at that factor.
    EXPECT_NEAR(factor_at_exit, 1.05, 1e-9);
    const int fade_frames = int(std::ceil(15.0 / factor_at_exit));
    EXPECT_EQ(fade_frames, 15);

    EXPECT_EQ(RoundOf(result, "fade 15.00"), 20);
    EXPECT_EQ(RoundOf(result, "film ends after 30 frames"), 20 + fade_frames);
    EXPECT_EQ(RoundOf(result, "fade ends"), 20 + fade_frames);
    EXPECT_EQ(RoundOf(result, "Project1 current"), 20 + fade_frames);
    EXPECT_EQ(RoundOf(result, "Project1 loaded, hero at (-600.0, 140.0, 0.0)"), 21 + fade_frames);
    EXPECT_EQ(RoundOf(result, "Project2 current"), 50 + fade_frames);
    EXPECT_EQ(RoundOf(result, "Project2 loaded, hero at (0.0, 0.0, 0.0)"), 51 + fade_frames);
    EXPECT_EQ(RoundOf(result, "end of the game"), 52 + fade_frames);
    EXPECT_EQ(result.rounds, 52 + fade_frames);
    // The film played over the first fade's white end: the round it ended shows its last picture, and
    // Project1's load shows it once more under the HUD. The second fade's end showed its white frame, and
    // the load showed it once more.
    EXPECT_EQ(film_frames, std::vector<int>({20 + fade_frames, 21 + fade_frames}));
    EXPECT_EQ(film_whole, 1);
    EXPECT_EQ(white_frames, 2);

    const std::string &out = test::Stdout();
    const std::string last = "desinit 3Dengine \n";
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

} // namespace
