// The whole program over a damaged slot table and over a save folder it cannot write: no game or
// thumbnail on the disk is lost or changed, the damaged table is kept aside, and the player is told.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "interface/slot.h"
#include "interface/title.h"
#include "plat/test.h"
#include "tests/support/golden.h"
#include "tests/support/install_writer.h"
#include "tests/support/save_writer.h"
#include "tests/world/demo_run_fixture.h"
#include "world/save.h"
#include "world/tex.h"
#include "tests/support/virtual_keys.h"

namespace fs = std::filesystem;

namespace {

using demo_run_test::DemoRunTest;
using kalder_test::SlotEntry;
using kalder_test::SlotTableWriter;


std::vector<uint8_t> ReadHost(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteHost(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The plain files of the folder and their bytes.
std::map<std::string, std::vector<uint8_t>> Files(const fs::path &folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadHost(entry.path());
        }
    }
    return files;
}

// A slot of a table file as the test reads it back.
struct Listed {
    std::string name;
    int32_t locked;
    int32_t file_number;
    bool operator==(const Listed &) const = default;
};

std::vector<Listed> ListedSlots(const std::vector<uint8_t> &table)
{
    std::vector<Listed> slots;
    if (table.size() != size_t(SAVE_TABLE_BYTES)) {
        return slots;
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const char *name = reinterpret_cast<const char *>(table.data() + SAVE_AT_NAMES + i * SAVE_NAME_BYTES);
        Listed slot{std::string(name, strnlen(name, SAVE_NAME_BYTES)), 0, -1};
        std::memcpy(&slot.locked, table.data() + SAVE_AT_LOCKED + i * 4, 4);
        std::memcpy(&slot.file_number, table.data() + SAVE_AT_NUMBERS + i * 4, 4);
        if (!slot.name.empty()) {
            slots.push_back(slot);
        }
    }
    return slots;
}

struct SaveDamageTest : DemoRunTest {
    fs::path folder;

