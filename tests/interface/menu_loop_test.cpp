// The in-game menu's loop: its steps in order on the game started over a still picture (the clock moved
// a fixed step a round, Escape tapped at a chosen pass), a refused copy, a closed window and the
// resolution request; the openers; the system texts; the menu opened in the whole program from the hot
// keys, the hero's Escape and the death; and its golden pictures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/mem.h"
#include "core/mgm.h"
#include "core/opt.h"
#include "core/sys.h"
#include "game/game_frame.h"
#include "interface/menu.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/interface/menu_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/dialog_pictures.h"
#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/play_run.h"
#include "tests/support/temp_drives.h"
#include "tests/support/testcard.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/prj.h"
#include "tests/support/virtual_keys.h"

namespace {


using CallList = std::vector<std::string>;

void ResetMenu()
{
    MENU_State = MENU_StateRecord{};
    MENU_State.fade = 20;
    MENU_ScreenMode = 0;
    MENU_SpellsEntry = -1;
    MENU_ObjectsEntry = -1;
}

struct MenuLoopTest : ::testing::Test {
    std::unique_ptr<kalder_test::TempDrives> drives;
    std::unique_ptr<kalder_test::DialogStage> stage;
    uint32_t arena_free = 0;
    int presents = 0;

    void SetUp() override
    {
        kalder_test::ResetCore();
        test::SetExitHook(test::ThrowOnExit);
        ResetMenu();
        drives = std::make_unique<kalder_test::TempDrives>("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives));
        std::vector<uint16_t> card(640 * 480);
        kalder_test::DrawTestCard(card.data(), 640, 480, false);
        stage = std::make_unique<kalder_test::DialogStage>(640, 480, card);
        arena_free = MEM_StackFreeSpace(MEM_Arena);
        menu_recorder::Clear();
        hud_recorder::Clear();
    }
    void TearDown() override
    {
        stage.reset();
        SYS_ExitWord = 0;
        ResetMenu();
        menu_recorder::Clear();
        hud_recorder::Clear();
        kalder_test::ResetCore();
        drives.reset();
    }
    // MENU_Run with the clock moved round_ms a dispatch round; Escape is tapped at round `leave_at`,
    // the window closed at `quit_at`.
    void Run(uint32_t round_ms, int leave_at, int quit_at = -1)
    {
        int rounds = 0;
        test::SetPumpHook([&] {
            test::AdvanceClock(round_ms);
            rounds++;
            if (rounds == leave_at) {
                test::KeyTap(VK_ESCAPE);
            }
            if (rounds == quit_at) {
                test::PostQuit();
            }
            // A loop that misses its key ends the test rather than hanging it.
            if (rounds == 2000) {
                test::PostQuit();
            }
        });
        test::SetPresentHook([&](int) { presents++; });
        MENU_Run();
        test::SetPumpHook(nullptr);
        test::SetPresentHook(nullptr);
        ASSERT_LT(rounds, 2000);
    }
    // The menu gave back everything it took.
    void ExpectClosed()
    {
        EXPECT_EQ(CTRL_InstallDepth, 0);
        EXPECT_EQ(MGM_CurrentReceiver.handler, &GAME_FrameHandler);
        EXPECT_EQ(MEM_StackFreeSpace(MEM_Arena), arena_free);
        EXPECT_EQ(MENU_State.done, 0);
        EXPECT_TRUE(stage->screen().GuardIntact());
    }
};

const CallList Opening = {"copy",       "load frame", "install", "spells panel", "objects panel", "saved frame",
                       "blend 0",    "flip",       "blend 1", "flip",         "blend 2",       "flip",
                       "blend 3",    "save screen"};
const CallList FadeOut = {"blend 2", "flip", "blend 1", "flip", "blend 0", "flip"};
const CallList Closing = {"free copy", "uninstall"};

// Splits the log into its opening, its passes and what follows the last pass.
struct Split {
    CallList opening, after;
    int ticks = 0, quiet = 0;
    bool passes_ok = true;
};

Split split(const CallList &calls)
{
    Split s;
    size_t i = 0;
    while (i < calls.size() && calls[i] != "update" && calls[i] != "update tick") {
        s.opening.push_back(calls[i++]);
    }
    while (i < calls.size() && (calls[i] == "update" || calls[i] == "update tick")) {
        if (calls[i] == "update") {
            s.quiet++;
            i++;
            continue;
        }
        s.ticks++;
        // A pass whose round saw a tick draws once over the restored background and presents it.
        const CallList drawn(calls.begin() + std::ptrdiff_t(i) + 1,
                          calls.begin() + std::ptrdiff_t(std::min(i + 4, calls.size())));
        if (drawn != CallList{"restore", "draw", "flip"}) {
            s.passes_ok = false;
        }
        i += 4;
    }
    s.after.assign(calls.begin() + std::ptrdiff_t(std::min(i, calls.size())), calls.end());
    return s;
}

TEST_F(MenuLoopTest, TheRunFadesInDrawsOncePerTickAndFadesOut)
{
    // 10 ms a round: one round in six or seven sees a clock tick (15 a second).
    Run(10, 60);
    const Split s = split(menu_recorder::Calls());
    EXPECT_EQ(s.opening, Opening);
    EXPECT_TRUE(s.passes_ok);
    EXPECT_GT(s.ticks, 2);
    EXPECT_GT(s.quiet, s.ticks);
    CallList tail = FadeOut;
    tail.insert(tail.end(), Closing.begin(), Closing.end());
    EXPECT_EQ(s.after, tail);
    EXPECT_EQ(presents, 3 + s.ticks + 3);
    // Escape left the menu with its sound.
    EXPECT_EQ(hud_recorder::Sounds(), std::vector<int32_t>{10});
    EXPECT_EQ(SYS_ExitWord, 0);
    ExpectClosed();
}

TEST_F(MenuLoopTest, WithoutTheCopyTheMenuDoesNotOpen)
{
    menu_recorder::FailCopy() = true;
    Run(35, 3);
    EXPECT_EQ(menu_recorder::Calls(), CallList{"copy"});
    EXPECT_EQ(presents, 0);
    ExpectClosed();
}

// A window closed while the menu runs ends the loop at once: no fade-out and no change of display
// mode, but the copy and the receiver are given back for the shutdown that follows.
TEST_F(MenuLoopTest, AClosedWindowEndsTheLoopAndGivesBackWhatItTook)
{
    menu_recorder::OnUpdate() = [](int32_t) { MENU_State.resolution_request = 1; };
    Run(35, -1, 8);
    EXPECT_EQ(SYS_ExitWord, 1);
    const Split s = split(menu_recorder::Calls());
    EXPECT_EQ(s.opening, Opening);
    EXPECT_EQ(s.after, Closing);
    EXPECT_EQ(MENU_State.resolution_request, 1);
    ExpectClosed();
}

TEST_F(MenuLoopTest, TheResolutionRequestChangesTheModeOnceAsTheMenuCloses)
{
    MENU_ScreenMode = 4;
    menu_recorder::OnUpdate() = [](int32_t pass) {
        if (pass == 2) {
            MENU_State.resolution_request = 1;
        }
    };
    Run(35, 6);
    const Split s = split(menu_recorder::Calls());
    CallList tail = FadeOut;
    tail.insert(tail.end(), Closing.begin(), Closing.end());
    tail.push_back("resolution 1");
    EXPECT_EQ(s.after, tail);
    EXPECT_EQ(MENU_State.resolution_request, 0);
    EXPECT_EQ(OPT_ResolutionIndex, 1);
    ExpectClosed();
}

TEST(MenuOpeners, WhereEachOpenerOpensTheMenu)
{
    struct Case {
        const char *name;
        void (*open)();
        int32_t spells, objects; // the panels' current entries after their set-up (-2: none scripted)
        int32_t mode, focus, fade, item, list_open, message;
        CallList calls;
    };
    const std::vector<Case> cases = {
        {"spells, empty", &MENU_OpenSpells, -1, 4, 0, 0, 7, 9, 0, 0, {"spells panel", "copy"}},
        {"spells, an entry", &MENU_OpenSpells, 3, -1, 0, 1, 20, 9, 0, 0, {"spells panel", "copy"}},
        {"objects, empty", &MENU_OpenObjects, 2, -1, 1, 0, 7, 9, 0, 0, {"objects panel", "copy"}},
        {"objects, an entry", &MENU_OpenObjects, -1, 0, 1, 1, 20, 9, 0, 0, {"objects panel", "copy"}},
        {"system", &MENU_OpenSystem, -2, -2, 2, 1, 20, 0, 1, 6, {"find latest 0", "copy"}},
        {"save", &MENU_OpenSave, -2, -2, 2, 1, 20, 1, 1, 6, {"find latest 1", "copy"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetMenu();
        menu_recorder::Clear();
        // The copy is refused, so that each opener's words show as MENU_Run leaves them.
        menu_recorder::FailCopy() = true;
        menu_recorder::SpellsEntry() = c.spells;
        menu_recorder::ObjectsEntry() = c.objects;
        menu_recorder::FindLatestAnswer() = 6;
        MENU_State = {0, 3, 5, 0, 7, 0, 9, 5, 0, 0, 0, 0, 0, 0};
        c.open();
        EXPECT_EQ(MENU_State.mode, c.mode);
        EXPECT_EQ(MENU_State.focus, c.focus);
        EXPECT_EQ(MENU_State.fade, c.fade);
        EXPECT_EQ(MENU_State.system_item, c.item);
        EXPECT_EQ(MENU_State.list_open, c.list_open);
        EXPECT_EQ(MENU_State.message, c.message);
        EXPECT_EQ(menu_recorder::Calls(), c.calls);
    }
    menu_recorder::Clear();
    ResetMenu();
}

TEST(MenuSystemText, FadesInOverFourPrintsAndPrintsNothingOutsideItsTable)
{
    hud_recorder::Clear();
    const MENU_LayoutRecord kept = MENU_Layout;
    MENU_Layout = {640, 480, 1, 1};
    MENU_State.fade = 20;
    std::vector<int32_t> fades;
    for (int print = 0; print < 6; print++) {
        hud_recorder::Drawings().clear();
        MENU_DrawSystemText(5);
        ASSERT_EQ(hud_recorder::Drawings().size(), 3u);
        const char *lines[] = {"Error on disk", "impossible to load", "this game "};
        for (size_t j = 0; j < 3; j++) {
            const hud_recorder::Drawn &d = hud_recorder::Drawings()[j];
            EXPECT_EQ(d.kind, hud_recorder::Kind::Colour);
            EXPECT_EQ(d.text, lines[j]);
            EXPECT_EQ(d.x, 354);
            EXPECT_EQ(d.y, int32_t(380 + 15 * j));
            EXPECT_EQ(d.fade, 1) << "font";
        }
        fades.push_back(hud_recorder::Drawings()[0].frame);
    }
    // Full strength (1) on the fifth print, and it stays.
    EXPECT_EQ(fades, (std::vector<int32_t>{20, 10, 5, 2, 1, 1}));
    // Outside the thirteen texts nothing prints and the countdown stays; empty lines print nothing.
    MENU_State.fade = 20;
    hud_recorder::Drawings().clear();
    MENU_DrawSystemText(13);
    MENU_DrawSystemText(-1);
    EXPECT_TRUE(hud_recorder::Drawings().empty());
    EXPECT_EQ(MENU_State.fade, 20);
    MENU_Layout = {320, 200, 2, 2}; // what no layout gives, to show each division on its own
    MENU_DrawSystemText(4);
    ASSERT_EQ(hud_recorder::Drawings().size(), 1u);
    EXPECT_EQ(hud_recorder::Drawings()[0].text, "Loading in progress ");
    EXPECT_EQ(hud_recorder::Drawings()[0].x, (160 + 34) / 2);
    EXPECT_EQ(hud_recorder::Drawings()[0].y, 50);
    EXPECT_EQ(MENU_State.fade, 10);
    MENU_DrawSystemText(12);
    ASSERT_EQ(hud_recorder::Drawings().size(), 3u);
    EXPECT_EQ(hud_recorder::Drawings()[2].y, 50 + 7);
    MENU_Layout = kept;
    ResetMenu();
    hud_recorder::Clear();
}

// The whole program: the menu opened from a game frame runs its own rounds, in which the game frame
// handler never runs, and gives the game its receiver back.
struct Nesting {
    int menus = 0;             // menus run
    int passes = 0;            // the menu's input passes
    bool receiver_ok = true;   // the control receiver took every round of the menu
    bool frozen = true;        // the game's clock of frames did not move while the menu ran
    float fade_in_menu = -1.0f;
    int game_rounds_after = 0; // game frames after the menu closed, on the game's receiver
    bool game_receiver_after = true;
    bool time_moved = false;   // the game's clock of frames moved on after the menu
};

Nesting play_to_menu(const std::string &script, int frames, const std::function<void(int round)> &before_round)
{
    Nesting n;
    kalder_test::PlayOptions options;
    EXPECT_EQ(kalder_test::ParseKeyScript(script, options.keys), "");
    options.frames = frames;
    options.before_round = before_round;
    float seconds = 0.0f;
    menu_recorder::Clear();
    menu_recorder::OnUpdate() = [&](int32_t pass) {
        if (pass == 1) {
            n.menus++;
            seconds = GAME_TimeSeconds;
            n.fade_in_menu = GAME_FadeTimer;
        }
        n.passes = pass;
        n.receiver_ok = n.receiver_ok && MGM_CurrentReceiver.handler == &CTRL_Dispatcher && CTRL_InstallDepth == 1;
        n.frozen = n.frozen && GAME_TimeSeconds == seconds;
        // Escape leaves the menu; a menu opened on its load list (L) takes a second one, as the first
        // leaves the list.
        if (pass == 100 || pass == 110) {
            test::KeyTap(VK_ESCAPE);
        }
    };
    options.between_rounds = [&](int) {
        if (n.passes >= 100) {
            n.game_rounds_after++;
            n.game_receiver_after =
                n.game_receiver_after && MGM_CurrentReceiver.handler == &GAME_FrameHandler && CTRL_InstallDepth == 0;
            n.time_moved = GAME_TimeSeconds > seconds;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.win_main_result, 0);
    menu_recorder::Clear();
    return n;
}

struct MenuInGameTest : ::testing::Test {
    std::unique_ptr<kalder_test::TempDrives> drives;
    void SetUp() override
    {
        kalder_test::ResetCore();
        ResetMenu();
        drives = std::make_unique<kalder_test::TempDrives>("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives));
    }
    void TearDown() override
    {
        test::KeysReset();
        ResetMenu();
        hud_recorder::Clear();
        kalder_test::ResetCore();
        drives.reset();
    }
    static void ExpectNested(const Nesting &n)
    {
        EXPECT_EQ(n.menus, 1);
        EXPECT_GE(n.passes, 100);
        EXPECT_TRUE(n.receiver_ok);
        EXPECT_TRUE(n.frozen);
        EXPECT_GT(n.game_rounds_after, 5);
        EXPECT_TRUE(n.game_receiver_after);
        EXPECT_TRUE(n.time_moved);
    }
};

TEST_F(MenuInGameTest, TheLKeyOpensTheSystemMenuFromTheHotKeys)
{
    const Nesting n = play_to_menu("10 down L\n11 up L\n", 40, nullptr);
    ExpectNested(n);
    EXPECT_EQ(MENU_State.mode, 2);
}

TEST_F(MenuInGameTest, TheHerosEscapeOpensTheMenuHalfWayThroughItsAnimation)
{
    const Nesting n = play_to_menu("10 down Escape\n12 up Escape\n", 60, nullptr);
    ExpectNested(n);
}

TEST_F(MenuInGameTest, TheDeathOpensTheSystemMenuBeforeItsFadeEnds)
{
    bool killed = false;
    const Nesting n = play_to_menu("", 60, [&](int) {
        // Well into the dying animation a few frames after the load.
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        if (!killed && PRJ_PendingFlag == 0 && hero.node != 0 && GAME_FadeTimer == 0.0f) {
            killed = true;
            hero.life = 0.0f;
            hero.current_anim = 50;
            hero.frame_count = 16;
            hero.frame_position = 15.0f;
            hero.flags[0] &= uint8_t(~(ACTOR_F0_ANIM_ENDED | ACTOR_F0_ANIM_RESTART));
            hero.flags[1] &= uint8_t(~ACTOR_F1_ANIM_END_REQUEST);
        }
    });
    ExpectNested(n);
    EXPECT_EQ(n.fade_in_menu, 18.0f);
    EXPECT_EQ(MENU_State.mode, 2);
}

TEST(MenuPictures, GoldenPictures)
{
    kalder_test::ResetCore();
    {
        const kalder_test::DemoFonts fonts;
        const kalder_test::Picture16 text = kalder_test::SystemTextPicture();
        EXPECT_TRUE(kalder_test::MatchesGolden("menu-text-640x480", text.pixels.data(), 640, 480, false));
    }
    kalder_test::ResetCore();
    {
        kalder_test::TempDrives drives("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(drives));
        ResetMenu();
        const std::vector<uint16_t> frame = kalder_test::MenuFadeInFrame();
        ASSERT_EQ(frame.size(), size_t(640 * 480));
        EXPECT_TRUE(kalder_test::MatchesGolden("menu-fade-in-1-640x480", frame.data(), 640, 480, false));
    }
    ResetMenu();
    hud_recorder::Clear();
    kalder_test::ResetCore();
}

} // namespace
