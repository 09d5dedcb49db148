// The in-game menu's input and drawing: the ring and the system rows under keys through the keyboard's
// control mapping, the slot list's outcomes scripted through its state, the cell's blink and the system
// texts over draws, the frame's places at three layouts, and the golden pictures over the demo level.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/inp.h"
#include "core/sys.h"
#include "interface/ico.h"
#include "interface/menu.h"
#include "interface/slot.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/interface/menu_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/ctrl.h"
#include "world/save.h"

namespace {

using hud_recorder::Kind;

// The icon table's ids of the cells' pictures: unlit "UpLfNA" .. lit "DnRg" are sprites 16..23 of set 4.
constexpr int32_t ICON_SET = 4;
// Drives the in-game menu's real input and drawing code, with the keyboard fed through the control
// mapping and the results read back from MENU_State and the two recorders' logs. The fixture
// resets the core, a 640 x 480 screen target, the menu's state and layout, and both recorders,
// both before and after each test. Most tests are tables of cases: each row sets up its own
// MENU_State, presses keys through Press or Pass, or draws through TextsDrawn, and compares modes,
// focus, messages, sounds, slot calls or drawn texts. Tests that load the frame call MENU_Close at
// the end.
int32_t unlit_sprite(int32_t mode) { return 16 + mode * 2; }
// The lit picture sits one above the unlit one: mode 0 gives 16 and 17, and mode 3 gives 22 and
// 23, which matches the sprite checks at the end of the layout test.
int32_t lit_sprite(int32_t mode) { return 17 + mode * 2; }

// Each key code serves both as the index into INP_KeyTable and as the value placed in
// GAME_LastKey.
const std::map<std::string, int> Keys = {
    {"left", 0x25}, {"up", 0x26}, {"right", 0x27}, {"down", 0x28}, {"space", 0x20},
    {"tab", 0x09},  {"return", 0x0D}, {"escape", 0x1B}, {"none", 0},
};

MENU_StateRecord fresh_state()
{
    // Value-initialised, so every field not set below starts at zero.
    MENU_StateRecord s{};
    // Twenty is the value the menu is expected to restore fade to on a change of focus or message;
    // the tests lower fade first so that this reset can be seen.
    s.fade = 20;
    return s;
}

struct MenuRingTest : ::testing::Test {
    std::unique_ptr<kalder_test::ScreenTarget> screen;

    void SetUp() override
    {
        kalder_test::ResetCore();
        test::SetExitHook(test::ThrowOnExit);
        screen = std::make_unique<kalder_test::ScreenTarget>(640, 480);
        MENU_Layout = {640, 480, 1, 1};
        MENU_State = fresh_state();
        MENU_SpellsEntry = -1;
        MENU_ObjectsEntry = -1;
        SLOT_List = SLOT_ListState{0, 0, 0, 0, 0, 0, 1, 0};
        GAME_EndRequest = 0;
        // Set to 1 so that the Quit test can see the menu clear it.
        GAME_ReturnToTitle = 1;
        ClearInput();
        hud_recorder::Clear();
        menu_recorder::Clear();
    }
    void TearDown() override
    {
        // Puts back every global that a test may have changed, including the install depth set by
        // LoadFrame, so that no value carries over into the next test.
        MENU_State = fresh_state();
        MENU_SpellsEntry = -1;
        MENU_ObjectsEntry = -1;
        GAME_EndRequest = 0;
        GAME_ReturnToTitle = 0;
        CTRL_InstallDepth = 0;
        ClearInput();
        hud_recorder::Clear();
        menu_recorder::Clear();
        screen.reset();
        kalder_test::ResetCore();
    }
    static void ClearInput()
    {
        // Every control is released and every key is up, so a press from an earlier case cannot
        // appear as held.
        for (int32_t &control : CTRL_Controls) {
            control = CTRL_RELEASED;
        }
        for (uint8_t &key : INP_KeyTable) {
            key = 0;
        }
        GAME_LastKey = 0;
        // The menu keeps its own copy of these three buttons, so they are released here too, or an
        // edge from one case could reach the next.
        MENU_State.tab_button = CTRL_RELEASED;
        MENU_State.return_button = CTRL_RELEASED;
        MENU_State.space_button = CTRL_RELEASED;
    }
    // The frame as MENU_Run sets it up at this layout. The control receiver counts as installed
    // already (an outer screen's), so that the frame's install only nests.
    static void LoadFrame(MENU_LayoutRecord layout = {640, 480, 1, 1})
    {
        MENU_Layout = layout;
        // Set before the load so that the frame's install only nests, and set again after it so
        // that whatever the load did leaves exactly one level in place.
        CTRL_InstallDepth = 1;
        MENU_LoadFrame();
        CTRL_InstallDepth = 1;
    }
    // One input pass with the keyboard in that state: the controls mapped as the receiver maps them,
    // then the menu's pass.
    static void Pass(int vk)
    {
        // The code is narrowed to 16 bits, as GAME_LastKey holds it.
        GAME_LastKey = uint16_t(vk);
        // CTRL_MapInput turns INP_KeyTable into CTRL_Controls, as the receiver would, before the
        // menu reads them.
        CTRL_MapInput();
        MENU_Update();
    }
    // The key pressed on one pass and let go on the next.
    static void Press(const std::string &name)
    {
        const int vk = Keys.at(name);
        INP_KeyTable[vk] = INP_KEY_HELD;
        // The held pass and the released pass are both needed: some actions come on the press, and
        // others (such as the list's first pass) come on the release.
        Pass(vk);
        INP_KeyTable[vk] = 0;
        Pass(0);
    }
    // The slot list's and slot table's calls logged, without the input passes.
    static std::vector<std::string> ListCalls()
    {
        std::vector<std::string> calls;
        for (const std::string &call : menu_recorder::Calls()) {
            // Both update tags are dropped, so the result lists only the slot and save calls,
            // whatever rounds the passes fell in.
            if (call != "update" && call != "update tick") {
                calls.push_back(call);
            }
        }
        return calls;
    }
    // The texts printed by one draw.
    static std::vector<std::string> TextsDrawn()
    {
        hud_recorder::Drawings().clear();
        MENU_Draw();
        std::vector<std::string> texts;
        for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
            if (d.kind == Kind::Shaded && d.fade == 1) {
                continue; // the slot list's own rows (font 1)
            }
            if (d.kind == Kind::Shaded || d.kind == Kind::Colour) {
                // A shaded text drawn with frame 0 is the highlighted one and gets the " (lit)"
                // mark; colour texts are never marked.
                texts.push_back(d.text + (d.kind == Kind::Shaded && d.frame == 0 ? " (lit)" : ""));
            }
        }
        return texts;
    }
};

