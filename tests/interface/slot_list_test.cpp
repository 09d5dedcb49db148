// The save-slot list: its rows as printed, and its input in the load and save lists, key by key, over
// slot tables and game files on the demo level's save folder (the sounds, the thumbnail, the files and
// the game loaded).
#include <gtest/gtest.h>

#include "core/game_frame.h"
#include "core/inp.h"
#include "interface/menu.h"
#include "interface/slot.h"
#include "tests/interface/hud_recorder.h"
#include "tests/interface/menu_recorder.h"
#include "tests/interface/slot_fixture.h"
#include "tests/support/core_state.h"
#include "tests/support/golden.h"
#include "tests/support/hud_pictures.h"
#include "tests/support/screen_target.h"
#include "tests/support/slot_pictures.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/prj.h"

namespace {

using namespace slot_fixture;
using kalder_test::SlotEntry;

// A control or menu button held and changed in the same pass, the state of a key just pressed;
// Step gives it to the one control or button a step presses.
constexpr int32_t PRESSED = CTRL_HELD | CTRL_CHANGED;

// The list's rows as printed: position, dim and the text.
struct SlotRow {
    // Screen position of the text; dim is the drawing's frame, which the cases read as 1 for a
    // dimmed row and 0 for the lit current or chosen row.
    int32_t x, y, dim;
    std::string text;
    bool operator==(const SlotRow &) const = default;
};

// Keeps only the shaded text drawings, in the order they were recorded, so a row's index here is
// its place in the list as drawn; other kinds of drawing are skipped. Each must have fade 1, and a
// mismatch is tagged "font".
std::vector<SlotRow> PrintedRows()
{
    std::vector<SlotRow> rows;
    for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
        if (d.kind == hud_recorder::Kind::Shaded) {
            EXPECT_EQ(d.fade, 1) << "font";
            rows.push_back({d.x, d.y, d.frame, d.text});
        }
    }
    return rows;
}

// The reverse of InMemory: each slot is zeroed before the copy, so a shorter name ends in zero
// bytes and no name or flag from an earlier case survives.
void PutTable(const Table &table)
{
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        SAVE_Slot &slot = SAVE_Slots[i];
        std::memset(&slot, 0, sizeof slot);
        // Names longer than 21 bytes are cut to 21.
        std::memcpy(slot.name, table[size_t(i)].name.data(), std::min<size_t>(table[size_t(i)].name.size(), 21));
        slot.locked = table[size_t(i)].locked;
        slot.stamp = table[size_t(i)].stamp;
        slot.file_number = table[size_t(i)].file_number;
    }
}

