// The editor's pickers: the file scanners' order and capacity, the rows the pointer hits, the keys,
// the selection's bound, names too long for their field, and the pickers drawn over the demo level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "editor/edt.h"
#include "editor/edt_pick.h"
#include "editor/edt_records.h"
#include "plat/files.h"
#include "plat/test.h"
#include "plat/time.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/editor_driver.h"
#include "tests/support/golden.h"
#include "tests/support/temp_drives.h"
#include "world/prj.h"

namespace {

// Gathers the names of the first EDT_PickCount entries in list order; a trailing "(more files)"
// row sits one past the count, so it never shows up here.
std::vector<std::string> listed()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < EDT_PickCount; i++) {
        names.push_back(EDT_PickList[i].name);
    }
    return names;
}

// Each test starts from a reset core, an empty temporary drive D made the current drive, no
// pointer, button or key, and an empty list; in the picker's braces the second value bounds the
// selectable entries, the fifth is the selection (-1 for none) and the sixth the first entry
// shown.
class EdtPickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kalder_test::ResetCore();
        drives_ = std::make_unique<kalder_test::TempDrives>("D");
        PLAT_SetDrive('D');
        GAME_RawInput = GAME_RawInputRecord{};
        GAME_LastKey = 0;
        EDT_PickClear();
        picker_ = EDT_Picker{"TEST", 0, 1, 1, -1, 0};
    }
    // Replaces the list with n entries named F00, F01 and so on, so entry i is F followed by i in
    // two digits.
    void fill(int n)
    {
        EDT_PickClear();
        for (int i = 0; i < n; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d", i);
            EDT_PickAdd(name, sizeof name, "", 0);
        }
    }
    // One frame with button 1 down at y (as the picker sees it: the frame's raise included).
    int32_t click(int32_t y, char *dest, size_t size)
    {
        GAME_RawInput.buttons = GAME_BUTTON_1;
        GAME_RawInput.pointer_y = y;
        picker_.open = 1;
        const int32_t chosen = EDT_RunPicker(&picker_, dest, size);
        GAME_RawInput.buttons = 0;
        return chosen;
    }
    std::unique_ptr<kalder_test::TempDrives> drives_;
    EDT_Picker picker_{};
};

// The .3dc meshes come first, then .dan, then .dsn, each group in name order regardless of letter
// case; the .3dm file and the directory named like a mesh are left out.
TEST_F(EdtPickTest, TheMeshScanListsEachKindInTurnWhateverTheCase)
{
    for (const char *name : {"zed.dsn", "Box.3DC", "arc.3dc", "B.Dan", "a.dan", "c.3dm", "Scene.DSN"}) {
        drives_->Write('D', std::string("DATA/3DC/") + name, "x");
    }
    drives_->MakeDir('D', "DATA/3DC/dir.3dc");
    EDT_ScanMeshes();
    EXPECT_EQ(listed(), (std::vector<std::string>{"arc.3dc", "Box.3DC", "a.dan", "B.Dan", "Scene.DSN", "zed.dsn"}));
    // An entry's second column holds the same name, its case kept.
    EXPECT_STREQ(EDT_PickList[1].second, "Box.3DC");
    drives_->Write('D', "DATA/HNM/b.hnm", "x");
    drives_->Write('D', "DATA/HNM/a.MIB", "x");
    // The film scan lists .hnm and .MIB files together in name order.
    EDT_ScanFilms();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.MIB", "b.hnm"}));
}

// Six hundred symbol files overflow the list: the scan keeps the first 512 by name, sets
// EDT_PickMore and puts a "(more files)" row at index 512, one past the count.
TEST_F(EdtPickTest, TheListHoldsFiveHundredAndTwelveFiles)
{
    for (int i = 0; i < 600; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "DATA/SYM/s%03d.sym", i);
        drives_->Write('D', name, "");
    }
    EDT_ScanSymbols();
    EXPECT_EQ(EDT_PickCount, 512);
    EXPECT_EQ(EDT_PickMore, 1);
    EXPECT_STREQ(EDT_PickList[511].name, "s511.sym");
    EXPECT_STREQ(EDT_PickList[512].name, "(more files)");
    // The last row can be shown and selected, never chosen.
    char dest[16] = "KEEP";
    // With first 510, y 61 is the second row (entry 511) and y 71 the third, the "(more files)"
    // row.
    picker_.first = 510;
    click(61, dest, sizeof dest);
    EXPECT_EQ(picker_.selected, 511);
    click(71, dest, sizeof dest);
    EXPECT_EQ(picker_.selected, 512);
    GAME_LastKey = 0x20;
    EXPECT_EQ(EDT_RunPicker(&picker_, dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "KEEP");
}