// The menu's mode, focus, system item and list_open, in that order, as each case starts them.
struct Start {
    int32_t mode, focus, item, list_open;
};

TEST_F(MenuRingTest, KeysMoveAroundTheRingEnterTheCellsAndLeave)
{
    struct Case {
        const char *name;
        Start start;
        int32_t spells, objects; // the panels' current entries
        std::vector<std::string> keys;
        std::vector<int32_t> modes; // the mode after each key
        int32_t focus, done, list_open, blink;
        std::vector<int32_t> sounds;
    };
    // The ring's cells stand as a square (0 and 1 on top, 2 and 3 below), so Right goes 0, 1, 3,
    // 2, 0 and Left goes the other way round, 0, 2, 3, 1, 0; each move requests sound 9 and each
    // exit from the menu requests sound 10. A cell can be entered only when it has something to
    // show, which is why MAGIC needs a spell entry and ADVENTURE an object entry.
    const std::vector<Case> cases = {
        {"left four times", {0, 0, 0, 0}, -1, -1, {"left", "left", "left", "left"}, {2, 3, 1, 0}, 0, 0, 0, 0,
         {9, 9, 9, 9}},
        {"right four times", {0, 0, 0, 0}, -1, -1, {"right", "right", "right", "right"}, {1, 3, 2, 0}, 0, 0, 0, 0,
         {9, 9, 9, 9}},
        {"space on MAGIC with no spell", {0, 0, 0, 0}, -1, 3, {"space"}, {0}, 0, 0, 0, 0, {}},
        {"tab on MAGIC with no spell", {0, 0, 0, 0}, -1, 3, {"tab"}, {0}, 0, 0, 0, 0, {}},
        {"return on MAGIC with no spell", {0, 0, 0, 0}, -1, 3, {"return"}, {0}, 0, 0, 0, 0, {}},
        {"space on MAGIC with a spell", {0, 0, 0, 0}, 2, -1, {"space"}, {0}, 1, 0, 0, 1, {}},
        {"return on ADVENTURE with an object", {1, 0, 0, 0}, -1, 0, {"return"}, {1}, 1, 0, 0, 1, {}},
        {"tab on ADVENTURE with no object", {1, 0, 0, 0}, 4, -1, {"tab"}, {1}, 0, 0, 0, 0, {}},
        {"return on SYSTEM", {2, 0, 0, 0}, -1, -1, {"return"}, {2}, 1, 0, 0, 1, {}},
        {"space on SYSTEM", {2, 0, 0, 0}, -1, -1, {"space"}, {2}, 1, 0, 0, 1, {}},
        // Space leaves twice in its pass (as Return on CONTINUE, and as k1 on the ring): two
        // requests of the same sound on the same channel.
        {"space on CONTINUE", {3, 0, 0, 0}, -1, -1, {"space"}, {3}, 0, 1, 0, 0, {10, 10}},
        {"return on CONTINUE", {3, 0, 0, 0}, -1, -1, {"return"}, {3}, 0, 1, 0, 0, {10}},
        {"tab on CONTINUE", {3, 0, 0, 0}, -1, -1, {"tab"}, {3}, 0, 0, 0, 0, {}},
        {"escape on the ring", {1, 0, 0, 0}, -1, -1, {"escape"}, {1}, 0, 1, 0, 0, {10}},
        {"escape in the system rows", {2, 1, 2, 0}, -1, -1, {"escape"}, {2}, 0, 1, 0, 0, {10}},
        {"escape in a panel", {0, 1, 0, 0}, 1, -1, {"escape"}, {0}, 0, 1, 0, 0, {10}},
        // The options screen handles Escape itself: back to the rows, the menu stays.
        {"escape in the options", {2, 1, 2, 1}, -1, -1, {"escape"}, {2}, 1, 0, 0, 0, {}},
        {"tab in the system rows", {2, 1, 3, 0}, -1, -1, {"tab"}, {2}, 0, 0, 0, 1, {}},
        {"tab in the options", {2, 1, 2, 1}, -1, -1, {"tab"}, {2}, 1, 0, 1, 0, {}},
        {"tab in a panel", {1, 1, 0, 0}, -1, 5, {"tab"}, {1}, 0, 0, 0, 1, {}},
        {"arrows inside a panel leave the ring alone", {0, 1, 0, 0}, 1, -1, {"left", "right"}, {0, 0}, 1, 0, 0, 0,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MENU_State = fresh_state();
        MENU_State.mode = c.start.mode;
        MENU_State.focus = c.start.focus;
        MENU_State.system_item = c.start.item;
        MENU_State.list_open = c.start.list_open;
        MENU_SpellsEntry = c.spells;
        MENU_ObjectsEntry = c.objects;
        // Fade is lowered to 3 so that the check below can tell whether entering a cell set it
        // back to 20.
        MENU_State.fade = 3;
        ClearInput();
        hud_recorder::Sounds().clear();
        std::vector<int32_t> modes;
        for (const std::string &key : c.keys) {
            Press(key);
            modes.push_back(MENU_State.mode);
        }
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(MENU_State.focus, c.focus);
        EXPECT_EQ(MENU_State.done, c.done);
        EXPECT_EQ(MENU_State.list_open, c.list_open);
        EXPECT_EQ(MENU_State.blink, c.blink);
        EXPECT_EQ(hud_recorder::Sounds(), c.sounds);
        // The fade reset is checked only for the cases that move the focus from the ring into a
        // cell.
        if (c.focus == 1 && c.start.focus == 0) {
            EXPECT_EQ(MENU_State.fade, 20);
        }
    }
}

// The cell flashes as a cell is entered (nine draws, lit on the even counts) and as the ring takes the
// focus back (four), then stays lit.
TEST_F(MenuRingTest, TheCurrentCellFlashesAsTheFocusChanges)
{
    LoadFrame();
    // Mode 2 is the SYSTEM cell, whose pictures the lambda below looks for.
    MENU_State.mode = 2;
    // Marks each draw by the picture of cell 2: 'L' for lit, '.' for unlit, and '?' if neither
    // picture was drawn.
    auto lit_over = [](int draws) {
        std::string seen;
        for (int d = 0; d < draws; d++) {
            hud_recorder::Drawings().clear();
            MENU_Draw();
            char mark = '?';
            for (const hud_recorder::Drawn &drawn : hud_recorder::Drawings()) {
                if (drawn.kind == Kind::Draw && drawn.set == ICON_SET && drawn.sprite == lit_sprite(2)) {
                    mark = 'L';
                } else if (drawn.kind == Kind::Draw && drawn.set == ICON_SET && drawn.sprite == unlit_sprite(2)) {
                    mark = '.';
                }
            }
            seen += mark;
        }
        return seen;
    };
    EXPECT_EQ(lit_over(2), "LL") << "steady before any change";
    Press("space");
    // No input passes happen between these draws, so the blink advances once per draw: nine
    // flashing draws, then two steady lit ones.
    EXPECT_EQ(lit_over(11), ".L.L.L.L.LL");
    Press("tab");
    EXPECT_EQ(MENU_State.focus, 0);
    // Tab returns the focus to the ring, and the flash lasts four draws before the cell is steady
    // again.
    EXPECT_EQ(lit_over(6), ".L.LLL");
    // The other cells stay unlit throughout.
    hud_recorder::Drawings().clear();
    MENU_Draw();
    std::vector<int32_t> sprites;
    for (const hud_recorder::Drawn &drawn : hud_recorder::Drawings()) {
        if (drawn.kind == Kind::Draw) {
            sprites.push_back(drawn.sprite);
        }
    }
    // The four cell pictures are drawn in ring order, 0 to 3, with only the current cell lit.
    EXPECT_EQ(sprites, (std::vector<int32_t>{unlit_sprite(0), unlit_sprite(1), lit_sprite(2), unlit_sprite(3)}));
    MENU_Close();
}

TEST_F(MenuRingTest, TheSystemRowsMoveSkippingTheSaveItemAndOpenTheirScreens)
{
    struct Case {
        const char *name;
        int32_t item;
        std::vector<std::string> keys;
        int32_t item_after, list_open, message;
        std::vector<std::string> calls;
    };
    // The items are 0 Load, 1 the save item, 2 Options and 3 Quit. Up and down step over item 1 (0
    // goes down to 2, and 2 goes up to 0) and stop at the ends; from item 1 itself, Up still
    // reaches 0.
    const std::vector<Case> cases = {
        {"down from Load", 0, {"down"}, 2, 0, 0, {}},
        {"up from Options", 2, {"up"}, 0, 0, 0, {}},
        {"up on Load", 0, {"up"}, 0, 0, 0, {}},
        {"down on Quit", 3, {"down"}, 3, 0, 0, {}},
        {"down twice from Load", 0, {"down", "down"}, 3, 0, 0, {}},
        {"up from the save item", 1, {"up"}, 0, 0, 0, {}},
        // The list opens on the press; the release is its first pass.
        {"space on Load", 0, {"space"}, 0, 1, 6, {"find latest 0", "edit name"}},
        {"return on Load", 0, {"return"}, 0, 1, 6, {"find latest 0", "edit name"}},
        {"space on Options", 2, {"space"}, 2, 1, 0, {}},
        {"return on Options", 2, {"return"}, 2, 1, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MENU_State = fresh_state();
        MENU_State.mode = 2;
        MENU_State.focus = 1;
        MENU_State.system_item = c.item;
        // A first_pass of 1 is the resting value; opening the list drops it to 0 until the list's
        // first pass runs, as the next test shows.
        MENU_State.first_pass = 1;
        MENU_State.fade = 3;
        // Zeroed so that opening Options can be seen setting the screen-mode row to 4 at this
        // layout.
        MENU_ScreenMode = 0;
        ClearInput();
        menu_recorder::Clear();
        hud_recorder::Sounds().clear();
        // Opening the Load list stores this answer as the message, which is why those rows expect
        // message 6.
        menu_recorder::FindLatestAnswer() = 6;
        // The list, once open, stays open with nothing to say.
        menu_recorder::EditName() = [] { return 0; };
        for (const std::string &key : c.keys) {
            Press(key);
        }
        EXPECT_EQ(MENU_State.system_item, c.item_after);
        EXPECT_EQ(MENU_State.list_open, c.list_open);
        EXPECT_EQ(MENU_State.done, 0);
        EXPECT_EQ(MENU_State.focus, 1);
        EXPECT_EQ(MENU_State.message, c.message);
        EXPECT_EQ(ListCalls(), c.calls);
        EXPECT_TRUE(hud_recorder::Sounds().empty()) << "the system menu plays no sound";
        if (c.list_open == 0) {
            EXPECT_EQ(MENU_State.fade, 20);
        }
        if (c.item_after == 0 && c.list_open == 1) {
            EXPECT_EQ(MENU_State.first_pass, 1);
        }
        EXPECT_EQ(MENU_ScreenMode, c.item_after == 2 && c.list_open == 1 ? 4 : 0)
            << "the screen-mode row from the 640 x 480 layout";
    }
}

// The Space that opened the list went down in the round before the list's first pass, and the last
// key code it left is cleared there: the list never sees it.
TEST_F(MenuRingTest, TheKeyThatOpensTheListDoesNotActInIt)
{
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.first_pass = 1;
    menu_recorder::EditName() = [] { return 0; };
    INP_KeyTable[0x20] = INP_KEY_HELD;
    // Holding Space on a SYSTEM row opens the list in this pass; first_pass then stays 0 until the
    // list's own first pass.
    Pass(0x20);
    EXPECT_EQ(MENU_State.first_pass, 0);
    // A key code still standing as the list's first pass runs.
    GAME_LastKey = 0x20;
    // Calls the list's input step directly, without the control mapping or the menu's pass, so
    // only the key code decides what the list sees.
    MENU_SystemInput();
    GAME_LastKey = 0x41;
    MENU_SystemInput();
    // The first call saw 0, because the opening key's code was cleared, and the second saw 0x41
    // unchanged.
    EXPECT_EQ(menu_recorder::EditNameKeys(), (std::vector<int32_t>{0, 0x41}));
    EXPECT_EQ(MENU_State.first_pass, 1);
}

TEST_F(MenuRingTest, QuitEndsTheMenuAndTheGameAndWritesTheSlotTable)
{
    // The write answers 0 and -1, and the real write (-2), all give the same outcome: Quit does
    // not depend on the write's result.
    for (const int32_t write : {0, -1, -2}) {
        SCOPED_TRACE(write);
        MENU_State = fresh_state();
        MENU_State.mode = 2;
        MENU_State.focus = 1;
        MENU_State.system_item = 3;
        GAME_EndRequest = 0;
        GAME_ReturnToTitle = 1;
        ClearInput();
        menu_recorder::Clear();
        hud_recorder::Sounds().clear();
        menu_recorder::WriteSlotsAnswer() = write;
        Press("space");
        EXPECT_EQ(MENU_State.done, 1);
        EXPECT_EQ(MENU_State.focus, 0);
        EXPECT_EQ(MENU_State.list_open, 0);
        EXPECT_EQ(GAME_EndRequest, 1);
        EXPECT_EQ(GAME_ReturnToTitle, 0);
        // Quit writes the slot table once and neither opens the list nor asks for the latest slot.
        EXPECT_EQ(ListCalls(), std::vector<std::string>{"write slots"});
        EXPECT_TRUE(hud_recorder::Sounds().empty());
    }
}

TEST_F(MenuRingTest, TheSlotListsOutcomesCloseTheListOrTheMenu)
{
    struct Case {
        const char *name;
        int32_t item;
        SLOT_ListState list; // as the list's input pass leaves it
        int32_t answer;      // its message
        int32_t done, focus, list_open, message;
    };
    // Every row begins from message 9: the rows where the menu keeps it (such as the cancelled
    // load list) are also the rows where fade stays at 2, and any new message brings fade back to
    // 20.
    const std::vector<Case> cases = {
        {"load list, a game loaded", 0, {1, 0, 0, 3, 0, 0, 1, 31}, 0, 1, 0, 0, 0},
        {"load list, cancelled", 0, {1, 0, 1, 3, 0, 0, 1, 0}, 0, 0, 1, 0, 9},
        {"load list, still blinking after the load", 0, {1, 1, 0, 3, 0, 0, 1, 4}, 5, 0, 1, 1, 5},
        {"load list, a failed load", 0, {0, 0, 0, 3, 0, 0, 1, 0}, 8, 0, 1, 1, 8},
        {"load list, moved onto a locked slot", 0, {0, 0, 0, 4, 0, 0, 1, 0}, 1, 0, 1, 1, 1},
        {"save list, saved and finished", 1, {1, 0, 0, 3, 1, 0, 1, 31}, 0, 0, 1, 0, 0},
        {"save list, cancelled", 1, {1, 0, 1, 3, 1, 0, 1, 0}, 0, 0, 1, 0, 0},
        {"save list, still blinking", 1, {1, 1, 0, 3, 1, 0, 1, 2}, 4, 0, 1, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MENU_State = fresh_state();
        MENU_State.mode = 2;
        MENU_State.focus = 1;
        MENU_State.system_item = c.item;
        MENU_State.list_open = 1;
        MENU_State.first_pass = 1;
        MENU_State.message = 9;
        MENU_State.fade = 2;
        SLOT_List = SLOT_ListState{0, 0, 0, 3, c.item, 0, 1, 0};
        ClearInput();
        hud_recorder::Sounds().clear();
        // The script plays the list's input pass: it leaves SLOT_List as that row says and returns
        // the row's message.
        menu_recorder::EditName() = [&c] {
            SLOT_List = c.list;
            return c.answer;
        };
        // One keyless pass; with first_pass at 1, the list takes its input in this pass.
        Pass(0);
        EXPECT_EQ(MENU_State.done, c.done);
        EXPECT_EQ(MENU_State.focus, c.focus);
        EXPECT_EQ(MENU_State.list_open, c.list_open);
        EXPECT_EQ(MENU_State.message, c.message);
        EXPECT_EQ(MENU_State.fade, c.message != 9 ? 20 : 2);
        EXPECT_TRUE(hud_recorder::Sounds().empty());
    }
    // A finished list is not asked for input again; it closes when its blink ends.
    MENU_State = fresh_state();
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.list_open = 1;
    MENU_State.first_pass = 1;
    SLOT_List = SLOT_ListState{1, 1, 0, 3, 0, 0, 1, 30};
    // The log is cleared so that ListCalls covers only the two passes below, and it shows that the
    // script returning 7 is never called.
    menu_recorder::Clear();
    menu_recorder::EditName() = [] { return 7; };
    Pass(0);
    EXPECT_EQ(MENU_State.list_open, 1);
    // Clearing success alone ends the blink, and the next pass closes both the list and the menu.
    SLOT_List.success = 0;
    Pass(0);
    EXPECT_EQ(MENU_State.done, 1);
    EXPECT_TRUE(ListCalls().empty());
}

TEST_F(MenuRingTest, EachMessageCodeShowsItsSystemTextInItsList)
{
    struct Case {
        int32_t item, code;
        const char *first_line; // nullptr: no text
    };
    // The Load list (item 0) and the save list (item 1) share the texts for codes 1 and 2, while
    // codes 3, 4, 7, 9 and 10 show text only in the save list and codes 5 and 8 only in the Load
    // list; codes -1, 0, 6 and 13 show nothing in either list.
    const std::vector<Case> cases = {
        {0, 1, "Game locked "},     {0, 2, "Game not locked "},    {0, 5, "Loading in progress "},
        {0, 8, "Error on disk"},    {0, 3, nullptr},               {0, 4, nullptr},
        {0, 7, nullptr},            {0, 10, nullptr},              {1, 1, "Game locked "},
        {1, 2, "Game not locked "}, {1, 3, "Game locked"},         {1, 4, "Backup carried out "},
        {1, 7, " Error on disk"},   {1, 10, "Error on disk"},      {1, 5, nullptr},
        {1, 8, nullptr},            {0, 0, nullptr},               {1, 0, nullptr},
        {0, 6, nullptr},            {1, 6, nullptr},               {0, -1, nullptr},
        {1, 13, nullptr},           {1, 9, "Error on disk"},       {0, 9, nullptr},
    };
    // The frame is loaded once and shared by every case, since only the item and the message
    // change between them.
    LoadFrame();
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.list_open = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.code));
        MENU_State.system_item = c.item;
        MENU_State.message = c.code;
        const std::vector<std::string> texts = TextsDrawn();
        // The label and the three rows come first, then the text of the message.
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0], "SYSTEM (lit)");
        const std::vector<std::string> rows(texts.begin() + 1, texts.begin() + 4);
        // With item 1, the save item, none of the three rows is lit, as that item has no row of
        // its own.
        EXPECT_EQ(rows, c.item == 0 ? (std::vector<std::string>{"Load (lit)", "Options", "Quit"})
                                    : (std::vector<std::string>{"Load", "Options", "Quit"}));
        if (c.first_line == nullptr) {
            EXPECT_EQ(texts.size(), 4u);
        } else {
            ASSERT_GT(texts.size(), 4u);
            EXPECT_EQ(texts[4], c.first_line);
        }
    }
    MENU_Close();
}

