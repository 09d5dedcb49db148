// Start-up, the main loop and shutdown, with the modules above the core scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clk.h"
#include "core/dpr.h"
#include "core/dsp.h"
#include "core/inp.h"
#include "core/mgm.h"
#include "core/que.h"
#include "core/sys.h"
#include "core/win.h"
#include "game/sys.h"
#include "plat/test.h"
#include "tests/support/core_state.h"
#include "tests/support/install_writer.h"
#include "tests/support/neighbours.h"
#include "tests/support/temp_drives.h"

namespace {

struct SysTest : ::testing::Test {
    void SetUp() override
    {
        kalder_test::ResetCoreWithInstallation();
        fake::reset();
        // Back end 1 is set before WinMain opens the display.
        DSP_BackEnd = 1;
        // A game that forgets to end would hang the test: stop it after many frames.
        fake::script().game_tick = [] {
            if (fake::count("GAME_Tick") > 1000) {
                test::PostQuit();
            }
        };
    }
    void TearDown() override { kalder_test::ResetCore(); }

    // Runs the same start-up steps as OptTest::start, for the tests that check what start-up
    // leaves behind without going through WinMain.
    static void start()
    {
        ASSERT_TRUE(WIN_InitDisplay(nullptr, 1));
        SYS_Init();
        SYS_CreateMessageManager();
    }