// Row r counted from the first entry shown spans y 50 + 10r to 59 + 10r, except y 50 itself, so y
// 61 with first 3 selects entry 4 and y 129 is row 7; y 41..49 scrolls up one and y 131..139 down
// one, each with a 50 ms wait; y 150 and 160 close the picker, which then shows selection -1 and
// first 0; y 31, 40, 145 and 161 change nothing.
TEST_F(EdtPickTest, ThePointersRows)
{
    fill(20);
    char dest[16] = "KEEP";
    struct Case {
        int32_t first;
        int32_t y;
        int32_t selected;   // after the frame
        int32_t first_after;
        int32_t open;
        uint32_t slept;     // ms the frame waited
    };
    const Case cases[] = {
        {0, 51, 0, 0, 1, 0},    {0, 59, 0, 0, 1, 0},   {0, 60, 1, 0, 1, 0},   {3, 61, 4, 3, 1, 0},
        {0, 129, 7, 0, 1, 0},   {0, 50, -1, 0, 1, 0},  {0, 130, -1, 0, 1, 0}, // between the bands
        {5, 41, -1, 4, 1, 50},  {5, 49, -1, 4, 1, 50}, {5, 131, -1, 6, 1, 50}, {5, 139, -1, 6, 1, 50},
        {0, 40, -1, 0, 1, 0},   {0, 150, -1, 0, 0, 0}, {0, 160, -1, 0, 0, 0}, {0, 161, -1, 0, 1, 0},
        {0, 145, -1, 0, 1, 0},  {0, 31, -1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        picker_ = EDT_Picker{"TEST", 0, 1, 1, -1, c.first};
        // The clock is read around the frame so the test sees exactly how long it slept.
        const uint32_t before = PLAT_TimeMs();
        click(c.y, dest, sizeof dest);
        EXPECT_EQ(picker_.selected, c.open != 0 ? c.selected : -1);
        EXPECT_EQ(picker_.first, c.open != 0 ? c.first_after : 0);
        EXPECT_EQ(picker_.open, c.open);
        EXPECT_EQ(PLAT_TimeMs() - before, c.slept);
    }
    EXPECT_STREQ(dest, "KEEP");
    // The title line chooses the selection.
    picker_ = EDT_Picker{"TEST", 0, 1, 1, -1, 0};
    // y 71 selects F02; a click on the title line at y 30 then copies it out, returns 1 and
    // closes.
    click(71, dest, sizeof dest);
    EXPECT_EQ(click(30, dest, sizeof dest), 1);
    EXPECT_STREQ(dest, "F02");
    EXPECT_EQ(picker_.open, 0);
    EXPECT_EQ(picker_.selected, -1) << "a closed picker forgets its selection";
}

TEST_F(EdtPickTest, TheKeysAndAPickWithoutSelection)
{
    fill(3);
    char dest[16] = "KEEP";
    // Escape closes without a choice, Space chooses; both take the key.
    click(61, dest, sizeof dest);
    GAME_LastKey = 0x1B;
    EXPECT_EQ(EDT_RunPicker(&picker_, dest, sizeof dest), 0);
    EXPECT_EQ(picker_.open, 0);
    EXPECT_EQ(GAME_LastKey, 0);
    EXPECT_STREQ(dest, "KEEP");
    click(61, dest, sizeof dest);
    GAME_LastKey = 0x20;
    picker_.open = 1;
    EXPECT_EQ(EDT_RunPicker(&picker_, dest, sizeof dest), 1);
    EXPECT_EQ(GAME_LastKey, 0);
    EXPECT_STREQ(dest, "F01");
    // Nothing selected: the title line and Space close, the destination stays.
    std::strcpy(dest, "KEEP");
    // The Space choice left nothing selected, so this click closes and returns 0.
    EXPECT_EQ(click(20, dest, sizeof dest), 0);
    EXPECT_EQ(picker_.open, 0);
    picker_.open = 1;
    GAME_LastKey = 0x20;
    EXPECT_EQ(EDT_RunPicker(&picker_, dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "KEEP");
}

// The bound refuses entries at or past it: with bound 8 and first 5, the fourth row (entry 8)
// selects nothing while entry 7 is taken; with bound 0 only the list's end limits, so row 3 of a
// three-entry list selects nothing.
TEST_F(EdtPickTest, TheSelectionIsBoundedByThePickerAndTheList)
{
    char dest[16] = "KEEP";
    struct Case {
        int32_t bound;
        int count;
        int32_t first;
        int32_t y;
        int32_t selected;
    };
    const Case cases[] = {
        {8, 20, 5, 81, -1},  // entry 8 of a link picker
        {8, 20, 5, 71, 7},   // entry 7
        {0, 3, 0, 81, -1},   // below the list's end
        {16, 3, 0, 71, 2},
        {150, 2, 0, 61, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bound);
        fill(c.count);
        picker_ = EDT_Picker{"TEST", c.bound, 0, 1, -1, c.first};
        click(c.y, dest, sizeof dest);
        EXPECT_EQ(picker_.selected, c.selected);
    }
}

TEST_F(EdtPickTest, ANameLongerThanItsFieldIsRefused)
{
    // The 12-character name fills a 12-byte field exactly, without a terminator; the 14-character
    // one does not fit, so choosing it returns 0; the 100-character name is refused even into 200
    // bytes.
    EDT_PickClear();
    const char *exact = "twelve_c.3dc";            // 12 characters: fills a 12-byte field
    const char *longer = "thirteen_c.3dc";         // 14 characters
    const std::string huge(100, 'h');              // longer than a list entry
    EDT_PickAdd(exact, 64, "", 0);
    EDT_PickAdd(longer, 64, "", 0);
    EDT_PickAdd(huge.c_str(), huge.size(), "", 0);
    char field[13];
    // X fills the field before OLD and its terminator go in, so byte 12 shows whether anything was
    // written past the 12 the picker is given.
    std::memset(field, 'X', sizeof field);
    std::memcpy(field, "OLD", 4);
    // Entry 1 is selected on the picker from SetUp, then Space tries to choose it.
    picker_.selected = 1;
    GAME_LastKey = 0x20;
    EXPECT_EQ(EDT_RunPicker(&picker_, field, 12), 0);
    EXPECT_STREQ(field, "OLD");
    picker_ = EDT_Picker{"TEST", 0, 1, 1, 2, 0};
    GAME_LastKey = 0x20;
    char wide[200] = "OLD";
    EXPECT_EQ(EDT_RunPicker(&picker_, wide, sizeof wide), 0) << "a name cut in the list is never chosen";
    EXPECT_STREQ(wide, "OLD");
    picker_ = EDT_Picker{"TEST", 0, 1, 1, 0, 0};
    GAME_LastKey = 0x20;
    EXPECT_EQ(EDT_RunPicker(&picker_, field, 12), 1);
    EXPECT_EQ(std::string(field, 12), exact);
    EXPECT_EQ(field[12], 'X') << "nothing written past the field";
}

// The pickers drawn over the demo level.
class EdtPickDemoTest : public ::testing::Test {
protected:
    // The demo installation is written once for the whole suite onto temporary drives C and D,
    // which all its tests share.
    static void SetUpTestSuite()
    {
        kalder_test::ResetCore();
        drives_ = new kalder_test::TempDrives("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives_));
    }
    static void TearDownTestSuite()
    {
        delete drives_;
        drives_ = nullptr;
    }
    // The picture of frame `at` of the script's run.
    static void expect_golden(const std::string &script, int at, const char *golden,
                              std::function<void()> at_entry = nullptr)
    {
        test::Reset();
        test::MapDrive('C', drives_->Host('C'));
        test::MapDrive('D', drives_->Host('D'));
        kalder_test::EditorOptions options;
        // Each script line is a frame number and an event such as key, move, down or up; an empty
        // error string means the script parsed.
        ASSERT_EQ(kalder_test::ParseEditorScript(script, options.events), "");
        // Running at + 1 frames makes frame at the last one presented.
        options.frames = at + 1;
        options.save_at_end = false;
        options.at_entry = at_entry;
        std::vector<uint16_t> picture;
        int width = 0, height = 0;
        options.presented = [&](int frame, const std::vector<uint16_t> &pixels, int w, int h) {
            if (frame == at) {
                picture = pixels;
                width = w;
                height = h;
            }
        };
        const kalder_test::EditorResult result = kalder_test::EditorRun(options);
        ASSERT_EQ(result.play.exit_code, 0);
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(kalder_test::MatchesGolden(golden, picture.data(), width, height, false));
    }
    static inline kalder_test::TempDrives *drives_ = nullptr;
};

TEST_F(EdtPickDemoTest, TheMeshPickerWithASelection)
{
    // The object's mesh picker scrolled down a row, "box.3dc" selected, the pointer left on the list.
    expect_golden("1 key Z\n3 move 30 128\n4 down 1\n5 up 1\n6 move 110 58\n7 down 1\n8 up 1\n9 move 250 100\n", 11,
                  "editor-pick-mesh");
}

// S is pressed, a click lands at (120, 76) on frames 4 and 5, and the pointer is moved away to
// (400, 200) before frame 8 is taken.
TEST_F(EdtPickDemoTest, TheObjectPickerShowsTwoColumns)
{
    expect_golden("1 key S\n3 move 120 76\n4 down 1\n5 up 1\n6 move 400 200\n", 8, "editor-pick-object");
}

TEST_F(EdtPickDemoTest, TheLinkSceneShowsItsTarget)
{
    // The demo's first exit edited, then "LINK SCENE" with its target and Project1 selected.
    expect_golden("1 key D\n3 move 100 46\n4 down 1\n5 up 1\n6 key space\n8 key 3\n10 move 100 56\n11 down 1\n12 up 1\n"
                  "13 move 400 300\n",
                  15, "editor-link-scene");
}

} // namespace