// At 640 x 480 a row sits at x 390 and y 100 + 20 per row, and a locked row's star starts 9 pixels
// left, at 381; at 320 x 200 these halve to 195, 50 + 10 per row and 191. Row numbers are padded
// so the names start in one column: "1.  " but "10. ".
TEST(SlotListRows, EachRowInItsFormat)
{
    // Slots 0 to 2 filled and 3 to 9 free; the third name holds printf directives, which must be
    // printed as written.
    const Table three = Slots({{"Level 0", 0, 2, 0}, {"Demo items", 1, 1, 1}, {"%s%n", 0, 3, 2}});
    // A named tenth row, plain and locked, checks the "10." prefix with and without the star.
    Table tenth = three;
    tenth[9] = {"Tenth", 0, 4, 3};
    Table tenth_locked = three;
    tenth_locked[9] = {"Tenth", 1, 4, 3};
    // In the save list (save_mode 1) named rows get a trailing blank, the current one also the
    // mark "_" when cursor_phase is 1, and a free current row shows blanks instead of "Empty".
    // With finished set, blink's parity picks the chosen row's dim (odd dimmed, even lit), and
    // success 0 prints nothing.
    struct Case {
        const char *what;
        int width, height;
        Table table;
        int32_t save_mode, finished, success, blink, cursor_phase, current;
        std::vector<std::pair<int32_t, SlotRow>> rows; // (row index, row) of the rows checked
        size_t printed;                            // rows printed in all
    } cases[] = {
        {"load list: names, a locked star left of the column, a name printed as it stands, free rows", 640, 480, three,
         0, 0, 0, 0, 1, 1,
         {{0, {390, 100, 1, "1.  Level 0"}}, {1, {381, 120, 0, "*2.  Demo items"}}, {2, {390, 140, 1, "3.  %s%n"}},
          {3, {390, 160, 1, "4.  Empty"}}, {9, {390, 280, 1, "10. Empty"}}},
         10},
        {"row 10 named, current", 640, 480, tenth, 0, 0, 0, 0, 1, 9, {{9, {390, 280, 0, "10. Tenth"}}}, 10},
        {"row 10 named and locked", 640, 480, tenth_locked, 0, 0, 0, 0, 1, 0, {{9, {381, 280, 1, "*10. Tenth"}}}, 10},
        {"save list: a trailing blank, the mark on the current name", 640, 480, three, 1, 0, 0, 0, 1, 0,
         {{0, {390, 100, 0, "1.  Level 0_ "}}, {1, {381, 120, 1, "*2.  Demo items "}}, {3, {390, 160, 1, "4.  Empty"}},
          {9, {390, 280, 1, "10. Empty"}}},
         10},
        {"save list, the mark's other draw", 640, 480, three, 1, 0, 0, 0, 0, 0, {{0, {390, 100, 0, "1.  Level 0 "}}},
         10},
        {"save list: a free current row shows blanks", 640, 480, three, 1, 0, 0, 0, 0, 3,
         {{3, {390, 160, 0, "4.      "}}, {4, {390, 180, 1, "5.  Empty"}}}, 10},
        {"save list: a free current row of row 10, the mark's draw", 640, 480, three, 1, 0, 0, 0, 1, 9,
         {{9, {390, 280, 0, "10. _ "}}}, 10},
        {"finished on an odd count: the chosen row dimmed, the load formats", 640, 480, three, 1, 1, 1, 4, 1, 0,
         {{0, {390, 100, 1, "1.  Level 0"}}, {1, {381, 120, 1, "*2.  Demo items"}}}, 10},
        {"finished on an even count: the chosen row lit", 640, 480, three, 0, 1, 1, 5, 1, 1,
         {{0, {390, 100, 1, "1.  Level 0"}}, {1, {381, 120, 0, "*2.  Demo items"}}}, 10},
        {"finished with success 0: nothing", 640, 480, three, 0, 1, 0, 0, 1, 1, {}, 0},
        {"320 x 200: half the columns, half the spacing", 320, 200, three, 0, 0, 0, 0, 1, 1,
         {{0, {195, 50, 1, "1.  Level 0"}}, {1, {191, 60, 0, "*2.  Demo items"}}, {9, {195, 140, 1, "10. Empty"}}}, 10},
        {"a list state damaged from outside: slot 0", 640, 480, three, 0, 0, 0, 0, 1, 12,
         {{0, {390, 100, 0, "1.  Level 0"}}}, 10},
    };
    // Row positions depend on the screen size, so each case makes its own target and recomputes
    // the layout before drawing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::ScreenTarget target(c.width, c.height);
        MENU_ComputeLayout();
        PutTable(c.table);
        // Set by position: finished, success, current, cursor_phase and blink, the other fields
        // zero.
        SLOT_List = {c.finished, c.success, 0, c.current, 0, 0, c.cursor_phase, c.blink};
        hud_recorder::Clear();
        // The draw returns the current row; an out-of-range current such as 12 gives row 0, drawn
        // lit, as the last case expects.
        const int32_t current = SLOT_DrawList(c.save_mode);
        EXPECT_EQ(current, c.current < 10 ? c.current : 0);
        EXPECT_EQ(SLOT_List.save_mode, c.save_mode);
        const std::vector<SlotRow> printed = PrintedRows();
        // ASSERT rather than EXPECT, since the loop below indexes the printed rows by the case's
        // row numbers.
        ASSERT_EQ(printed.size(), c.printed);
        for (const auto &[i, row] : c.rows) {
            EXPECT_EQ(printed[size_t(i)], row) << "row " << i << ": \"" << printed[size_t(i)].text << "\"";
        }
    }
    // Leaves the recorder empty for the tests that follow.
    hud_recorder::Clear();
}