    // Runs WinMain with exits caught; returns the exit code, or -1 when WinMain returned.
    static int run_catching_exit()
    {
        // The hook turns each exit into a thrown ExitCalled carrying the code, so the test process
        // survives a fatal error.
        test::SetExitHook(test::ThrowOnExit);
        try {
            EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
        } catch (const test::ExitCalled &exit) {
            return exit.code;
        }
        return -1;
    }
};

TEST_F(SysTest, QuitDuringTheGameRunsTheWholeStartAndShutdownOrder)
{
    fake::script().game_tick = [] {
        // Quitting on the third tick gives exactly three rounds of input mapping, tick and menu
        // update before shutdown.
        if (fake::count("GAME_Tick") == 3) {
            test::PostQuit();
        }
    };
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    const std::vector<std::string> expected = {
        "PRJ_LoadDatabase",
        "GAME_Init3DEngine",
        "PTC_LoadSprites",
        "PART_Create",
        "TXT_LoadStartUpSets",
        "MENJ_Init",
        "DSN_Create",
        "DRD_Open",
        "CAM_Init",
        "TITLE_Run",
        "CTRL_MapInput",
        "GAME_Tick",
        "MENJ_Update 1",
        "CTRL_MapInput",
        "GAME_Tick",
        "MENJ_Update 1",
        "CTRL_MapInput",
        "GAME_Tick",
        "MENJ_Update 1",
        "HNM_Close", // a film still open goes before the streaming buffer
        "MENJ_Shutdown",
        "PRJ_FreeDatabase",
        "GAME_Exit3DEngine",
        "DRD_Close",
        "DSN_Destroy",
        "CAM_Exit",
    };
    // The list is compared whole, so both the start-up order and the shutdown order are checked,
    // including that a film still open is closed before the menus shut down.
    EXPECT_EQ(fake::calls(), expected);
    // Everything the core made is given back, and keys and clock are off.
    EXPECT_EQ(MEM_Arena, nullptr);
    EXPECT_EQ(DPR_Main, nullptr);
    EXPECT_EQ(GAME_EventQueue, nullptr);
    EXPECT_EQ(MGM_ControlQueue, nullptr);
    EXPECT_EQ(MGM_InputQueue, nullptr);
    EXPECT_EQ(MGM_Flags & MGM_FWD_KEYS, 0);
    EXPECT_EQ(INP_ClockRunning, 0);
    // Exactly one window is created over the whole run.
    EXPECT_EQ(test::WindowsCreated(), 1);
    EXPECT_NE(test::Stdout().find("Kalder"), std::string::npos); // the banner
}

TEST_F(SysTest, ServicesAfterStartUp)
{
    struct Case {
        bool sound;
        bool cd;
        // The word for message 42 has a low byte of 1 in every case, plus 0x0100 when sound is
        // found and 0x0200 when a CD device is found. With both it is 0x0301.
        intptr_t flag_word;
        std::string stdout_lines;
    };
    const Case cases[] = {
        {true, true, 0x0301, "\nSound Is On\n\nAudio CD Is On\n"},
        {true, false, 0x0101, "\nSound Is On\n"},
        {false, true, 0x0201, "\nAudio CD Is On\n"},
        {false, false, 0x0001, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag_word);
        // Each case resets the core, so the sound and CD devices are detected again from the new
        // settings.
        kalder_test::ResetCoreWithInstallation();
        test::SetSoundDevice(c.sound);
        test::SetCdDevice(c.cd);
        start();
        EXPECT_EQ(MGM_SendMessage(42), c.flag_word);
        const std::string &out = test::Stdout();
        EXPECT_EQ(out.find("Sound Is On") != std::string::npos, c.sound);
        EXPECT_EQ(out.find("Audio CD Is On") != std::string::npos, c.cd);
        // The expected lines must appear together and in this order, with a blank line before
        // each.
        EXPECT_NE(out.find(c.stdout_lines), std::string::npos);
    }
    // The clock runs at 200 units a second with a tick every 66 ms; the tuning words are set.
    EXPECT_EQ(INP_ClockRunning, 1);
    EXPECT_EQ(CLK_Unit, 5u);
    EXPECT_EQ(CLK_TickPeriod, 66u);
    EXPECT_EQ(GAME_Tuning[0], 20.0f);
    EXPECT_EQ(GAME_Tuning[1], 100.0f);
    EXPECT_EQ(GAME_Tuning[2], 0.0f);
    // Message 40 answers with the address of the game event queue.
    EXPECT_EQ(MGM_SendMessage(40), reinterpret_cast<intptr_t>(GAME_EventQueue));
}

TEST_F(SysTest, OpeningFilm)
{
    struct Case {
        std::string film;
        // kind is the value the fake HNM_Open returns. 0 opens the film without holding the
        // screen, while 1 and 2 hold it and set MGM_FILM_TICKED and MGM_FILM_PACED respectively.
        int32_t kind;
        std::string opened; // path given to the film player, empty when none
        int32_t hold;
        uint8_t film_bits;
    };
    const Case cases[] = {
        {"", 2, "", 0, 0},
        {"tete_e~1.hnm", 0, "data\\hnm\\tete_e~1.hnm", 0, 0},
        {"tete_e~1.hnm", 1, "data\\hnm\\tete_e~1.hnm", 1, MGM_FILM_TICKED},
        {"intro.hnm", 2, "data\\hnm\\intro.hnm", 1, MGM_FILM_PACED},
        // A name that fills its whole field has no terminator; only the field is read.
        {"ABCDEFGHIJKLMNOPQRS", 2, "data\\hnm\\ABCDEFGHIJKLMNOP", 1, MGM_FILM_PACED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.film);
        kalder_test::ResetCoreWithInstallation();
        fake::reset();
        fake::script().opening_film = c.film;
        fake::script().hnm_open = c.kind;
        // GAME_FilmFrozen starts at 1, so the check below can show that a holding film clears it
        // and that no hold leaves it alone.
        GAME_FilmFrozen = 1;
        start();
        std::vector<std::string> opens;
        for (const std::string &call : fake::calls()) {
            // rfind with position 0 is a prefix test, and substr(9) drops the nine characters of
            // "HNM_Open " to keep only the path.
            if (call.rfind("HNM_Open ", 0) == 0) {
                opens.push_back(call.substr(9));
            }
        }
        EXPECT_EQ(opens, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
        EXPECT_EQ(GAME_FilmHold, c.hold);
        EXPECT_EQ(GAME_FilmFrozen, c.hold == 1 ? 0 : 1);
        EXPECT_EQ(MGM_Flags & (MGM_FILM_TICKED | MGM_FILM_PACED), c.film_bits);
    }
}

struct FailureCase {
    const char *what;
    void (*arrange)();
    const char *message;
    // The three queue cases differ only in FailHeapAlloc's second argument, and each is expected
    // to stop after CAM_Init with the same text.
    const char *last_call; // the last module started before the stop
};

const FailureCase failure_cases[] = {
    {"arena", [] { test::FailHeapAlloc(0x172000); }, "Kalder Internal Error : can't create Kalder_MSS1",
     "GAME_Init3DEngine"},
    {"stream record", [] { test::FailHeapAlloc(sizeof(DPR_Buffer)); },
     "Kalder Internal Error : can't create Kalder_Dpr1", "GAME_Init3DEngine"},
    {"scene reader", [] { fake::script().dsn_create = 0; }, "Kalder Internal Error : can't create DSN", "DSN_Create"},
    {"dialogue file", [] { fake::script().drd_open = 0; }, "Kalder Internal Error : can't create DLG", "DRD_Open"},
    {"game queue", [] { test::FailHeapAlloc(sizeof(MGM_Event) * 50, 0); }, "Kalder Internal Error : can't create MGM",
     "CAM_Init"},
    {"control queue", [] { test::FailHeapAlloc(sizeof(MGM_Event) * 50, 1); },
     "Kalder Internal Error : can't create MGM", "CAM_Init"},
    {"input queue", [] { test::FailHeapAlloc(sizeof(MGM_Event) * 50, 2); }, "Kalder Internal Error : can't create MGM",
     "CAM_Init"},
};

TEST_F(SysTest, CheckedStartUpStepsStopWithTheirOwnText)
{
    for (const FailureCase &c : failure_cases) {
        SCOPED_TRACE(c.what);
        kalder_test::ResetCoreWithInstallation();
        fake::reset();
        c.arrange();
        // With the exit hook the fatal error surfaces as code 999. It shows a single message box
        // with the case's text and the title "Error".
        EXPECT_EQ(run_catching_exit(), 999);
        ASSERT_EQ(test::MessageBoxes().size(), 1u);
        EXPECT_EQ(test::MessageBoxes()[0].text, c.message);
        EXPECT_EQ(test::MessageBoxes()[0].title, "Error");
        ASSERT_FALSE(fake::calls().empty());
        EXPECT_EQ(fake::calls().back(), c.last_call);
    }
}

TEST_F(SysTest, CheckedStartUpStepsEndTheProcessWithStatus231)
{
    for (const FailureCase &c : failure_cases) {
        fake::reset();
        // Without the hook the death-test child really exits. Code 999 is 0x3E7, and an exit
        // status keeps only its low byte, 0xE7, which is 231. The third argument is matched
        // against the child's stderr.
        EXPECT_EXIT(
            {
                c.arrange();
                WinMain(nullptr, nullptr, "", 1);
            },
            ::testing::ExitedWithCode(231), c.message)
            << c.what;
    }
}

TEST_F(SysTest, GameThatAsksForTheTitleGetsIt)
{
    // The title asks for a return only on its first run, so the loop goes title, tick, title, tick
    // and then ends.
    fake::script().title_run = [] {
        GAME_EndRequest = 0;
        GAME_ReturnToTitle = fake::count("TITLE_Run") == 1 ? 1 : 0;
    };
    fake::script().game_tick = [] { GAME_EndRequest = 1; };
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(fake::count("TITLE_Run"), 2);
    EXPECT_EQ(fake::count("GAME_Tick"), 2);
    // The title runs again with the same modules: nothing is rebuilt.
    EXPECT_EQ(fake::count("PRJ_LoadDatabase"), 1);
    EXPECT_EQ(fake::count("MENJ_Init"), 1);
    EXPECT_EQ(fake::count("CAM_Exit"), 1);
}

TEST_F(SysTest, GameThatEndsWithoutTheTitleQuits)
{
    fake::script().game_tick = [] { GAME_EndRequest = 1; };
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(fake::count("TITLE_Run"), 1);
    EXPECT_EQ(fake::count("GAME_Tick"), 1);
    EXPECT_EQ(fake::count("CAM_Exit"), 1);
}

TEST_F(SysTest, QuitSeenByAModalLoopEndsTheProgramEvenWhenTheTitleWasAsked)
{
    fake::script().title_run = [] {
        // SYS_ExitWord set to 1 wins over GAME_ReturnToTitle: the game never ticks and shutdown
        // still runs once.
        SYS_ExitWord = 1;
        GAME_EndRequest = 1;
        GAME_ReturnToTitle = 1;
    };
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(fake::count("TITLE_Run"), 1);
    EXPECT_EQ(fake::count("GAME_Tick"), 0);
    EXPECT_EQ(fake::count("CAM_Exit"), 1);
}

TEST_F(SysTest, FatalCodeIsTakenAsSixteenBits)
{
    test::SetExitHook(test::ThrowOnExit);
    struct Case {
        int code;
        int passed;
    };
    // The code is cut to 16 bits and sign-extended: 0x12345 becomes 0x2345, 0xFFFF becomes -1, and
    // -1 stays -1.
    for (Case c : {Case{999, 999}, Case{1, 1}, Case{0x12345, 0x2345}, Case{0xFFFF, -1}, Case{-1, -1}}) {
        try {
            SYS_FatalError("x", c.code, 1);
        } catch (const test::ExitCalled &exit) {
            EXPECT_EQ(exit.code, c.passed) << c.code;
        }
    }
    // The hook is removed so that the last call really exits. There -1 gives an exit status of
    // 255, its low byte, and "x" must appear on stderr.
    test::SetExitHook(nullptr);
    EXPECT_EXIT(SYS_FatalError("Kalder Internal Error : x", -1, 1), ::testing::ExitedWithCode(255), "x");
}

} // namespace