TEST_F(MenuRingTest, EachScreenDrawsItsRowsAndTexts)
{
    struct Case {
        const char *name;
        Start start;
        std::vector<std::string> texts;
    };
    // On the ring, the SYSTEM cell shows its rows unlit; with the focus on a row, two description
    // lines follow it; with the Options list open, four option lines follow; and with Quit open,
    // nothing follows.
    const std::vector<Case> cases = {
        {"the ring on MAGIC", {0, 0, 0, 0}, {"MAGIC (lit)"}},
        {"the ring on SYSTEM", {2, 0, 2, 0}, {"SYSTEM (lit)", "Load", "Options", "Quit"}},
        {"the ring on CONTINUE", {3, 0, 0, 0}, {"CONTINUE (lit)"}},
        {"the rows on Load", {2, 1, 0, 0}, {"SYSTEM (lit)", "Load (lit)", "Options", "Quit", "Reload and play again",
                                            "a game"}},
        {"the rows on Quit", {2, 1, 3, 0}, {"SYSTEM (lit)", "Load", "Options", "Quit (lit)", "Leave the game and",
                                            "go back to the presentation "}},
        {"the rows on the save item", {2, 1, 1, 0}, {"SYSTEM (lit)", "Load", "Options", "Quit", "Save the game",
                                                      "in progress..."}},
        {"the options", {2, 1, 2, 1}, {"SYSTEM (lit)", "Load", "Options (lit)", "Quit", "2D shadow (lit)",
                                       "Automatic fight ", "Volume MAX", "Cinemascope"}},
        {"quit, open", {2, 1, 3, 1}, {"SYSTEM (lit)", "Load", "Options", "Quit (lit)"}},
    };
    LoadFrame();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MENU_State = fresh_state();
        MENU_State.mode = c.start.mode;
        MENU_State.focus = c.start.focus;
        MENU_State.system_item = c.start.item;
        MENU_State.list_open = c.start.list_open;
        // With the cursor at 0, the first option line is the lit one.
        MENU_OptionsCursor = 0;
        EXPECT_EQ(TextsDrawn(), c.texts);
    }
    MENU_Close();
}