// The closing blink: 31 draws after a save or a load, the last one with sound 10 and success 0, still
// drawn; the next draws nothing.
TEST(SlotListRows, TheClosingBlinkLasts31Draws)
{
    kalder_test::ScreenTarget target(640, 480);
    MENU_ComputeLayout();
    PutTable(Slots({{"Level 0", 0, 1, 0}}));
    // finished and success set, current 0, cursor_phase 1 and blink 0: the state just after a save
    // or load, before its first closing draw.
    SLOT_List = {1, 1, 0, 0, 0, 0, 1, 0};
    hud_recorder::Clear();
    std::vector<int32_t> dims;
    for (int i = 0; i < 32; i++) {
        const size_t before = hud_recorder::Drawings().size();
        SLOT_DrawList(0);
        // Row 0, the chosen row here, is the first thing each draw records, so that drawing's
        // frame is the blink's dim; -1 marks a draw that recorded nothing.
        dims.push_back(hud_recorder::Drawings().size() > before ? hud_recorder::Drawings()[before].frame : -1);
        // success stays 1 through draw 29 and is 0 after draw 30, the 31st, which still drew.
        EXPECT_EQ(SLOT_List.success, i < 30 ? 1 : 0) << "draw " << i;
    }
    // Worked out: draw 0 dims (1), draw 1 lights (0), and so on to draw 30, which dims again; draw
    // 31 records nothing.
    std::vector<int32_t> expected;
    for (int i = 1; i <= 31; i++) {
        expected.push_back(i % 2);
    }
    expected.push_back(-1);
    EXPECT_EQ(dims, expected);
    // Over all 32 draws exactly one sound, 10, is played.
    EXPECT_EQ(hud_recorder::Sounds(), std::vector<int32_t>{10});
    hud_recorder::Clear();
}

// The list run as its callers run it: each step either a drawing pass or one key and an input pass.
struct SlotListTest : SlotTest {
    // Keys go back to rest before the fixture's own teardown, so no control or key stays pressed
    // into the next test.
    void TearDown() override
    {
        Release();
        hud_recorder::Clear();
        SlotTest::TearDown();
    }
    // Puts every control, the two menu buttons, the last key and the Backspace entry of the key
    // table back to zero; these are all the things Step can set.
    static void Release()
    {
        std::fill(CTRL_Controls, CTRL_Controls + CTRL_COUNT, 0);
        MENU_State.tab_button = 0;
        MENU_State.return_button = 0;
        GAME_LastKey = 0;
        INP_KeyTable[0x08] = 0;
    }
    // "draw", or a key: "up", "down", "tab", "return", "space", "esc", "bs", or one character typed.
    // Returns the input pass's result (0 for a draw).
    static int32_t Step(const std::string &step, int32_t save_mode)
    {
        // A drawing pass takes the mode; the input pass below is given none and works from the
        // list state.
        if (step == "draw") {
            SLOT_DrawList(save_mode);
            return 0;
        }
        // Only this step's key is down during the input pass.
        Release();
        if (step == "up") {
            CTRL_Controls[CTRL_UP] = PRESSED;
            // The key code is set too: once a name is being typed in the save list these codes are
            // taken as characters, '&' for up and '(' for down, as the "after typing" case shows.
            GAME_LastKey = 0x26;
        } else if (step == "down") {
            CTRL_Controls[CTRL_DOWN] = PRESSED;
            GAME_LastKey = 0x28;
        } else if (step == "tab") {
            MENU_State.tab_button = PRESSED;
            GAME_LastKey = 0x09;
        } else if (step == "return") {
            MENU_State.return_button = PRESSED;
            GAME_LastKey = 0x0D;
        } else if (step == "space") {
            CTRL_Controls[CTRL_K1] = PRESSED; // in the menus k1 follows the Space key
            GAME_LastKey = 0x20;
        } else if (step == "esc") {
            CTRL_Controls[CTRL_K2] = PRESSED;
            GAME_LastKey = 0x1B;
        } else if (step == "bs") {
            // Backspace is read from the key table, not from a control.
            INP_KeyTable[0x08] = INP_KEY_HELD;
            GAME_LastKey = 0x08;
        } else {
            // Anything else is one character, its byte passed as the last key; the cast through
            // uint8_t keeps bytes above 127 from turning negative.
            EXPECT_EQ(step.size(), 1u);
            GAME_LastKey = uint16_t(uint8_t(step[0]));
        }
        const int32_t result = SLOT_EditName();
        // Released again so the key is not still down in the next drawing pass.
        Release();
        return result;
    }
    // Draw steps yield no result, so the results hold one entry per key step: {"draw", "A",
    // "draw", "B"} gives two.
    static std::vector<int32_t> Run(const std::vector<std::string> &steps, int32_t save_mode)
    {
        std::vector<int32_t> results;
        for (const std::string &step : steps) {
            const int32_t r = Step(step, save_mode);
            if (step != "draw") {
                results.push_back(r);
            }
        }
        return results;
    }
    // The table on the disk, read in; the table in memory is put back after.
    Table OnDisk()
    {
        // SAVE_ReadSlots replaces the memory table with the file's, so a copy is taken first and
        // put back; without that, later checks would compare the disk with itself.
        SAVE_Slot kept[SAVE_SLOT_COUNT];
        std::memcpy(kept, SAVE_Slots, sizeof kept);
        EXPECT_EQ(SAVE_ReadSlots(), 0);
        const Table table = InMemory();
        std::memcpy(SAVE_Slots, kept, sizeof kept);
        return table;
    }
};