    void SetUp() override
    {
        DemoRunTest::SetUp();
        folder = fs::path(kalder_test::InstallHost(drives->Host('C'))) / "DATA" / "GAME";
        // Beside the demo's locked "Demo items" (file 0), a second game of the player's own (file 1)
        // with a thumbnail of its own.
        kalder_test::GameFileWriter second = kalder_test::DemoGameFile();
        second.life = 42.0f;
        WriteHost(folder / "game1.dat", second.Bytes());
        WriteHost(folder / "game1.ico", kalder_test::ThumbnailImage(kalder_test::ScaledCard()));
        WriteHost(folder / "game.dat", Table().Bytes());
    }
    void TearDown() override
    {
        // The folder goes with the drives, whatever the case made of it.
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        if (fs::exists(folder / "game.dat", error)) {
            fs::permissions(folder / "game.dat", fs::perms::owner_all, fs::perm_options::add, error);
        }
        SLOT_Notice = nullptr;
        SLOT_NoticeDraws = 0;
        SAVE_TableRebuilt = SAVE_TableAsideDue = 0;
        DemoRunTest::TearDown();
    }
    static SlotTableWriter Table()
    {
        SlotTableWriter table;
        table.slots[0] = {"Demo items", 1, 1, 0};
        table.slots[1] = {"Two", 0, 2, 1};
        return table;
    }
};

// A NEW GAME on a damaged table: the scene start of Project0 saves itself as "Level 0". Each kind of
// damage keeps both games and thumbnails byte for byte, lists both again (named and locked as the
// damaged table still tells, else after their files) with the new save on a file of its own, keeps
// the damaged table aside and says so on the standard error.
TEST_F(SaveDamageTest, ADamagedTableLosesNoGameAtTheSceneStart)
{
    const std::vector<Listed> salvaged = {{"Demo items", 1, 0}, {"Two", 0, 1}, {"Level 0", 0, 2}};
    const std::vector<Listed> rebuilt = {{"Game 0", 0, 0}, {"Game 1", 0, 1}, {"Level 0", 0, 2}};
    SlotTableWriter negative = Table();
    negative.slots[0].stamp = -3;
    SlotTableWriter shared = Table();
    shared.slots[1] = {"", 0, 0, 1};
    shared.slots[2] = {"Two", 0, 2, 1};
    auto sized = [](size_t n) {
        SlotTableWriter table = Table();
        table.size = n;
        return table.Bytes();
    };
    enum Kind { BYTES, FOLDER, PIPE, UNREADABLE };
    struct Row {
        const char *what;
        Kind kind;
        std::vector<uint8_t> bytes;
        std::vector<Listed> listed;
    } rows[] = {
        {"0 bytes", BYTES, {}, rebuilt},
        {"339 bytes", BYTES, sized(339), salvaged},
        {"341 bytes", BYTES, sized(341), salvaged},
        {"1 MB", BYTES, sized(1 << 20), salvaged},
        {"a folder", FOLDER, {}, rebuilt},
        {"a pipe", PIPE, {}, rebuilt},
        {"no read permission", UNREADABLE, Table().Bytes(), rebuilt},
        {"a negative stamp", BYTES, negative.Bytes(), salvaged},
        {"an empty slot on a named slot's file", BYTES, shared.Bytes(), salvaged},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        const fs::path table = folder / "game.dat";
        fs::remove(table);
        switch (row.kind) {
        case BYTES:
            WriteHost(table, row.bytes);
            break;
        case FOLDER:
            fs::create_directory(table);
            break;
        case PIPE:
            ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
            break;
        case UNREADABLE:
            WriteHost(table, row.bytes);
            fs::permissions(table, fs::perms::none);
            // Permissions do not hold for every user (the superuser reads anyway): the open fails.
            test::AddFileFault({test::FILE_OP_OPEN, "game.dat", 1, -1});
            break;
        }
        const auto before = Files(folder);
        ASSERT_EQ(before.size(), row.kind == BYTES || row.kind == UNREADABLE ? 5u : 4u);

        kalder_test::PlayOptions options;
        options.rounds = 80;
        int started = -1;
        int32_t told = -1;
        options.between_rounds = [&](int round) {
            started = started < 0 && TEX_SceneStarted == 1 ? round : started;
            // The start-up's read left the word that makes the first load list tell the player.
            told = round == 1 ? SAVE_TableRebuilt : told;
        };
        const kalder_test::PlayResult result = kalder_test::PlayRun(options);
        SCOPED_TRACE(Played(result));
        EXPECT_EQ(result.exit_code, 0);
        ASSERT_GT(started, 0) << "the scene started";
        EXPECT_EQ(told, 1);

        const auto after = Files(folder);
        for (const char *name : {"game0.dat", "game0.ico", "game1.dat", "game1.ico"}) {
            ASSERT_EQ(after.count(name), 1u) << name;
            EXPECT_TRUE(after.at(name) == before.at(name)) << name << " changed";
        }
        EXPECT_EQ(ListedSlots(after.count("game.dat") != 0 ? after.at("game.dat") : std::vector<uint8_t>{}), row.listed);
        EXPECT_EQ(after.count("game2.dat"), 1u);
        EXPECT_EQ(after.count("game2.ico"), 1u);
        const fs::path aside = folder / "game.dat.bad";
        switch (row.kind) {
        case BYTES:
        case UNREADABLE:
            ASSERT_EQ(after.count("game.dat.bad"), 1u);
            EXPECT_TRUE(after.at("game.dat.bad") == before.at("game.dat")) << "the damaged table is not kept as it was";
            break;
        case FOLDER:
            EXPECT_TRUE(fs::is_directory(aside));
            break;
        case PIPE:
            EXPECT_TRUE(fs::is_fifo(aside));
            break;
        }
        EXPECT_NE(test::Stderr().find("is damaged"), std::string::npos) << test::Stderr();
        EXPECT_NE(test::Stderr().find("kept as"), std::string::npos) << test::Stderr();
    }
}

// "LOAD A GAME" on a table found damaged at the start: the list of the rebuilt slots tells the player
// once, under its rows; opened again it says nothing more.
TEST_F(SaveDamageTest, TheLoadListSaysOnceThatTheTableWasRebuilt)
{
    WriteHost(folder / "game.dat", {});
    kalder_test::PlayOptions options;
    options.rounds = 3;
    // Into the list, out of it, into it again, out, then NEW GAME.
    options.title_keys = {VK_SPACE, VK_RIGHT, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RETURN};
    options.title_key_passes = 40;
    std::vector<uint16_t> first;
    int shown_lists = 0;
    int lists = 0;
    bool open = false;
    options.other_present = [&] {
        const bool now = TITLE_SubScreen == 1 && TITLE_Item == 1;
        if (now && !open) {
            lists++;
            shown_lists += SLOT_Notice != nullptr ? 1 : 0;
        }
        open = now;
        if (now && lists == 1 && SLOT_Notice != nullptr && !test::Presents().empty()) {
            first = test::Presents().back().pixels;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    SCOPED_TRACE(Played(result));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(shown_lists, 1);
    ASSERT_EQ(first.size(), size_t(640 * 480));
    EXPECT_TRUE(kalder_test::MatchesGolden("slot-list-rebuilt-640x480", first.data(), 640, 480, false));
}

// A save folder that takes no write: the scene start's save fails, the game says so in play and on
// the standard error, and every file stays as it was.
TEST_F(SaveDamageTest, AReadOnlyFolderTellsTheFailedSaveAndKeepsEveryFile)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes anyway: every file the saves create in the folder fails to be created.
    for (const std::string &name : {std::string("game.dat")}) {
        test::AddFileFault({test::FILE_OP_CREATE, name + ".tmp", 0, -1});
    }
    for (int n = 0; n < SAVE_SLOT_COUNT; n++) {
        test::AddFileFault({test::FILE_OP_CREATE, "game" + std::to_string(n) + ".dat.tmp", 0, -1});
        test::AddFileFault({test::FILE_OP_CREATE, "game" + std::to_string(n) + ".ico.tmp", 0, -1});
    }
    const auto before = Files(folder);
    kalder_test::PlayOptions options;
    options.rounds = 80;
    // The frame 10 rounds after the scene start, its message still showing.
    int started = -1;
    std::vector<uint16_t> shown;
    options.between_rounds = [&](int round) {
        started = started < 0 && TEX_SceneStarted == 1 ? round : started;
        if (started > 0 && round == started + 10 && !test::Presents().empty()) {
            shown = test::Presents().back().pixels;
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    SCOPED_TRACE(Played(result));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(Files(folder) == before) << "a file was written, changed or removed";
    EXPECT_NE(test::Stderr().find("the automatic save failed: its game file cannot be written"), std::string::npos)
        << test::Stderr();
    ASSERT_EQ(shown.size(), size_t(640 * 480));
    EXPECT_TRUE(kalder_test::MatchesGolden("demo-run-autosave-failed", shown.data(), 640, 480, false));
}

} // namespace
