// Save games on the demo installation: the slot table, the game files (damaged, original and round
// tripped), writes under scripted failures, the load's effects and the thumbnails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "engine3d/view.h"
#include "interface/menj.h"
#include "plat/test.h"
#include "tests/support/golden.h"
#include "tests/support/install_writer.h"
#include "tests/support/save_writer.h"
#include "tests/world/tick_fixture.h"
#include "world/cam.h"
#include "world/game.h"
#include "world/inv.h"
#include "world/prj.h"
#include "world/save.h"
#include "world/screen.h"
#include "world/visited.h"

namespace fs = std::filesystem;

namespace {

using kalder_test::GameFileWriter;
using kalder_test::SlotTableWriter;

// Reads a host file whole with std::ifstream on the host path, not through the code under test, so
// tests can compare what the save code wrote byte for byte.
std::vector<uint8_t> ReadHost(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened the stream yields no data and the range is empty, so a missing
    // file reads as an empty vector; the extra parentheses keep the statement from parsing as a
    // function declaration.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes bytes to a host file with std::ofstream, truncating whatever was there; nothing checks
// whether the write succeeded.
void WriteHost(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Everything a game load may change, to tell a refusal that changed nothing.
struct GameState {
    // The raw bytes of each global below, appended in a fixed order; two snapshots compare equal
    // only if every byte matches, including any padding inside the structs.
    std::vector<uint8_t> bytes;
    // The project pointers are kept as addresses because the bytes hold no pointer: a load that
    // only repointed PRJ_Current or PRJ_Next would otherwise go unseen.
    LevelRecord *current;
    LevelRecord *next;
    // Copies the state at the moment of the call; take one snapshot before the call under test and
    // one after, as the refusal checks do.
    static GameState Take()
    {
        GameState s;
        auto add = [&s](const void *p, size_t n) {
            const auto *b = static_cast<const uint8_t *>(p);
            s.bytes.insert(s.bytes.end(), b, b + n);
        };
        add(VIS_Ring, sizeof VIS_Ring);
        add(&VIS_Cursor, sizeof VIS_Cursor);
        add(&PRJ_SwitchBuffer, sizeof PRJ_SwitchBuffer);
        add(&SAVE_GameRecord, sizeof SAVE_GameRecord);
        // Only the hero's life and second gauge are taken, not the whole actor record, so other
        // actor fields may change without breaking equality.
        add(&ACTOR_Slots[ACTOR_HERO].life, sizeof(float));
        add(&ACTOR_Slots[ACTOR_HERO].second_gauge, sizeof(float));
        add(&INV_Data, sizeof INV_Data);
        add(MENJ_Hands, sizeof MENJ_Hands);
        add(&PRJ_PendingFlag, sizeof PRJ_PendingFlag);
        add(&GAME_FadeTimer, sizeof GAME_FadeTimer);
        s.current = PRJ_Current;
        s.next = PRJ_Next;
        return s;
    }
    // Equality needs the same bytes and both pointers aimed at the same records.
    bool operator==(const GameState &o) const { return bytes == o.bytes && current == o.current && next == o.next; }
};

// Every test works in the DATA/GAME folder of the installation on drive C's host directory and
// starts and ends with the save globals cleared.
struct SaveTest : tick_test::LevelBench {
    void SetUp() override
    {
        LevelBench::SetUp();
        // The ASSERT stops the test when the installation has no save folder, before any file is
        // put there.
        folder = fs::path(kalder_test::InstallHost(drives->Host('C'))) / "DATA" / "GAME";
        ASSERT_TRUE(fs::is_directory(folder));
        // Reset runs after the bench's own setup, so nothing the bench or an earlier test left in
        // the slots, ring or inventory carries over.
        Reset();
    }
    void TearDown() override
    {
        Reset();
        LevelBench::TearDown();
    }
    // Clears every global a save or load touches; static so a test can call it between rows.
    static void Reset()
    {
        for (SAVE_Slot &slot : SAVE_Slots) {
            std::memset(&slot, 0, sizeof slot);
            // A file number of -1 marks a slot with no game file; 0 would claim game0.dat.
            slot.file_number = -1;
        }
        std::memset(VIS_Ring, 0, sizeof VIS_Ring);
        VIS_Cursor = 0;
        INV_Reset();
        for (MENJ_HandSlot &hand : MENJ_Hands) {
            // Each hand slot starts empty, set and sprite -1, the same pair the load leaves where
            // it rejects one.
            hand = {-1, -1, 0};
        }
        GAME_FadeTimer = 0.0f;
        // Both counters are zeroed so a test reads only what its own reads and writes set.
        SAVE_TableRebuilt = SAVE_TableAsideDue = 0;
    }
    // Put writes straight into the save folder; Get reads back whatever is there, empty when the
    // file is missing.
    void Put(const std::string &name, const std::vector<uint8_t> &bytes) { WriteHost(folder / name, bytes); }
    std::vector<uint8_t> Get(const std::string &name) { return ReadHost(folder / name); }
    // True if any .tmp file is in the folder: a write, finished or failed, must leave no temporary
    // file behind.
    bool Leftovers()
    {
        for (const auto &entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".tmp") {
                return true;
            }
        }
        return false;
    }
    // A table naming slot 0 "Game" with file 0.
    void OneSlot(const char *name = "Game")
    {
        // The four values are name, locked, stamp and file number, as the expected columns in the
        // table tests show; here locked 0, stamp 1, file 0.
        SlotTableWriter table;
        table.slots[0] = {name, 0, 1, 0};
        Put("game.dat", table.Bytes());
        // A fatal assertion in a helper only returns from the helper, so a refused table shows as
        // a failure while the calling test goes on.
        ASSERT_EQ(SAVE_ReadSlots(), 0);
    }
    fs::path folder;
};

std::vector<std::string> SlotNames()
{
    std::vector<std::string> names;
    for (const SAVE_Slot &slot : SAVE_Slots) {
        // strnlen bounds each name by its field, so a name filling the field with no NUL still
        // yields a string of at most that length.
        names.emplace_back(slot.name, strnlen(slot.name, sizeof slot.name));
    }
    return names;
}

// Gathers one int field, chosen by member pointer, from all slots in order, so a whole column
// compares at once.
std::vector<int32_t> Column(int32_t SAVE_Slot::*field)
{
    std::vector<int32_t> values;
    for (const SAVE_Slot &slot : SAVE_Slots) {
        values.push_back(slot.*field);
    }
    return values;
}

// When any slot is stamped, the sort clears slots stamped 0, renumbers the rest 1..n oldest first
// and moves each entry whole. In the first row d(2) < a(5) < c(9) give d, a, c with stamps 1, 2,
// 3, and b, stamped 0, is cleared.
TEST_F(SaveTest, TheSortKeepsEveryStampedSlotOldestFirst)
{
    // Stamps are given in slot order; names and sorted describe the table after the sort.
    struct Row {
        const char *what;
        std::vector<int32_t> stamps;
        std::vector<std::string> names; // after the sort
        std::vector<int32_t> sorted;
    } rows[] = {
        {"stamps 5, 0, 9, 2", {5, 0, 9, 2, 0, 0, 0, 0, 0, 0}, {"d", "a", "c", "", "", "", "", "", "", ""},
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"equal stamps keep their order", {4, 4, 0, 1, 4, 0, 0, 0, 0, 0}, {"d", "a", "b", "e", "", "", "", "", "", ""},
         {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
        {"a stamp of 70000 is kept", {70000, 3, 65535, 0, 0, 0, 0, 0, 0, 0}, {"b", "c", "a", "", "", "", "", "", "", ""},
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"no stamped slot leaves the table", {0, 0, -4, 0, 0, 0, 0, 0, 0, 0}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         {0, 0, -4, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Every row refills all ten slots, so nothing from the previous row survives.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < 10; i++) {
            std::snprintf(SAVE_Slots[i].name, sizeof SAVE_Slots[i].name, "%c", 'a' + i);
            SAVE_Slots[i].stamp = row.stamps[size_t(i)];
            SAVE_Slots[i].file_number = i;
            // Locked alternates 0, 1 and the file number equals the slot index, so both show where
            // a sorted entry came from.
            SAVE_Slots[i].locked = i % 2;
        }
        // Row two shows the sort is stable: the three slots stamped 4 keep their order a, b, e
        // after d. Row three sorts 65535 before 70000, so large stamps are compared whole. Row
        // four, with no stamp above 0, leaves the table as it was, -4 included.
        SAVE_SortSlots();
        EXPECT_EQ(SlotNames(), row.names);
        EXPECT_EQ(Column(&SAVE_Slot::stamp), row.sorted);
        for (int i = 0; i < 10; i++) {
            if (!row.names[size_t(i)].empty()) {
                // The expected name's letter gives the original index: 'd' means slot 3, so file
                // number 3 and locked 1.
                const int from = row.names[size_t(i)][0] - 'a';
                EXPECT_EQ(SAVE_Slots[i].file_number, from) << "the entry moves whole";
                EXPECT_EQ(SAVE_Slots[i].locked, from % 2);
            } else {
                // A cleared slot gets file number -1 and locked 0, as Reset leaves an empty slot.
                EXPECT_EQ(SAVE_Slots[i].file_number, -1);
                EXPECT_EQ(SAVE_Slots[i].locked, 0);
            }
        }
    }
}

TEST_F(SaveTest, TheTableReadsWholeOrNotAtAll)
{
    // Two named slots on files 0 and 1; every other table is a copy of this one with one kind of
    // damage.
    SlotTableWriter good;
    good.slots[0] = {"First", 1, 1, 0};
    good.slots[1] = {"Second", 0, 2, 1};
    SlotTableWriter damaged = good;
    // The read keeps the first 21 characters of this name, as the expected names show.
    damaged.slots[2] = {"ABCDEFGHIJKLMNOPQRSTUV", 0, 3, 12}; // 22 bytes without NUL
    damaged.slots[3] = {"Minus", 0, 4, -7};
    damaged.slots[4] = {"Three", 0, 5, 3};
    damaged.slots[5] = {"", 0, 0, 5}; // an empty slot's number is no claim on a file
    // File numbers 12, -7 and 4000 become -1 while 3 is kept, and the empty slot's 5 becomes -1
    // too; this damage is repaired in place and the read still returns 0.
    damaged.slots[6] = {"Huge", 0, 7, 4000};
    SlotTableWriter shared = good;
    shared.slots[2] = {"", 0, 0, 1}; // an empty slot on a named slot's file
    SlotTableWriter twice = good;
    twice.slots[2] = {"Again", 0, 3, 1};
    SlotTableWriter negative = good;
    negative.slots[1].stamp = -2;
    // Takes the writer by value and changes only the length of the bytes it produces.
    auto sized = [](SlotTableWriter w, size_t n) {
        w.size = n;
        return w;
    };
    const std::vector<std::string> empty(10, "");
    struct Row {
        const char *what;
        bool present;
        SlotTableWriter table;
        int32_t result;
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
    } rows[] = {
        {"a good table", true, good, 0, {"First", "Second", "", "", "", "", "", "", "", ""}, {0, 1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a missing game.dat", false, good, -1, empty, std::vector<int32_t>(10, -1)},
        {"100 bytes", true, sized(good, 100), -1, empty, std::vector<int32_t>(10, -1)},
        {"341 bytes", true, sized(good, 341), -1, empty, std::vector<int32_t>(10, -1)},
        {"a name without NUL and bad file numbers", true, damaged, 0,
         {"First", "Second", "ABCDEFGHIJKLMNOPQRSTU", "Minus", "Three", "", "Huge", "", "", ""},
         {0, 1, -1, -1, 3, -1, -1, -1, -1, -1}},
        // Damage that would lose a game to the next save: rebuilt from the game files, of which this
        // folder holds none.
        {"an empty slot on a named slot's file", true, shared, -1, empty, std::vector<int32_t>(10, -1)},
        {"two named slots on one file", true, twice, -1, empty, std::vector<int32_t>(10, -1)},
        {"a negative stamp", true, negative, -1, empty, std::vector<int32_t>(10, -1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from stale names, stamps and numbers, so a refused table must visibly
        // clear all of them.
        for (SAVE_Slot &slot : SAVE_Slots) {
            std::strcpy(slot.name, "stale");
            slot.stamp = 9;
            slot.file_number = 5;
        }
        // Removed first, so the missing-file row really finds no game.dat.
        fs::remove(folder / "game.dat");
        if (row.present) {
            Put("game.dat", row.table.Bytes());
        }
        EXPECT_EQ(SAVE_ReadSlots(), row.result);
        EXPECT_EQ(SlotNames(), row.names);
        EXPECT_EQ(Column(&SAVE_Slot::file_number), row.numbers);
        // A refusal also leaves every stamp and every lock at 0, on top of the empty names and -1
        // numbers checked above.
        if (row.result < 0) {
            EXPECT_EQ(Column(&SAVE_Slot::stamp), std::vector<int32_t>(10, 0));
            EXPECT_EQ(Column(&SAVE_Slot::locked), std::vector<int32_t>(10, 0));
        }
    }
    // Written back, a sorted table is byte for byte what was read.
    Put("game.dat", good.Bytes());
    ASSERT_EQ(SAVE_ReadSlots(), 0);
    // WriteSlots returns 0 on success, and the bytes it writes equal the writer's exactly.
    ASSERT_EQ(SAVE_WriteSlots(), 0);
    EXPECT_EQ(Get("game.dat"), good.Bytes());
    EXPECT_FALSE(Leftovers());
}

// A damaged table is rebuilt from the game files the game can take: named, locked and ordered as the
// damaged bytes still tell, else "Game <n>" after the file. The damaged file stays where it is until
// a table is written, then goes aside under a name that replaces nothing; no new save takes a file
// number whose game or thumbnail is on the disk.
TEST_F(SaveTest, ADamagedTableIsRebuiltFromTheGamesAndKeptAside)
{
    // Games 2 and 7 are whole copies of the demo game; game5.dat is one byte short and counts as
    // no game; game0.ico has no game beside it.
    const std::vector<uint8_t> game = kalder_test::DemoGameFile().Bytes();
    Put("game2.dat", game);
    Put("game7.dat", game);
    Put("game5.dat", std::vector<uint8_t>(game.begin(), game.end() - 1)); // cut: no game
    Put("game0.ico", std::vector<uint8_t>(SAVE_THUMB_BYTES, 0x11));      // a thumbnail without its game
    SlotTableWriter table;
    table.slots[0] = {"Mine", 1, 3, 7};
    table.slots[1] = {"Gone", 0, 4, 5};
    // A 341-byte table is refused as too long, the message checked on stderr below.
    table.size = 341;
    const std::vector<uint8_t> damaged = table.Bytes();
    Put("game.dat", damaged);

    // ReadSlots returns -1 even after a rebuild; the rebuilt table is in SAVE_Slots and
    // SAVE_TableRebuilt tells it apart from a plain refusal.
    EXPECT_EQ(SAVE_ReadSlots(), -1);
    // File 7 keeps the damaged table's name "Mine" and its lock; file 2, which that table does not
    // name, becomes "Game 2"; "Gone" names the cut game5.dat and is dropped. The stamps come out 1
    // and 2 in table order.
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Game 2", "Mine", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Column(&SAVE_Slot::locked), (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Column(&SAVE_Slot::stamp), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Column(&SAVE_Slot::file_number), (std::vector<int32_t>{2, 7, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(SAVE_TableRebuilt, 1);
    EXPECT_NE(test::Stderr().find("is damaged (it is too long)"), std::string::npos) << test::Stderr();
    EXPECT_EQ(Get("game.dat"), damaged) << "read alone, the damaged table stays where it is";

    // Neither 0 (a thumbnail), 2 and 7 (the table's) nor 5 (a damaged game) is free: 1 is.
    std::strcpy(SAVE_Slots[2].name, "New");
    SAVE_Slots[2].stamp = 3;
    std::strcpy(VIS_Ring[VIS_Cursor].name, "Project3");
    // As before every save here, the ring record at the cursor is given a project name first.
    ASSERT_EQ(SAVE_WriteGame("New"), 0);
    EXPECT_EQ(SAVE_Slots[2].file_number, 1);
    // The first table write after a rebuild moves the damaged bytes to game.dat.bad, then writes a
    // full table of SAVE_TABLE_BYTES.
    ASSERT_EQ(SAVE_WriteSlots(), 0);
    EXPECT_EQ(Get("game.dat.bad"), damaged);
    EXPECT_EQ(Get("game.dat").size(), size_t(SAVE_TABLE_BYTES));
    // The new table reads cleanly, with the new slot third after the two rebuilt ones.
    EXPECT_EQ(SAVE_ReadSlots(), 0);
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Game 2", "Mine", "New", "", "", "", "", "", "", ""}));

    // Damaged again: the first copy put aside stays, the second goes beside it; a table written
    // after that replaces the good one as always.
    Put("game.dat", {});
    // An empty game.dat counts as damaged; since it names nothing, games 1, 2 and 7 on disk all
    // come back as "Game n" and the names "Mine" and "New" are lost.
    EXPECT_EQ(SAVE_ReadSlots(), -1);
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Game 1", "Game 2", "Game 7", "", "", "", "", "", "", ""}));
    // With game.dat.bad already taken, the empty file goes aside as game.dat.bad1.
    ASSERT_EQ(SAVE_WriteSlots(), 0);
    ASSERT_EQ(SAVE_WriteSlots(), 0);
    EXPECT_EQ(Get("game.dat.bad"), damaged);
    EXPECT_TRUE(fs::exists(folder / "game.dat.bad1"));
    EXPECT_EQ(Get("game.dat.bad1").size(), 0u);
    // The second write put nothing aside.
    EXPECT_FALSE(fs::exists(folder / "game.dat.bad2"));
    EXPECT_FALSE(Leftovers());
}

// A damaged table that cannot be put aside is not written over: the write fails and the damaged file
// stays.
TEST_F(SaveTest, ADamagedTableThatCannotGoAsideIsNotWrittenOver)
{
    // 100 bytes of 0x5A are refused as a table.
    Put("game.dat", std::vector<uint8_t>(100, 0x5A));
    ASSERT_EQ(SAVE_ReadSlots(), -1);
    // Only the rename toward game.dat.bad is scripted to fail; the other file operations go
    // through.
    test::AddFileFault({test::FILE_OP_RENAME, "game.dat.bad", 0, -1});
    // WriteSlots returns -1 rather than writing a fresh table over bytes it could not move.
    EXPECT_EQ(SAVE_WriteSlots(), -1);
    EXPECT_EQ(Get("game.dat"), std::vector<uint8_t>(100, 0x5A));
    // Nothing moved and nothing half written: game.dat keeps its 100 bytes and no .bad file
    // appears.
    EXPECT_FALSE(fs::exists(folder / "game.dat.bad"));
}

TEST_F(SaveTest, AGameFileIsTakenWholeOrRefusedWithNothingChanged)
{
    OneSlot();
    // The valid file changes the demo game's cursor, one ring record and the hero's life and
    // gauge; each row below damages one more thing in a copy of it.
    GameFileWriter valid = kalder_test::DemoGameFile();
    valid.cursor = 3;
    valid.ring[2].name = "Project1";
    valid.ring[2].entries[5].life = -2.0f;
    valid.life = 55.5f;
    valid.second_gauge = 12.25f;
    // Copies valid, applies one change and returns the copy, so rows never share damage.
    auto change = [&valid](auto f) {
        GameFileWriter w = valid;
        f(w);
        return w;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row {
        std::string what;
        GameFileWriter file;
        int32_t result;
    };
    std::vector<Row> rows = {{"a valid file", valid, 0}};
    // Every listed length is refused, from an empty file through 11387 and 11389, the sizes either
    // side of the 11388 bytes a save writes.
    for (size_t cut : {0, 1, 10367, 10368, 10371, 10372, 10403, 10412, 11363, 11364, 11376, 11387, 11389}) {
        rows.push_back({"size " + std::to_string(cut), change([cut](GameFileWriter &w) { w.size = cut; }), -1});
    }
    // Cursor 8 and -1 are both refused while cursor 7 loads in the round-trip test, so a cursor
    // must lie in 0..7, one of the eight ring records.
    rows.push_back({"cursor 8", change([](GameFileWriter &w) { w.cursor = 8; }), -1});
    rows.push_back({"cursor -1", change([](GameFileWriter &w) { w.cursor = -1; }), -1});
    // Thirty-two 'P's leave the project name with no terminating NUL.
    rows.push_back({"a name without NUL", change([](GameFileWriter &w) { w.project = std::string(32, 'P'); }), -1});
    // The project names Project99 and EMPTY are refused like damaged bytes.
    rows.push_back({"Project99", change([](GameFileWriter &w) { w.project = "Project99"; }), -1});
    rows.push_back({"EMPTY", change([](GameFileWriter &w) { w.project = "EMPTY"; }), -1});
    // A NaN or infinity in any of these floats or doubles, in the hero's values or in any ring
    // entry, refuses the whole file.
    rows.push_back({"a NaN life", change([nan](GameFileWriter &w) { w.life = nan; }), -1});
    rows.push_back({"an infinite gauge", change([inf](GameFileWriter &w) { w.second_gauge = -inf; }), -1});
    rows.push_back({"a NaN position in the ring", change([](GameFileWriter &w) {
                         w.ring[7].entries[31].position[1] = std::numeric_limits<double>::quiet_NaN();
                     }), -1});
    rows.push_back({"an infinite life in the ring", change([inf](GameFileWriter &w) { w.ring[0].entries[0].life = inf; }), -1});
    rows.push_back({"an infinite gauge in the ring", change([inf](GameFileWriter &w) { w.ring[4].entries[9].second_gauge = inf; }), -1});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row resets the globals and rewrites the table, so no row inherits what the previous
        // one loaded.
        Reset();
        OneSlot();
        // Both project pointers aim at PRJ_CurrentRecord, so a refused load that repointed them at
        // SAVE_GameRecord would change the snapshot.
        PRJ_Current = &PRJ_CurrentRecord;
        PRJ_Next = &PRJ_CurrentRecord;
        PRJ_PendingFlag = 0;
        Put("game0.dat", row.file.Bytes());
        const GameState before = GameState::Take();
        EXPECT_EQ(SAVE_ReadGame("Game"), row.result);
        if (row.result != 0) {
            // A refusal must return nonzero with every global in GameState exactly as before.
            EXPECT_TRUE(GameState::Take() == before) << "nothing changed";
            continue;
        }
        // The accepted file's cursor, ring record and hero values arrive unchanged, the negative
        // ring life included.
        EXPECT_EQ(VIS_Cursor, 3);
        EXPECT_STREQ(VIS_Ring[2].name, "Project1");
        EXPECT_EQ(VIS_Ring[2].entries[5].life, -2.0f);
        EXPECT_STREQ(PRJ_Current->name, "Project0");
        EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].life, 55.5f);
        EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].second_gauge, 12.25f);
        EXPECT_STREQ(INV_Data.names[3], "object01");
        EXPECT_EQ(INV_Data.selected, 3);
        EXPECT_EQ(INV_Data.count[4], 3);
        EXPECT_EQ(MENJ_Hands[1].set, 0);
        EXPECT_EQ(MENJ_Hands[1].sprite, 1);
        EXPECT_EQ(MENJ_Hands[2].set, 0);
        EXPECT_EQ(MENJ_Hands[2].sprite, 7);
    }
    // Hand-slot pairs the icon sets cannot draw become empty; good ones stay.
    const struct {
        // Each pair goes into hand slot 0 of an otherwise valid file: the set and sprite written,
        // then what the load should keep.
        int32_t set, sprite, want_set, want_sprite;
    } pairs[] = {{9, 0, -1, -1}, {0, 5000, -1, -1}, {1, 15, 1, 15}, {1, 16, -1, -1}, {4, 255, 4, 255}, {-1, 3, -1, -1}};
    // Worked from the rows: set 1 keeps sprite 15 but not 16, set 4 keeps 255, and sets 9 and -1
    // or sprite 5000 empty the slot; a rejected pair clears both halves to -1 while the load still
    // returns 0.
    for (const auto &pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair.set << ", " << pair.sprite);
        GameFileWriter w = valid;
        w.hand_sets[0] = pair.set;
        w.hand_sprites[0] = pair.sprite;
        Put("game0.dat", w.Bytes());
        ASSERT_EQ(SAVE_ReadGame("Game"), 0);
        // These loads run one after another with no Reset between pairs.
        EXPECT_EQ(MENJ_Hands[0].set, pair.want_set);
        EXPECT_EQ(MENJ_Hands[0].sprite, pair.want_sprite);
    }
}

TEST_F(SaveTest, OriginalFilesLoadAndSaveAgainWithZerosWhereTheyHeldAnything)
{
    OneSlot();
    // An original-format file built from the demo game, with one ring record named and given a
    // heading.
    GameFileWriter original = kalder_test::DemoGameFile();
    original.ring[0].name = "Project1";
    original.ring[0].entries[1].heading = 300;
    original.cursor = 1;
    // With as_original set, the writer fills the bytes listed by OriginalOnlyBytes, which a save
    // writes back as 0.
    original.as_original = true;
    Put("game0.dat", original.Bytes());
    // The original-format file loads like any other.
    ASSERT_EQ(SAVE_ReadGame("Game"), 0);
    // The save clears the cursor's record: keep the running game's ring as it was read.
    const VisitedRecord kept = VIS_Ring[VIS_Cursor];
    ASSERT_EQ(SAVE_WriteGame("Game"), 0);
    VIS_Ring[VIS_Cursor] = kept;
    const std::vector<uint8_t> again = Get("game0.dat");
    std::vector<uint8_t> expected = original.Bytes();
    for (size_t at : original.OriginalOnlyBytes()) {
        // Checking that each listed byte is nonzero in the original keeps the comparison from
        // passing on bytes that were 0 anyway.
        EXPECT_NE(expected[at], 0) << at;
        expected[at] = 0;
    }
    // Apart from those bytes, the rewrite matches the original file byte for byte.
    EXPECT_EQ(again, expected);
}

TEST_F(SaveTest, SaveLoadSaveGivesTheSameBytes)
{
    OneSlot();
    GameFileWriter full_ring = kalder_test::DemoGameFile();
    // Fills all eight ring records with 32 entries each, with values that vary by record and
    // entry.
    for (int r = 0; r < 8; r++) {
        full_ring.ring[size_t(r)].name = "Project" + std::to_string(r);
        for (int e = 0; e < 32; e++) {
            kalder_test::RingEntry &entry = full_ring.ring[size_t(r)].entries[size_t(e)];
            // Each entry is a position of three doubles, two floats and an int that the mask keeps
            // within 0..4095; r 1, e 1 gives 977 + 31 = 1008.
            entry = {{r * 100.5, -e * 3.25, r + e * 0.125}, float(e) - 1.0f, float(r), (r * 977 + e * 31) & 4095};
        }
    }
    // Cursor 7, the last ring record.
    full_ring.cursor = 7;
    GameFileWriter full_inventory = kalder_test::DemoGameFile();
    full_inventory.inventory = kalder_test::FullInventory();
    GameFileWriter empty_hands = kalder_test::DemoGameFile();
    // Hand slots 0 and 1 are emptied in both halves, so -1 pairs round trip too.
    empty_hands.hand_sets[0] = empty_hands.hand_sprites[0] = -1;
    empty_hands.hand_sets[1] = empty_hands.hand_sprites[1] = -1;
    const struct {
        const char *what;
        GameFileWriter file;
    } rows[] = {{"empty ring", kalder_test::DemoGameFile()}, {"full ring", full_ring}, {"full inventory", full_inventory},
                {"empty hand slots", empty_hands}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Put("game0.dat", row.file.Bytes());
        ASSERT_EQ(SAVE_ReadGame("Game"), 0);
        // The save clears the ring record at the cursor in memory after writing; the copy lets the
        // following load and save start from the ring as loaded.
        const VisitedRecord kept = VIS_Ring[VIS_Cursor];
        ASSERT_EQ(SAVE_WriteGame("Game"), 0);
        EXPECT_EQ(VIS_Ring[VIS_Cursor].name[0], '\0') << "the running game forgets its oldest level";
        VIS_Ring[VIS_Cursor] = kept;
        const std::vector<uint8_t> first = Get("game0.dat");
        // The first save reproduces the loaded file byte for byte.
        EXPECT_EQ(first, row.file.Bytes());
        ASSERT_EQ(SAVE_ReadGame("Game"), 0);
        VIS_Ring[VIS_Cursor] = kept;
        ASSERT_EQ(SAVE_WriteGame("Game"), 0);
        // A second load and save gives the same bytes again.
        EXPECT_EQ(Get("game0.dat"), first);
    }
}

TEST_F(SaveTest, AFailedWriteLeavesThePreviousFileWhole)
{
    // Each row scripts one failure on the way to game0.dat: creating, writing, syncing or closing
    // game0.dat.tmp, or the rename onto game0.dat.
    struct Row {
        const char *what;
        test::FileFault fault;
        int32_t result;
    } rows[] = {
        {"the temporary file cannot be created", {test::FILE_OP_CREATE, "game0.dat.tmp", 0, -1}, -1},
        {"a write fails", {test::FILE_OP_WRITE, "game0.dat.tmp", 0, -1}, -1},
        {"a short write", {test::FILE_OP_WRITE, "game0.dat.tmp", 0, 5000}, -2},
        {"the sync fails", {test::FILE_OP_SYNC, "game0.dat.tmp", 0, -1}, -1},
        {"the close fails", {test::FILE_OP_CLOSE, "game0.dat.tmp", 0, -1}, -1},
        {"the rename fails", {test::FILE_OP_RENAME, "game0.dat", 0, -1}, -1},
    };
    OneSlot();
    const std::vector<uint8_t> previous = kalder_test::DemoGameFile().Bytes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Put("game0.dat", previous);
        std::strcpy(VIS_Ring[VIS_Cursor].name, "Project1");
        test::AddFileFault(row.fault);
        // Each failure returns -1 except the short write of 5000 bytes, which returns -2.
        EXPECT_EQ(SAVE_WriteGame("Game"), row.result);
        // test::Reset clears more than the faults, so drives C and D, the current directories and
        // the exit hook are set back as the fixture had them.
        test::Reset(); // the faults go; the drive map stays with the fixture's drives
        for (char letter : std::string("CD")) {
            test::MapDrive(letter, drives->Host(letter));
        }
        test::ResetCurrentDirectories();
        test::SetExitHook(test::ThrowOnExit);
        // The previous game is still whole, no temporary file remains, and the ring record at the
        // cursor keeps the name a successful save would have cleared.
        EXPECT_EQ(Get("game0.dat"), previous);
        EXPECT_FALSE(Leftovers());
        EXPECT_STREQ(VIS_Ring[VIS_Cursor].name, "Project1") << "a failed save forgets nothing";
    }
    // The same faults on the table and the thumbnail.
    Put("game.dat", kalder_test::DemoSlotTable().Bytes());
    const std::vector<uint8_t> table = Get("game.dat");
    // A short write of 100 bytes to the table's temporary file returns -2 as well and leaves
    // game.dat as it was.
    test::AddFileFault({test::FILE_OP_WRITE, "game.dat.tmp", 0, 100});
    EXPECT_EQ(SAVE_WriteSlots(), -2);
    EXPECT_EQ(Get("game.dat"), table);
    EXPECT_FALSE(Leftovers());
}

TEST_F(SaveTest, FileNumbersAreTheLowestFreeAndEmptyNamesMatchNothing)
{
    // A damaged table with only number 9 in use: the next save takes 0.
    SlotTableWriter sparse;
    // "Nine" holds file 9; "New" has a name but no file yet.
    sparse.slots[0] = {"Nine", 0, 1, 9};
    sparse.slots[1] = {"New", 0, 2, -1};
    Put("game.dat", sparse.Bytes());
    // A lone file number 9 is no damage: the read returns 0.
    ASSERT_EQ(SAVE_ReadSlots(), 0);
    std::strcpy(VIS_Ring[VIS_Cursor].name, "Project3");
    // "New" takes file 0, the lowest unused number, and the game file written is 11388 bytes.
    EXPECT_EQ(SAVE_WriteGame("New"), 0);
    EXPECT_EQ(SAVE_Slots[1].file_number, 0);
    EXPECT_EQ(Get("game0.dat").size(), 11388u);
    // A successful save clears the name of the ring record at the cursor.
    EXPECT_EQ(VIS_Ring[VIS_Cursor].name[0], '\0');

    // An empty name would find a free slot.
    EXPECT_EQ(SAVE_WriteGame(""), -1);
    // An empty name is refused for reading too; "Nobody" matches no slot and is refused without
    // giving slot 2 a file number.
    EXPECT_EQ(SAVE_ReadGame(""), -1);
    EXPECT_EQ(SAVE_WriteGame("Nobody"), -1);
    EXPECT_EQ(SAVE_Slots[2].file_number, -1);

    // Ten saves under distinct names, each named into the first empty slot with a newer stamp as the
    // save screens do, take the files 0..9 in turn; saving one of them again keeps its file.
    for (const auto &entry : fs::directory_iterator(folder)) {
        // Empties the folder, table included, so the loop starts with no table and no game files.
        fs::remove(entry.path());
    }
    // With game.dat gone the read returns -1 and leaves all ten slots empty.
    ASSERT_EQ(SAVE_ReadSlots(), -1);
    for (int32_t k = 0; k < SAVE_SLOT_COUNT; k++) {
        SCOPED_TRACE(k);
        const std::string name = "Save " + std::to_string(k);
        SAVE_Slot &slot = SAVE_Slots[k];
        ASSERT_EQ(slot.name[0], '\0');
        // The test names the slot and stamps it k + 1 itself before calling the save with that
        // name.
        std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
        slot.stamp = k + 1;
        std::strcpy(VIS_Ring[VIS_Cursor].name, "Project3");
        ASSERT_EQ(SAVE_WriteGame(name.c_str()), 0);
        ASSERT_EQ(SAVE_WriteSlots(), 0);
        // Each save takes file k, the lowest number not yet taken by slots 0..k-1.
        EXPECT_EQ(SAVE_Slots[k].file_number, k);
        EXPECT_EQ(Get("game" + std::to_string(k) + ".dat").size(), 11388u);
    }
    // Saving an existing name again reuses its file, so the numbers stay 0..9.
    ASSERT_EQ(SAVE_WriteGame("Save 4"), 0);
    EXPECT_EQ(Column(&SAVE_Slot::file_number), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // An eleventh name finds neither a slot nor a free number: -1, and the table, the files and the
    // ring's name at the cursor stay as they were.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadHost(entry.path());
    }
    // Ten games and the table, with no thumbnails or temporary files.
    ASSERT_EQ(files.size(), 11u) << "the table and ten games";
    // A raw copy of the whole slot array, compared with memcmp after the refused save.
    std::vector<uint8_t> table(sizeof SAVE_Slots);
    std::memcpy(table.data(), SAVE_Slots, sizeof SAVE_Slots);
    std::strcpy(VIS_Ring[VIS_Cursor].name, "Project3");
    // All ten slots are named and all ten numbers used, so this save returns -1.
    EXPECT_EQ(SAVE_WriteGame("Save 10"), -1);
    EXPECT_EQ(std::memcmp(table.data(), SAVE_Slots, sizeof SAVE_Slots), 0);
    EXPECT_STREQ(VIS_Ring[VIS_Cursor].name, "Project3");
    std::map<std::string, std::vector<uint8_t>> after;
    for (const auto &entry : fs::directory_iterator(folder)) {
        after[entry.path().filename().string()] = ReadHost(entry.path());
    }
    // Map equality compares every file name together with its bytes.
    EXPECT_TRUE(after == files) << "a file was written, changed or removed";
}

TEST_F(SaveTest, ALoadedGameLoadsItsProjectOnTheNextTick)
{
    TickUntilLoaded();
    OneSlot();
    GameFileWriter file = kalder_test::DemoGameFile();
    // The first inventory item gets level 4, which the checks below follow into the hero's spell
    // slots.
    file.inventory.items[0].level = 4;
    Put("game0.dat", file.Bytes());
    ASSERT_EQ(SAVE_ReadGame("Game"), 0);
    // The read does not load the project itself: it points both project pointers at
    // SAVE_GameRecord and raises the pending flag with a fade of 15.0, leaving the load to the
    // next tick.
    EXPECT_EQ(PRJ_Current, &SAVE_GameRecord);
    EXPECT_EQ(PRJ_Next, &SAVE_GameRecord);
    EXPECT_EQ(SAVE_GameRecord.fade_kind, 1);
    EXPECT_EQ(PRJ_PendingFlag, 1);
    EXPECT_EQ(GAME_FadeTimer, 15.0f);
    EXPECT_EQ(GAME_FilmFrozen, 0);
    const ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    // The inventory's owner is the hero's actor record after the load.
    EXPECT_EQ(INV_Data.owner, hero);
    // "feu" (level 4) in quick slot 0 goes to hand slot 0: the hero's second spell slot.
    EXPECT_EQ(hero->spell_slots[1][0], 4);
    EXPECT_EQ(hero->spell_slots[0][0], 2);

    // The next tick loads the project. The load ends every fade, so the 15.0 fade never runs out and
    // the project is not loaded a second time: the game plays on in the saved-game record.
    GAME_Tick(0);
    // After one tick the pending flag is down, Project0 is loaded and the fade timer reads 0.
    EXPECT_EQ(PRJ_PendingFlag, 0);
    EXPECT_STREQ(PRJ_Current->name, "Project0");
    EXPECT_EQ(GAME_FadeTimer, 0.0f);
    // Thirty more ticks never raise the flag again, so the project loads once.
    for (int i = 0; i < 30; i++) {
        GAME_Tick(0);
        ASSERT_EQ(PRJ_PendingFlag, 0) << "tick " << i;
    }
    // The game still runs in SAVE_GameRecord, the hero's life reading 100.0 and "feu" first in the
    // inventory.
    EXPECT_EQ(PRJ_Current, &SAVE_GameRecord);
    EXPECT_EQ(ACTOR_Slots[ACTOR_HERO].life, 100.0f);
    EXPECT_STREQ(INV_Data.names[0], "feu");
}

TEST_F(SaveTest, ThumbnailsReadWholeAndTheRenderGivesTheViewBack)
{
    OneSlot();
    // No thumbnail file at all, and files of 8191 and 8193 bytes, are all refused.
    for (size_t size : {size_t(0), size_t(8191), size_t(8193)}) {
        SCOPED_TRACE(size);
        // The buffer is filled with 0x5A first so that a refusal visibly zeroes all 4096 pixels.
        std::memset(SAVE_Thumbnail, 0x5A, sizeof SAVE_Thumbnail);
        fs::remove(folder / "game0.ico");
        if (size > 0) {
            Put("game0.ico", std::vector<uint8_t>(size, 0x77));
        }
        EXPECT_EQ(SAVE_ReadThumbnail("Game"), -1);
        EXPECT_EQ(std::count(SAVE_Thumbnail, SAVE_Thumbnail + 4096, 0), 4096);
    }
    const std::vector<uint16_t> card = kalder_test::ScaledCard();
    Put("game0.ico", kalder_test::ThumbnailImage(card));
    // A whole file reads back as exactly the pixels it was made from.
    ASSERT_EQ(SAVE_ReadThumbnail("Game"), 0);
    EXPECT_EQ(std::vector<uint16_t>(SAVE_Thumbnail, SAVE_Thumbnail + 4096), card);

    // The camera is set up and 40 ticks run before the first render.
    CAM_Init();
    OPT_Cinemascope = 1;
    for (int i = 0; i < 40; i++) {
        GAME_Tick(0);
    }
    // Renders once with the letterbox on, then once with it off.
    for (int letterbox : {1, 0}) {
        SCOPED_TRACE(letterbox);
        OPT_Cinemascope = letterbox;
        // The view is set afresh for each setting before it is copied for the comparison.
        OPT_SetView(int32_t(SCR_Width), int32_t(SCR_Height));
        const OBJ_ViewParams before = OBJ_View;
        ASSERT_EQ(SAVE_WriteThumbnail("Game"), 0);
        // Compared byte for byte, padding included.
        EXPECT_EQ(std::memcmp(&OBJ_View, &before, sizeof before), 0) << "the view is given back";
        // The file written holds the thumbnail image of the buffer just rendered, so what is drawn
        // and what is saved agree.
        EXPECT_EQ(Get("game0.ico"), kalder_test::ThumbnailImage(std::vector<uint16_t>(SAVE_Thumbnail, SAVE_Thumbnail + 4096)));
    }
    // The last render, with the letterbox off, is compared against a stored 64 by 64 golden image.
    EXPECT_TRUE(kalder_test::MatchesGolden("save-thumbnail-project0", SAVE_Thumbnail, 64, 64, false));
    // A slot without a file: nothing rendered or written, the buffer cleared.
    EXPECT_EQ(SAVE_WriteThumbnail("Nobody"), -1);
    EXPECT_EQ(std::count(SAVE_Thumbnail, SAVE_Thumbnail + 4096, 0), 4096);
    // CAM_Exit pairs with the CAM_Init above.
    CAM_Exit();
}

} // namespace