// Result codes as the cases expect them: up, down and Tab give 1 when the slot left current is
// locked and 2 when it is not (Tab on a free slot 0), 5 a load, 8 a damaged game file and 11 a
// lock the table file could not keep.
TEST_F(SlotListTest, TheLoadList)
{
    // As the game writes its tables: oldest first. The list opens on "Level 1", the newest.
    const Table three = Slots({{"Demo items", 1, 1, 1}, {"Level 0", 0, 2, 0}, {"Level 1", 0, 3, 2}});
    // Five locked slots and the newest, F, unlocked; the list opens on F.
    const Table five_locked = Slots({{"A", 1, 1, 0}, {"B", 1, 2, 1}, {"C", 1, 3, 2}, {"D", 1, 4, 3}, {"E", 1, 5, 4},
                                     {"F", 0, 6, 5}});
    // Two slots of one name, told apart only by their file numbers.
    const Table same_names = Slots({{"Level 0", 0, 1, 0}, {"Level 0", 1, 2, 1}});
    Table level1_locked = three;
    level1_locked[2].locked = 1;
    // The game.dat.tmp faults hit the table file's write; in every such case the memory table ends
    // as before the key and game.dat keeps its old bytes.
    struct Case {
        const char *what;
        Table table;
        std::vector<std::string> keys;
        std::optional<test::FileFault> fault;
        int32_t damaged_file; // a game file cut short, -1 none
        int32_t current;
        std::vector<int32_t> results;
        std::vector<int32_t> sounds;
        int32_t thumbnail; // the file whose thumbnail the buffer holds, -1 cleared
        int32_t finished, success, cancelled;
        Table after; // in memory and on the disk
        float life;  // the hero's life after: the game file read (10 x (file + 1)), 0 for none
    } cases[] = {
        {"up to the top: sound 9 there, slot 0's lock state", three, {"up", "up", "up"}, {}, -1, 0, {2, 1, 1}, {9},
         1, 0, 0, 0, three, 0},
        {"down to the bottom: free slots, sound 9 on the last", three,
         {"down", "down", "down", "down", "down", "down", "down", "down"}, {}, -1, 9, {2, 2, 2, 2, 2, 2, 2, 2}, {9}, -1,
         0, 0, 0, three, 0},
        {"Tab locks, Tab unlocks, the table written each time", three, {"tab"}, {}, -1, 2, {1}, {}, 2, 0, 0, 0,
         level1_locked, 0},
        {"Tab twice", three, {"tab", "tab"}, {}, -1, 2, {1, 2}, {}, 2, 0, 0, 0, three, 0},
        {"Tab on a free slot does nothing", three, {"down", "tab"}, {}, -1, 3, {2, 0}, {}, -1, 0, 0, 0, three, 0},
        // A lock the table cannot keep: 11 (the list's notice tells it), and no star.
        {"a sixth lock is refused, the table written all the same (short here)", five_locked, {"tab"},
         test::FileFault{test::FILE_OP_WRITE, "game.dat.tmp", 1, 100}, -1, 5, {11}, {}, 5, 0, 0, 0, five_locked, 0},
        {"a short table write: the lock goes again", three, {"tab"},
         test::FileFault{test::FILE_OP_WRITE, "game.dat.tmp", 1, 100}, -1, 2, {11}, {}, 2, 0, 0, 0, three, 0},
        {"a table that cannot be written: the lock goes again", three, {"tab"},
         test::FileFault{test::FILE_OP_CREATE, "game.dat.tmp", 1, -1}, -1, 2, {11}, {}, 2, 0, 0, 0, three, 0},
        {"an unlock the table cannot keep: the star stays", level1_locked, {"tab"},
         test::FileFault{test::FILE_OP_CREATE, "game.dat.tmp", 1, -1}, -1, 2, {11}, {}, 2, 0, 0, 0, level1_locked, 0},
        {"Return on an empty slot does nothing", three, {"down", "return"}, {}, -1, 3, {2, 0}, {}, -1, 0, 0, 0, three, 0},
        {"Return loads the chosen game", three, {"return"}, {}, -1, 2, {5}, {}, 2, 1, 1, 0, three, 30},
        {"Space loads it too", three, {"up", "space"}, {}, -1, 1, {2, 5}, {}, 0, 1, 1, 0, three, 10},
        {"two slots of one name: the chosen one loads", same_names, {"return"}, {}, -1, 1, {5}, {}, 1, 1, 1, 0,
         same_names, 20},
        {"a damaged game file: 8, the list stays open", three, {"return"}, {}, 2, 2, {8}, {}, 2, 0, 0, 0, three, 0},
        {"Escape leaves, cancelled, with sound 10", three, {"up", "esc"}, {}, -1, 1, {2, 0}, {10}, 0, 1, 0, 1, three, 0},
        {"after Escape nothing more acts in the same pass", three, {"esc"}, {}, -1, 2, {0}, {10}, 2, 1, 0, 1, three, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.table);
        // The game file is cut to 5000 bytes after Install, so only the load meets the damage.
        if (c.damaged_file >= 0) {
            std::vector<uint8_t> cut = Get("game" + std::to_string(c.damaged_file) + ".dat");
            cut.resize(5000);
            Put("game" + std::to_string(c.damaged_file) + ".dat", cut);
        }
        // Fresh list state, then SLOT_FindLatest(0) puts current on the newest slot and a
        // load-mode drawing pass runs before any key.
        SLOT_List = SLOT_ListState{};
        SLOT_FindLatest(0);
        Step("draw", 0);
        // Life 0 and no pending flag, so a load shows in the hero's life and in a pending flag of
        // 1.
        Hero()->life = 0;
        PRJ_PendingFlag = 0;
        // The table file's bytes before any fault, to show that a failed write leaves it as it
        // was.
        const std::vector<uint8_t> table_before = Get("game.dat");
        hud_recorder::Clear();
        if (c.fault) {
            test::AddFileFault(*c.fault);
        }
        EXPECT_EQ(Run(c.keys, 0), c.results);
        EXPECT_EQ(SLOT_List.current, c.current);
        EXPECT_EQ(hud_recorder::Sounds(), c.sounds);
        // The buffer follows the current slot: its marked thumbnail, or zeros after a move onto a
        // free slot.
        const std::vector<uint16_t> thumbnail = c.thumbnail < 0 ? std::vector<uint16_t>(4096, 0) : Marked(c.thumbnail);
        EXPECT_EQ(std::vector<uint16_t>(SAVE_Thumbnail, SAVE_Thumbnail + 4096), thumbnail);
        EXPECT_EQ(SLOT_List.finished, c.finished);
        EXPECT_EQ(SLOT_List.success, c.success);
        EXPECT_EQ(SLOT_List.cancelled, c.cancelled);
        EXPECT_EQ(InMemory(), c.after) << Show(InMemory());
        // Under a fault the table file is compared byte for byte with the old one; otherwise it is
        // read back and must match the expected table.
        if (c.fault) {
            EXPECT_EQ(Get("game.dat"), table_before) << "the old table stays";
        } else {
            EXPECT_EQ(OnDisk(), c.after) << Show(OnDisk());
        }
        EXPECT_EQ(Hero()->life, c.life);
        // The pending flag is set exactly in the cases that loaded a game.
        EXPECT_EQ(PRJ_PendingFlag, c.life != 0 ? 1 : 0);
        PRJ_PendingFlag = 0;
        // Only a failed lock brings the list's notice.
        const bool failed_lock = !c.results.empty() && c.results.back() == 11;
        EXPECT_STREQ(SLOT_Notice, failed_lock ? "Error on disk: lock not saved" : nullptr);
    }
}