// A panel drawn from the ring shows no current entry; the entry is back for the next input pass.
TEST_F(MenuRingTest, APanelDrawnFromTheRingSeesNoCurrentEntry)
{
    LoadFrame();
    MENU_SpellsEntry = 3;
    MENU_ObjectsEntry = 5;
    MENU_State.mode = 0;
    MENU_State.focus = 0;
    MENU_Draw();
    // Each entry is read back after its draw: the draw hides it only while it runs, then puts it
    // back.
    EXPECT_EQ(MENU_SpellsEntry, 3);
    MENU_State.mode = 1;
    MENU_Draw();
    EXPECT_EQ(MENU_ObjectsEntry, 5);
    MENU_Close();
}

TEST_F(MenuRingTest, TheLoadListShowsTheThumbnailOfANamedSlotOnly)
{
    LoadFrame();
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.list_open = 1;
    // The first two slots are copied here and restored at the end, since the test overwrites their
    // names.
    const SAVE_Slot kept[2] = {SAVE_Slots[0], SAVE_Slots[1]};
    std::memset(SAVE_Slots[0].name, 0, sizeof SAVE_Slots[0].name);
    // Eight bytes, so the name's terminating zero is copied too.
    std::memcpy(SAVE_Slots[1].name, "Level 0", 8);
    for (int32_t i = 0; i < SAVE_THUMB_SIDE * SAVE_THUMB_SIDE; i++) {
        // Every thumbnail pixel is set to one colour, so a single sample at the centre shows
        // whether the thumbnail was drawn.
        SAVE_Thumbnail[i] = 0xF800;
    }
    // The thumbnail's disc is 48 across in the middle of its 64: its centre shows it.
    const int cx = MENU_ThumbX + 32, cy = MENU_ThumbY + 32;
    const struct {
        int32_t slot;
        bool shown;
    } cases[] = {{1, true}, {0, false}, {-1, false}, {10, false}, {1 << 20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        // The screen is repainted before each case, so a thumbnail drawn by an earlier case cannot
        // make a later one pass.
        screen->FillPattern();
        menu_recorder::DrawListAnswer() = c.slot;
        MENU_Draw();
        EXPECT_EQ(screen->at(cx, cy) == 0xF800, c.shown);
        EXPECT_TRUE(screen->GuardIntact());
    }
    SAVE_Slots[0] = kept[0];
    SAVE_Slots[1] = kept[1];
    MENU_Close();
}

TEST_F(MenuRingTest, TheFramesPlacesFollowTheLayout)
{
    struct Case {
        MENU_LayoutRecord layout;
        int32_t cells[4][2], desc[4][2], band[2][2], label[2], row_x, rows[3], thumb[2];
    };
    // The layouts of 640 x 480, 400 x 300 and 320 x 200, worked by hand: each division truncated on its
    // own.
    const std::vector<Case> cases = {
        {{640, 480, 1, 1},
         {{50, 85}, {114, 85}, {50, 149}, {114, 149}},
         {{290, 365}, {354, 365}, {418, 365}, {482, 365}},
         {{50, 345}, {114, 345}},
         {50, 369},
         290,
         {100, 130, 160},
         {290, 362}},
        {{800, 600, 2, 2},
         {{25, 42}, {57, 42}, {25, 74}, {57, 74}},
         {{185, 242}, {217, 242}, {249, 242}, {281, 242}},
         {{25, 232}, {57, 232}},
         {25, 244},
         185,
         {50, 65, 80},
         {185, 241}},
        {{640, 400, 2, 2},
         {{25, 42}, {57, 42}, {25, 74}, {57, 74}},
         {{145, 142}, {177, 142}, {209, 142}, {241, 142}},
         {{25, 132}, {57, 132}},
         {25, 144},
         145,
         {50, 65, 80},
         {145, 141}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.virtual_width) + "x" + std::to_string(c.layout.virtual_height));
        LoadFrame(c.layout);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(MENU_Cells[i].x, c.cells[i][0]);
            EXPECT_EQ(MENU_Cells[i].y, c.cells[i][1]);
            EXPECT_EQ(MENU_DescIcons[i].x, c.desc[i][0]);
            EXPECT_EQ(MENU_DescIcons[i].y, c.desc[i][1]);
        }
        for (int j = 0; j < 2; j++) {
            EXPECT_EQ(MENU_BandIcons[j].x, c.band[j][0]);
            EXPECT_EQ(MENU_BandIcons[j].y, c.band[j][1]);
        }
        EXPECT_EQ(MENU_LabelX, c.label[0]);
        EXPECT_EQ(MENU_LabelY, c.label[1]);
        EXPECT_EQ(MENU_RowX, c.row_x);
        EXPECT_EQ(MENU_RowY[0], c.rows[0]);
        EXPECT_EQ(MENU_RowY[1], c.rows[1]);
        EXPECT_EQ(MENU_RowY[2], c.rows[2]);
        EXPECT_EQ(MENU_ThumbX, c.thumb[0]);
        EXPECT_EQ(MENU_ThumbY, c.thumb[1]);
        // The drawn pictures and texts stand there.
        MENU_State = fresh_state();
        MENU_State.mode = 2;
        hud_recorder::Drawings().clear();
        MENU_Draw();
        const std::vector<hud_recorder::Drawn> &d = hud_recorder::Drawings();
        // On the ring at SYSTEM, the draw produces the four cell pictures, then the label, then
        // the three rows, so index 3 is the last cell, index 4 the label and index 7 the Quit row.
        ASSERT_EQ(d.size(), 8u);
        EXPECT_EQ(d[3].x, c.cells[3][0]);
        EXPECT_EQ(d[3].y, c.cells[3][1]);
        EXPECT_EQ(d[4].x, c.label[0]);
        EXPECT_EQ(d[4].y, c.label[1]);
        EXPECT_EQ(d[7].x, c.row_x);
        EXPECT_EQ(d[7].y, c.rows[2]);
        MENU_Close();
    }
    // The icons, found by name: the cells' in set 4, the frames' too.
    EXPECT_EQ(MENU_Cells[0].unlit_sprite, 16);
    EXPECT_EQ(MENU_Cells[3].lit_sprite, 23);
    EXPECT_EQ(MENU_DescIcons[0].sprite, 24);
    EXPECT_EQ(MENU_DescIcons[3].sprite, 27);
    EXPECT_EQ(MENU_BandIcons[0].sprite, 28);
    EXPECT_EQ(MENU_BandIcons[1].sprite, 29);
}

