// The save slots on the demo level: the slot a list opens on, the automatic save of a scene start over
// slot tables of every kind (its three files read back, scripted write failures) and the spells-only
// inventory of a project that restarts the hero.
#include <gtest/gtest.h>

#include "core/scr.h"
#include "interface/menu.h"
#include "interface/slot.h"
#include "tests/interface/slot_fixture.h"
#include "world/inv.h"

namespace {

using namespace slot_fixture;

// Each row installs a table, sets the edit copy, the list state and the thumbnail buffer to known
// values, then calls SLOT_FindLatest once. The row then checks the return value, the edit copy,
// the thumbnail buffer, the whole list state, and that the table was not changed.
TEST_F(SlotTest, TheListOpensOnTheMostRecentSlot)
{
    // Entries are name, locked flag, stamp and file number. The newest stamp, 7, is B's, at index
    // 1, in file 1.
    const Table stamps = Slots({{"A", 0, 3, 0}, {"B", 0, 7, 1}, {"C", 0, 5, 2}});
    // Only B is locked. Loading still opens on B (current 1), but saving passes over it to C, the
    // newest unlocked slot at stamp 5.
    const Table b_locked = Slots({{"A", 0, 3, 0}, {"B", 1, 7, 1}, {"C", 0, 5, 2}});
    // All ten slots are locked. In the saving row, A is the slot at index 0 and its file number is
    // 4, so the thumbnail expected is file 4's.
    const Table all_locked = Slots({{"A", 1, 3, 4}, {"B", 1, 7, 1}, {"C", 1, 5, 2}, {"D", 1, 1, 3}, {"E", 1, 2, 0},
                                    {"F", 1, 4, 5}, {"G", 1, 6, 6}, {"H", 1, 8, 7}, {"I", 1, 9, 8}, {"J", 1, 10, 9}});
    struct Row {
        const char *what;
        Table table;
        std::vector<int32_t> without_thumbnail;
        int32_t saving;
        // current is the SLOT_List.current expected after the call and result is the value
        // SLOT_FindLatest is expected to return; they differ in the locked rows.
        int32_t current, result;
        std::string edit_copy;   // "stale" when the edit copy is left alone
        int32_t thumbnail;       // the file number whose thumbnail was read, -1 for a cleared buffer
    } rows[] = {
        {"no stamped slot, loading", Table{}, {}, 0, 0, 2, "stale", -1},
        {"no stamped slot, saving", Table{}, {}, 1, 0, 2, "", -1},
        {"stamps 3, 7, 5 loading", stamps, {}, 0, 1, 2, "stale", 1},
        {"stamps 3, 7, 5 saving", stamps, {}, 1, 1, 2, "B", 1},
        {"slot 1 locked, loading", b_locked, {}, 0, 1, 1, "stale", 1},
        {"slot 1 locked, saving: the newest unlocked", b_locked, {}, 1, 2, 2, "C", 2},
        {"every slot locked, saving: slot 0", all_locked, {}, 1, 0, 1, "A", 4},
        {"equal stamps: the first of them", Slots({{"A", 0, 4, 0}, {"B", 0, 7, 1}, {"C", 0, 7, 2}}), {}, 0, 1, 2, "stale", 1},
        {"the newest slot's thumbnail is missing", stamps, {1}, 0, 1, 2, "stale", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Install(row.table, row.without_thumbnail);
        // "stale" is a marker: loading rows expect it untouched, and saving rows expect the chosen
        // slot's name, or "" when the table is empty.
        std::strcpy(SLOT_EditCopy, "stale");
        // The current slot starts at 9, which no row expects, so the check below proves it was
        // written. The other fields start at values that show which ones were cleared and which
        // were kept.
        SLOT_List = {1, 1, 1, 9, 1, 1, 0, 1};
        // A fill of 0x5A5A is neither a marked thumbnail nor a cleared one, so any read or clear
        // of the buffer shows up.
        std::fill(SAVE_Thumbnail, SAVE_Thumbnail + 4096, uint16_t(0x5A5A));
        EXPECT_EQ(SLOT_FindLatest(row.saving), row.result);
        EXPECT_STREQ(SLOT_EditCopy, row.edit_copy.c_str());
        // Marked(n) is the fixture's recognisable thumbnail for file n. In the missing-thumbnail
        // row, file 1 has none, so the buffer is expected to be zeroed rather than left at the
        // fill.
        const std::vector<uint16_t> expected = row.thumbnail < 0 ? std::vector<uint16_t>(4096, 0) : Marked(row.thumbnail);
        EXPECT_EQ(std::vector<uint16_t>(SAVE_Thumbnail, SAVE_Thumbnail + 4096), expected);
        // The current slot, finished, success and cancelled cleared and the cursor shown; the list's
        // mode, the typed mark and the blink as they were.
        const SLOT_ListState list = {0, 0, 0, row.current, 1, 1, 1, 1};
        EXPECT_EQ(std::memcmp(&SLOT_List, &list, sizeof list), 0) << "current " << SLOT_List.current;
        EXPECT_EQ(InMemory(), row.table) << "the table is only read";
    }
}

TEST_F(SlotTest, TheAutomaticSaveFindsItsSlot)
{
    // The inventory is set after Play so that the saved game's inventory block can be checked for
    // these two names by offset.
    Play();
    INV_Reset();
    INV_Add(Hero(), "feu");
    INV_Add(Hero(), "object01");
    // Stamps 1 to 10 in shuffled order. The oldest is S4, at stamp 1 in file 4, and it is the one
    // Project1's save replaces.
    const Table used = Slots({{"S0", 0, 3, 0}, {"S1", 0, 7, 1}, {"S2", 0, 5, 2}, {"S3", 0, 9, 3}, {"S4", 0, 1, 4},
                              {"S5", 0, 10, 5}, {"S6", 0, 2, 6}, {"S7", 0, 8, 7}, {"S8", 0, 4, 8}, {"S9", 0, 6, 9}});
    Table locked = used;
    for (SlotEntry &e : locked) {
        e.locked = 1;
    }
    // Level 0 and A are locked and there is no free file. The lowest unlocked stamp, 2, is held by
    // both C (file 3) and F (file 6), so C, the first of them, is overwritten with stamp 10.
    const Table level0_locked_full = Slots({{"Level 0", 1, 5, 0}, {"A", 1, 1, 1}, {"B", 0, 3, 2}, {"C", 0, 2, 3},
                                            {"D", 0, 4, 4}, {"E", 0, 6, 5}, {"F", 0, 2, 6}, {"G", 0, 7, 7}, {"H", 0, 8, 8},
                                            {"I", 0, 9, 9}});
    struct Row {
        const char *what;
        std::optional<Table> table; // none: no game.dat
        const char *name;
        Table after;      // the table in memory, and on the disk
        int32_t written;  // the file number of the game written, -1 for none
    } rows[] = {
        {"ten free slots: slot 0, stamp 1", std::nullopt, "Project0", Slots({{"Level 0", 0, 1, 0}}), 0},
        {"the same project again: its slot, the newest stamp, its file",
         Slots({{"Other", 0, 2, 0}, {"Level 0", 0, 1, 3}, {"Third", 0, 3, 1}}), "Project0",
         Slots({{"Other", 0, 1, 0}, {"Third", 0, 2, 1}, {"Level 0", 0, 3, 3}}), 3},
        {"a locked Level 0: a free slot beside it", Slots({{"Level 0", 1, 2, 0}, {"Old", 0, 1, 1}}), "Project0",
         Slots({{"Old", 0, 1, 1}, {"Level 0", 1, 2, 0}, {"Level 0", 0, 3, 2}}), 2},
        {"a locked Level 0 and no free slot: the first of the oldest unlocked", level0_locked_full, "Project0",
         Slots({{"A", 1, 1, 1}, {"F", 0, 2, 6}, {"B", 0, 3, 2}, {"D", 0, 4, 4}, {"Level 0", 1, 5, 0}, {"E", 0, 6, 5},
                {"G", 0, 7, 7}, {"H", 0, 8, 8}, {"I", 0, 9, 9}, {"Level 0", 0, 10, 3}}),
         3},
        {"ten used slots of other names: the oldest", used, "Project1",
         Slots({{"S6", 0, 1, 6}, {"S0", 0, 2, 0}, {"S8", 0, 3, 8}, {"S2", 0, 4, 2}, {"S9", 0, 5, 9}, {"S1", 0, 6, 1},
                {"S7", 0, 7, 7}, {"S3", 0, 8, 3}, {"S5", 0, 9, 5}, {"Level 1", 0, 10, 4}}),
         4},
        {"ten locked slots: nothing", locked, "Project0", locked, -1},
        {"a name that is no project", std::nullopt, "Workshop", Slots({{"Workshop", 0, 1, 0}}), 0},
        {"a long name: 21 characters", std::nullopt, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
         Slots({{"ABCDEFGHIJKLMNOPQRSTU", 0, 1, 0}}), 0},
        {"the largest stamp there is: the table is numbered first",
         Slots({{"Big", 0, 2147483647, 0}, {"Small", 0, 5, 1}}), "Project0",
         Slots({{"Small", 0, 1, 1}, {"Big", 0, 2, 0}, {"Level 0", 0, 3, 2}}), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Files() snapshots every file before the save, so the comparison below can tell which
        // files the save touched.
        Install(row.table);
        const std::map<std::string, std::vector<uint8_t>> before = Files();
        SLOT_AutoSave(row.name);
        EXPECT_EQ(InMemory(), row.after) << Show(InMemory());
        std::map<std::string, std::vector<uint8_t>> after = Files();
        // When every slot is locked, the save must leave every file untouched, game.dat included.
        if (row.written < 0) {
            EXPECT_TRUE(after == before) << "a file was written";
            continue;
        }
        // Every other file as it was.
        const std::string n = std::to_string(row.written);
        std::map<std::string, std::vector<uint8_t>> others = before;
        // Only the slot table and the chosen slot's game and thumbnail files may change; removing
        // them from both maps lets the rest be compared.
        for (const std::string &name : {std::string("game.dat"), "game" + n + ".dat", "game" + n + ".ico"}) {
            after.erase(name);
            others.erase(name);
        }
        EXPECT_TRUE(after == others) << "another file was written";
        // The table on the disk is the one in memory.
        const Table in_memory = InMemory();
        // Reading game.dat again replaces the table in memory, so getting back the copy taken just
        // before shows that disk and memory agree.
        ASSERT_EQ(SAVE_ReadSlots(), 0);
        EXPECT_EQ(InMemory(), in_memory);
        // The game: the running project and the inventory as they were.
        const std::vector<uint8_t> game = Get("game" + n + ".dat");
        ASSERT_EQ(game.size(), size_t(SAVE_GAME_BYTES));
        EXPECT_EQ(SAVE_GameFault(game.data(), game.size()), nullptr);
        // The project stored is "Project0" even in rows that pass Project1 or Workshop, so the
        // game records the running project, not the name the slot gets.
        EXPECT_STREQ(reinterpret_cast<const char *>(game.data() + SAVE_AT_PROJECT), "Project0");
        EXPECT_STREQ(reinterpret_cast<const char *>(game.data() + SAVE_AT_INVENTORY + INV_AT_NAMES), "feu");
        // Inventory names sit 16 bytes apart, so the second name starts at offset 16 from the
        // first.
        EXPECT_STREQ(reinterpret_cast<const char *>(game.data() + SAVE_AT_INVENTORY + INV_AT_NAMES + 16), "object01");
        // The thumbnail: the scene as rendered, on the disk.
        const std::vector<uint16_t> rendered(SAVE_Thumbnail, SAVE_Thumbnail + 4096);
        EXPECT_EQ(Get("game" + n + ".ico"), kalder_test::ThumbnailImage(rendered));
        // A buffer of one colour would also convert to an image, so this check requires real
        // variation in the rendered scene.
        EXPECT_NE(std::count(rendered.begin(), rendered.end(), rendered[0]), 4096) << "a picture, not one colour";
    }
}

TEST_F(SlotTest, AFailedSaveLeavesTheSlotAsItWas)
{
    Play();
    const Table level0 = Slots({{"Level 0", 0, 1, 0}, {"Other", 0, 2, 1}});
    struct Row {
        const char *what;
        std::optional<Table> table;
        test::FileFault fault;
        Table after;
    } rows[] = {
        {"rewriting: the game file cannot be created", level0, {test::FILE_OP_CREATE, "game0.dat.tmp", 1, -1}, level0},
        {"rewriting: a short write", level0, {test::FILE_OP_WRITE, "game0.dat.tmp", 1, 5000}, level0},
        {"rewriting: the rename fails", level0, {test::FILE_OP_RENAME, "game0.dat", 1, -1}, level0},
        {"a free slot: its file number goes back too", std::nullopt, {test::FILE_OP_CREATE, "game0.dat.tmp", 1, -1},
         Table{}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Install(row.table);
        const std::map<std::string, std::vector<uint8_t>> before = Files();
        // The fill lets the check below show that the failed save left the thumbnail buffer
        // untouched.
        std::fill(SAVE_Thumbnail, SAVE_Thumbnail + 4096, uint16_t(0x5A5A));
        test::AddFileFault(row.fault);
        SCR_Message[0] = '\0';
        SCR_MessageTimer = 0.0f;
        // Searching only past this offset ensures the message found was written by this save, not
        // an earlier row.
        const size_t told = test::Stderr().size();
        SLOT_AutoSave("Project0");
        EXPECT_EQ(InMemory(), row.after) << Show(InMemory());
        EXPECT_TRUE(Files() == before) << "a file was written";
        EXPECT_EQ(SAVE_Thumbnail[0], 0x5A5A) << "no thumbnail rendered";
        // The player is told in play, the developer on the standard error.
        EXPECT_STREQ(SCR_Message, "Game not saved");
        EXPECT_GT(SCR_MessageTimer, 0.0f);
        EXPECT_NE(test::Stderr().find("the automatic save failed: its game file cannot be written", told), std::string::npos);
    }

    // The game written, the table not: the table in memory keeps the new slot, and the next save's
    // table lists it.
    ClearSaves();
    // This time the game file and thumbnail are written, but creating the table's temporary file
    // fails.
    test::AddFileFault({test::FILE_OP_CREATE, "game.dat.tmp", 1, -1});
    SCR_Message[0] = '\0';
    SLOT_AutoSave("Project0");
    EXPECT_STREQ(SCR_Message, "Game not saved");
    EXPECT_NE(test::Stderr().find("the automatic save failed: the save list cannot be written"), std::string::npos);
    EXPECT_EQ(InMemory(), Slots({{"Level 0", 0, 1, 0}}));
    // Get yields an empty vector here because the table write failed.
    EXPECT_TRUE(Get("game.dat").empty());
    EXPECT_EQ(Get("game0.dat").size(), size_t(SAVE_GAME_BYTES));
    EXPECT_EQ(Get("game0.ico").size(), size_t(SAVE_THUMB_BYTES));
    SCR_Message[0] = '\0';
    // The slot kept in memory makes Project1 take file 1 and stamp 2, and this save's table write
    // puts both slots on disk.
    SLOT_AutoSave("Project1");
    EXPECT_STREQ(SCR_Message, "") << "a save that went well says nothing";
    const Table both = Slots({{"Level 0", 0, 1, 0}, {"Level 1", 0, 2, 1}});
    EXPECT_EQ(InMemory(), both);
    ASSERT_EQ(SAVE_ReadSlots(), 0);
    EXPECT_EQ(InMemory(), both);
}

TEST(KeepSpellsOnlyTest, OnlyTheSpellsKeepTheirNames)
{
    struct Row {
        const char *what;
        // Each name is copied into its place without a terminator, so a 16-byte name fills the
        // whole field.
        std::vector<std::string> names; // places 0.. (the rest empty)
        std::vector<std::string> kept;
    } rows[] = {
        {"spells, an object and a name without an icon", {"feu", "object01", "stone", "arc", "", "guerison"},
         {"feu", "", "", "arc", "", "guerison"}},
        {"icon names compare without regard to case", {"FEU", "Object01"}, {"FEU", ""}},
        {"a 16-byte name is no icon's", {"feufeufeufeufeuf", "arc"}, {"", "arc"}},
        {"an empty record", {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        INV_Reset();
        for (size_t i = 0; i < row.names.size(); i++) {
            std::memcpy(INV_Data.names[i], row.names[i].data(), std::min<size_t>(row.names[i].size(), INV_NAME_BYTES));
            // Every place gets distinct count, level, charge and fixed values, so any change to
            // them shows in the byte image.
            INV_Data.count[i] = int32_t(i) + 2;
            INV_Data.level[i] = int32_t(i) + 1;
            INV_Data.charge[i] = 10.0f * float(i);
            INV_Data.fixed[i] = uint8_t(i & 1);
        }
        INV_Data.selected = 1;
        INV_Data.quick[0] = 1;
        INV_Data.quick[2] = 0;
        INV_Data.inUse = 1;
        // Only names change: counts, levels, charges, fixed flags, the selection and the quick slots stay.
        std::vector<uint8_t> expected(INV_IMAGE_BYTES);
        // The expected image is the one taken before the call, with the name bytes, from
        // INV_AT_NAMES up to INV_AT_SELECTED, zeroed and the kept names written back.
        INV_ToImage(INV_Data, expected.data());
        std::fill(expected.begin() + INV_AT_NAMES, expected.begin() + INV_AT_SELECTED, uint8_t(0));
        for (size_t i = 0; i < row.kept.size(); i++) {
            // Place i's name starts INV_NAME_BYTES * i bytes into the name block.
            std::copy(row.kept[i].begin(), row.kept[i].end(), expected.begin() + INV_AT_NAMES + ptrdiff_t(INV_NAME_BYTES * i));
        }
        MENU_KeepSpellsOnly();
        std::vector<uint8_t> image(INV_IMAGE_BYTES);
        INV_ToImage(INV_Data, image.data());
        EXPECT_EQ(image, expected);
    }
    // The reset leaves no inventory behind for later tests.
    INV_Reset();
}

} // namespace
