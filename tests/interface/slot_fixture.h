// The save slots' test bench: the demo level with its save folder, slot tables and game files written
// there by the save writers and read in, and the table in memory in the writers' terms.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interface/slot.h"
#include "plat/test.h"
#include "tests/support/install_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/save_writer.h"
#include "tests/world/tick_fixture.h"
#include "world/cam.h"
#include "world/save.h"

namespace slot_fixture {

namespace fs = std::filesystem;

using kalder_test::SlotEntry;
using kalder_test::SlotTableWriter;
using Table = std::array<SlotEntry, 10>;

// A thumbnail whose every pixel tells which file it came from.
inline std::vector<uint16_t> Marked(int32_t file_number) { return std::vector<uint16_t>(4096, uint16_t(0x0841 * (file_number + 1))); }

// The slot table in memory, in the writer's terms.
inline Table InMemory()
{
    Table table;
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        table[size_t(i)] = {std::string(slot.name, strnlen(slot.name, sizeof slot.name)), slot.locked, slot.stamp,
                            slot.file_number};
    }
    return table;
}

// The first n entries given, the rest empty.
inline Table Slots(std::vector<SlotEntry> entries)
{
    Table table;
    for (size_t i = 0; i < entries.size(); i++) {
        table[i] = entries[i];
    }
    return table;
}

inline std::string Show(const Table &table)
{
    std::string text;
    for (const SlotEntry &e : table) {
        if (!e.name.empty() || e.stamp != 0 || e.file_number != -1) {
            text += "{\"" + e.name + "\", " + std::to_string(e.locked) + ", " + std::to_string(e.stamp) + ", " +
                    std::to_string(e.file_number) + "} ";
        }
    }
    return text;
}

struct SlotTest : tick_test::LevelBench {
    void SetUp() override
    {
        LevelBench::SetUp();
        folder = fs::path(kalder_test::InstallHost(drives->Host('C'))) / "DATA" / "GAME";
        ASSERT_TRUE(fs::is_directory(folder));
    }
    void TearDown() override
    {
        if (camera) {
            CAM_Exit();
        }
        ClearSaves();
        SLOT_Notice = nullptr;
        SLOT_NoticeDraws = 0;
        SAVE_TableRebuilt = SAVE_TableAsideDue = 0;
        // A case's load points the level at the saved game's record; a fresh start's is the current one.
        PRJ_Current = &PRJ_CurrentRecord;
        LevelBench::TearDown();
    }
    // Empties the folder and the table in memory.
    void ClearSaves()
    {
        for (const auto &entry : fs::directory_iterator(folder)) {
            fs::remove(entry.path());
        }
        for (SAVE_Slot &slot : SAVE_Slots) {
            std::memset(&slot, 0, sizeof slot);
            slot.file_number = -1;
        }
    }
    // Writes the table, a game file and a marked thumbnail for every file number it holds, and reads
    // the table in; with no table, an empty folder.
    void Install(const std::optional<Table> &table, const std::vector<int32_t> &without_thumbnail = {})
    {
        ClearSaves();
        if (!table) {
            return;
        }
        SlotTableWriter writer;
        writer.slots = *table;
        Put("game.dat", writer.Bytes());
        for (const SlotEntry &e : *table) {
            if (e.file_number >= 0) {
                const std::string n = std::to_string(e.file_number);
                // The hero's life tells which file a load read.
                kalder_test::GameFileWriter game = kalder_test::DemoGameFile();
                game.life = float(10 * (e.file_number + 1));
                Put("game" + n + ".dat", game.Bytes());
                if (std::find(without_thumbnail.begin(), without_thumbnail.end(), e.file_number) == without_thumbnail.end()) {
                    Put("game" + n + ".ico", kalder_test::ThumbnailImage(Marked(e.file_number)));
                }
            }
        }
        ASSERT_EQ(SAVE_ReadSlots(), 0);
    }
    // Project0 loaded through the tick and played until its scene has started, with the camera running:
    // a scene for the thumbnails. Its own automatic save is forgotten.
    void Play()
    {
        CAM_Init();
        camera = true;
        TickUntilLoaded();
        // The scene streams in over 32 frames.
        for (int i = 0; i < 40 && TEX_SceneStarted == 0; i++) {
            GAME_Tick(0);
        }
        ASSERT_EQ(TEX_SceneStarted, 1);
        ClearSaves();
    }
    void Put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(kalder_test::WriteHostFile((folder / name).string(), bytes));
    }
    std::vector<uint8_t> Get(const std::string &name) { return kalder_test::ReadHostFile((folder / name).string()); }
    std::map<std::string, std::vector<uint8_t>> Files()
    {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto &entry : fs::directory_iterator(folder)) {
            files[entry.path().filename().string()] = Get(entry.path().filename().string());
        }
        return files;
    }

    fs::path folder;
    bool camera = false;
};

} // namespace slot_fixture