TEST_F(SlotListTest, TheSaveList)
{
    // Play gives the thumbnails a running scene and then empties the folder, so each case starts
    // from its own table.
    Play();
    const Table level0 = Slots({{"Level 0", 0, 1, 0}});
    // A locked slot refuses a save with 3 and the list stays open.
    const Table level0_locked = Slots({{"Level 0", 1, 1, 0}});
    // Saving over Level 0 makes it the newest: stamps are renumbered by age (Newer 2 to 1, Level 0
    // 1 to 2), the table is sorted oldest first, and current follows Level 0 from 0 to 1.
    const Table newer_locked = Slots({{"Level 0", 0, 1, 0}, {"Newer", 1, 2, 1}});
    // Names one below and at the 20-character limit.
    const Table nineteen = Slots({{"ABCDEFGHIJKLMNOPQRS", 0, 1, 0}});
    const Table twenty = Slots({{"ABCDEFGHIJKLMNOPQRST", 0, 1, 0}});
    // Each save-list draw toggles the mark "_" on the current name, so one draw shows it and a
    // second takes it off; a typed character takes the mark's place when there is room. Results: 0
    // typing, 2 a move, 1 a Tab lock, 3 a locked slot refused, 4 a save, 9 a game file not
    // created, 10 one written short.
    struct Case {
        const char *what;
        std::optional<Table> table;
        std::vector<std::string> steps;
        std::optional<test::FileFault> fault;
        int32_t current;
        std::string name; // the current slot's name as it stands, the mark included
        std::vector<int32_t> results;
        std::vector<int32_t> sounds;
        int32_t finished, success, cancelled;
        std::optional<Table> after; // in memory and on the disk; none: not checked
        int32_t saved;              // the file number of the game and thumbnail written, -1 none
    } cases[] = {
        {"A and B typed into the free current slot", std::nullopt, {"draw", "A", "draw", "B"}, {}, 0, "AB", {0, 0}, {}, 0,
         0, 0, std::nullopt, -1},
        {"Backspace takes the mark, then the last character", std::nullopt, {"draw", "A", "draw", "B", "draw", "bs"},
         {}, 0, "A", {0, 0, 0}, {}, 0, 0, 0, std::nullopt, -1},
        {"Escape gives the slot its name back", level0, {"draw", "X", "draw", "Y", "esc"}, {}, 0, "Level 0", {0, 0, 0},
         {10}, 1, 0, 1, level0, -1},
        {"20 characters take no more", twenty, {"draw", "U"}, {}, 0, "ABCDEFGHIJKLMNOPQRST_", {0}, {}, 0, 0, 0,
         std::nullopt, -1},
        {"20 characters and no mark take no more", twenty, {"draw", "draw", "U"}, {}, 0, "ABCDEFGHIJKLMNOPQRST", {0},
         {}, 0, 0, 0, std::nullopt, -1},
        {"19 characters and the mark take one more", nineteen, {"draw", "T"}, {}, 0, "ABCDEFGHIJKLMNOPQRST", {0}, {}, 0,
         0, 0, std::nullopt, -1},
        {"19 characters without the mark take one more", nineteen, {"draw", "draw", "T"}, {}, 0,
         "ABCDEFGHIJKLMNOPQRST", {0}, {}, 0, 0, 0, std::nullopt, -1},
        {"before typing, up and down report the slot and stay", level0, {"draw", "up", "down"}, {}, 0, "Level 0_",
         {2, 2}, {}, 0, 0, 0, Slots({{"Level 0_", 0, 1, 0}}), -1},
        {"after typing, up and down move nothing (their codes type)", level0, {"draw", "A", "up", "down"}, {}, 0,
         "Level 0A&(", {0, 0, 0}, {}, 0, 0, 0, std::nullopt, -1},
        {"a locked slot refuses the save: 3, the list open", level0_locked, {"draw", "return"}, {}, 0, "Level 0", {3},
         {}, 0, 0, 0, level0_locked, -1},
        {"typed and saved into an empty table: stamp 1, its game, table and thumbnail", std::nullopt,
         {"draw", "A", "draw", "B", "draw", "return"}, {}, 0, "AB", {0, 0, 4}, {}, 1, 1, 0, Slots({{"AB", 0, 1, 0}}),
         0},
        {"saved over the older slot: the newest, the list follows it through the sort", newer_locked,
         {"draw", "return"}, {}, 1, "Level 0", {4}, {}, 1, 1, 0, Slots({{"Newer", 1, 1, 1}, {"Level 0", 0, 2, 0}}), 0},
        {"the game file cannot be written: 9, the slot and the files as they were", level0, {"draw", "return"},
         test::FileFault{test::FILE_OP_CREATE, "game0.dat.tmp", 1, -1}, 0, "Level 0", {9}, {}, 0, 0, 0, level0, -1},
        {"the game file is written short: 10", level0, {"draw", "return"},
         test::FileFault{test::FILE_OP_WRITE, "game0.dat.tmp", 1, 5000}, 0, "Level 0", {10}, {}, 0, 0, 0, level0, -1},
        {"a new slot's game cannot be written: it gets no file", std::nullopt, {"draw", "A", "draw", "return"},
         test::FileFault{test::FILE_OP_CREATE, "game0.dat.tmp", 1, -1}, 0, "A", {0, 9}, {}, 0, 0, 0,
         Slots({{"A", 0, 0, -1}}), -1},
        {"Tab while the mark shows: the name goes to the disk without it", level0, {"draw", "tab"}, {}, 0, "Level 0_",
         {1}, {}, 0, 0, 0, Slots({{"Level 0_", 1, 1, 0}}), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.table);
        SLOT_List = SLOT_ListState{};
        SLOT_FindLatest(1);
        // The buffer is filled with 0x5A5A so that a thumbnail read or a render into it shows as a
        // change.
        std::fill(SAVE_Thumbnail, SAVE_Thumbnail + 4096, uint16_t(0x5A5A));
        // Every file in the folder by name, to show that a case which saves nothing writes
        // nothing.
        const std::map<std::string, std::vector<uint8_t>> before = Files();
        hud_recorder::Clear();
        if (c.fault) {
            test::AddFileFault(*c.fault);
        }
        EXPECT_EQ(Run(c.steps, 1), c.results);
        EXPECT_EQ(SLOT_List.current, c.current);
        // The name in memory, mark included, as the last step left it.
        EXPECT_STREQ(SAVE_Slots[SLOT_List.current].name, c.name.c_str());
        EXPECT_EQ(hud_recorder::Sounds(), c.sounds);
        EXPECT_EQ(SLOT_List.finished, c.finished);
        EXPECT_EQ(SLOT_List.success, c.success);
        EXPECT_EQ(SLOT_List.cancelled, c.cancelled);
        if (c.after) {
            Table expected = *c.after;
            // The mark is the screen's, never the file's.
            Table on_disk = expected;
            for (SlotEntry &e : on_disk) {
                if (!e.name.empty() && e.name.back() == '_') {
                    e.name.pop_back();
                }
            }
            EXPECT_EQ(InMemory(), expected) << Show(InMemory());
            // With no table installed and nothing saved there is no table file to read back.
            if (c.table || c.saved >= 0) {
                EXPECT_EQ(OnDisk(), on_disk) << Show(OnDisk());
            }
        }
        std::map<std::string, std::vector<uint8_t>> after = Files();
        if (c.saved < 0) {
            // A Tab writes the table file, so only the other cases must leave the folder as it
            // was.
            if (c.steps.back() != "tab") {
                EXPECT_TRUE(after == before) << "a file was written";
            }
            // Up and down read the slot's thumbnail; nothing else touches the buffer.
            const bool moved = std::find(c.steps.begin(), c.steps.end(), "up") != c.steps.end() && c.name.back() == '_';
            // In "before typing" the up reads file 0's marked thumbnail; in "after typing" the
            // name ends in '(' and the fill stays.
            EXPECT_EQ(SAVE_Thumbnail[0], moved ? Marked(0)[0] : 0x5A5A) << "no thumbnail rendered";
            continue;
        }
        const std::string n = std::to_string(c.saved);
        const std::vector<uint8_t> game = Get("game" + n + ".dat");
        // A saved game is a full-size file that SAVE_GameFault accepts, naming Project0 at its
        // project offset.
        ASSERT_EQ(game.size(), size_t(SAVE_GAME_BYTES));
        EXPECT_EQ(SAVE_GameFault(game.data(), game.size()), nullptr);
        EXPECT_STREQ(reinterpret_cast<const char *>(game.data() + SAVE_AT_PROJECT), "Project0");
        // The save renders the scene into the buffer and writes that picture as the thumbnail
        // file; a single-colour buffer would mean the fill or an empty render.
        const std::vector<uint16_t> rendered(SAVE_Thumbnail, SAVE_Thumbnail + 4096);
        EXPECT_EQ(Get("game" + n + ".ico"), kalder_test::ThumbnailImage(rendered));
        EXPECT_NE(std::count(rendered.begin(), rendered.end(), rendered[0]), 4096) << "a picture, not one colour";
    }
}