// Words damaged between two openings are put back into their ranges as the frame is set up.
TEST_F(MenuRingTest, TheFrameMendsWordsOutsideTheirRanges)
{
    const struct {
        int32_t mode, item, focus, list_open;
        int32_t mode_after, item_after, focus_after, list_after;
    } cases[] = {
        {3, 3, 1, 1, 3, 3, 1, 1}, {4, -1, 2, -1, 0, 0, 0, 0}, {-7, 9, -1, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        MENU_State = fresh_state();
        MENU_State.mode = c.mode;
        MENU_State.system_item = c.item;
        MENU_State.focus = c.focus;
        MENU_State.list_open = c.list_open;
        MENU_State.blink = 3;
        MENU_State.done = 1;
        LoadFrame();
        EXPECT_EQ(MENU_State.mode, c.mode_after);
        EXPECT_EQ(MENU_State.system_item, c.item_after);
        EXPECT_EQ(MENU_State.focus, c.focus_after);
        EXPECT_EQ(MENU_State.list_open, c.list_after);
        EXPECT_EQ(MENU_State.blink, 0);
        EXPECT_EQ(MENU_State.done, 0);
        MENU_Close();
    }
}

// A plain test rather than a fixture test, so it resets the core itself, both before and after.
TEST(MenuRingPictures, GoldenPictures)
{
    kalder_test::ResetCore();
    {
        // The temporary drives are scoped to this block, so they are removed before the state is
        // reset below.
        kalder_test::TempDrives drives("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(drives));
        for (const kalder_test::MenuGolden &golden : kalder_test::MenuGoldens()) {
            SCOPED_TRACE(golden.name);
            // The picture's pixel count must match its width times its height before it is
            // compared.
            ASSERT_EQ(golden.pixels.size(), size_t(golden.width * golden.height));
            EXPECT_TRUE(
                kalder_test::MatchesGolden(golden.name, golden.pixels.data(), golden.width, golden.height, false));
        }
    }
    MENU_State = fresh_state();
    hud_recorder::Clear();
    kalder_test::ResetCore();
}

} // namespace