// The in-game menu's "Load": Return opens the list on the newest slot (the key that opened it does not
// act in it), Return loads it, and the menu ends only once the row has blinked.
TEST_F(SlotListTest, TheInGameLoadEndsTheMenuAfterTheBlink)
{
    // Menu mode 2 with focus on row 1 and the buttons released; the hero's life is 0 so the load
    // shows as file 0's life, 10.
    kalder_test::ScreenTarget target(640, 480);
    MENU_ComputeLayout();
    Install(Slots({{"Demo items", 1, 1, 1}, {"Level 0", 0, 2, 0}}));
    MENU_State = MENU_StateRecord{};
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.return_button = CTRL_RELEASED;
    MENU_State.tab_button = CTRL_RELEASED;
    MENU_State.space_button = CTRL_RELEASED;
    Hero()->life = 0;
    // An input pass, then a drawing pass, as the menu's loop runs them.
    const auto pass = [](uint16_t key) {
        GAME_LastKey = key;
        MENU_Update();
        GAME_LastKey = 0;
        if (SLOT_List.finished == 0) {
            MENU_Draw();
        }
    };
    // Return opens the list: message 2, current on the newest slot, Level 0 with stamp 2 at index
    // 1.
    pass(0x0D);
    EXPECT_EQ(MENU_State.list_open, 1);
    EXPECT_EQ(MENU_State.message, 2);
    EXPECT_EQ(SLOT_List.current, 1);
    pass(0x0D); // still down: the list's first pass forgets it
    EXPECT_EQ(SLOT_List.finished, 0);
    // A pass with no key, so the next Return is a new press.
    pass(0);
    // This Return loads: message 5 and the hero's life 10 from game0.dat.
    pass(0x0D);
    EXPECT_EQ(MENU_State.message, 5);
    EXPECT_EQ(Hero()->life, 10.0f) << "file 0's game";
    int draws = 0;
    // Each turn is one draw plus an input pass that no longer draws; the cap of 40 ends a menu
    // that never closes, and the 31 draws match the closing blink.
    while (MENU_State.done == 0 && draws < 40) {
        MENU_Draw();
        draws++;
        pass(0);
    }
    EXPECT_EQ(draws, 31);
    EXPECT_EQ(MENU_State.message, 0);
    EXPECT_EQ(MENU_State.focus, 0);
    // A load leaves the pending flag set and the menu state behind; both are reset for the tests
    // that follow.
    PRJ_PendingFlag = 0;
    MENU_State = MENU_StateRecord{};
    menu_recorder::Clear();
}

// The lists as a player sees them: the load list with its thumbnail and message, the save list with a
// typed name, the closing blink (all in the in-game menu) and the title's list on the small screen.
TEST(SlotListPictures, Goldens)
{
    // The core is reset before and after, and an exit during rendering throws instead of ending
    // the run.
    kalder_test::ResetCore();
    test::SetExitHook(test::ThrowOnExit);
    {
        // The pictures are rendered while the demo HUD exists; its scope closes before the final
        // reset.
        const kalder_test::DemoHud hud;
        for (const kalder_test::SlotListPicture &p : kalder_test::SlotListPictures()) {
            SCOPED_TRACE(p.name);
            // Each picture must hold exactly width x height pixels before it is compared with its
            // golden image.
            ASSERT_EQ(p.pixels.size(), size_t(p.width * p.height));
            EXPECT_TRUE(kalder_test::MatchesGolden(p.name, p.pixels.data(), p.width, p.height, false));
        }
    }
    kalder_test::ResetCore();
}

} // namespace
