// Seeds of the save files' harness: each fixture of the save tests and the demo save, behind the byte
// that chooses the file.
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/save_writer.h"

namespace fs = std::filesystem;

namespace {

bool write(const fs::path &dir, const std::string &name, int kind, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    const char chooser = char(kind);
    out.write(&chooser, 1);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

bool WriteSaveSeeds(const char *folder)
{
    using namespace kalder_test;
    const fs::path dir = fs::path(folder) / "save";
    std::error_code error;
    fs::create_directories(dir, error);
    bool ok = true;

    SlotTableWriter damaged = DemoSlotTable();
    damaged.slots[1] = {"ABCDEFGHIJKLMNOPQRSTUV", 1, 70000, 12};
    damaged.slots[2] = {"Minus", 0, 1, -7};
    damaged.slots[3] = {"Again", 0, 4, 0};
    SlotTableWriter cut = DemoSlotTable();
    cut.size = 100;
    SlotTableWriter longer = DemoSlotTable();
    longer.size = 341;
    // Tables the automatic save must find its way through: every slot locked, a locked "Level 0" beside
    // a free slot, and a stamp at the top of the range.
    SlotTableWriter locked;
    for (int32_t i = 0; i < 10; i++) {
        locked.slots[size_t(i)] = {"Locked " + std::to_string(i), 1, i + 1, i};
    }
    SlotTableWriter level0;
    level0.slots[0] = {"Level 0", 1, 2, 0};
    level0.slots[1] = {"Old", 0, 1, 1};
    SlotTableWriter top;
    top.slots[0] = {"Big", 0, std::numeric_limits<int32_t>::max(), 0};
    top.slots[1] = {"Small", 0, 5, 1};
    // Damage that would lose a game to the next save: a negative stamp, an empty slot on the named
    // slot's file, and a table that is no plain file (3: a folder, then a pipe, with a game beside it).
    SlotTableWriter negative = DemoSlotTable();
    negative.slots[0].stamp = -5;
    SlotTableWriter shared = DemoSlotTable();
    shared.slots[1] = {"", 0, 0, 0};
    std::vector<uint8_t> folder_table = {0};
    const std::vector<uint8_t> game = DemoGameFile().Bytes();
    folder_table.insert(folder_table.end(), game.begin(), game.end());
    std::vector<uint8_t> pipe_table = folder_table;
    pipe_table[0] = 1;
    ok = ok && write(dir, "table-negative-stamp", 0, negative.Bytes()) && write(dir, "table-shared-file", 0, shared.Bytes()) &&
         write(dir, "table-folder", 3, folder_table) && write(dir, "table-pipe", 3, pipe_table);
    ok = ok && write(dir, "table-demo", 0, DemoSlotTable().Bytes()) && write(dir, "table-damaged", 0, damaged.Bytes()) &&
         write(dir, "table-cut", 0, cut.Bytes()) && write(dir, "table-longer", 0, longer.Bytes()) &&
         write(dir, "table-all-locked", 0, locked.Bytes()) && write(dir, "table-locked-level0", 0, level0.Bytes()) &&
         write(dir, "table-top-stamp", 0, top.Bytes());

    GameFileWriter full = DemoGameFile();
    for (size_t r = 0; r < 8; r++) {
        full.ring[r].name = "Project" + std::to_string(r % 2);
        for (size_t e = 0; e < 32; e++) {
            full.ring[r].entries[e] = {{double(r) * 100.0, -double(e), 5.5}, float(e) - 2.0f, 40.0f, int32_t(r * 1000 + e)};
        }
    }
    full.cursor = 7;
    full.inventory = FullInventory();
    full.hand_sets[2] = 9;
    full.hand_sprites[2] = 5000;
    GameFileWriter original = DemoGameFile();
    original.as_original = true;
    GameFileWriter cursor = DemoGameFile();
    cursor.cursor = 8;
    GameFileWriter unknown = DemoGameFile();
    unknown.project = "Project99";
    GameFileWriter nan = DemoGameFile();
    nan.life = std::numeric_limits<float>::quiet_NaN();
    GameFileWriter short_file = DemoGameFile();
    short_file.size = 10412;
    ok = ok && write(dir, "game-demo", 1, DemoGameFile().Bytes()) && write(dir, "game-full", 1, full.Bytes()) &&
         write(dir, "game-original", 1, original.Bytes()) && write(dir, "game-cursor", 1, cursor.Bytes()) &&
         write(dir, "game-unknown", 1, unknown.Bytes()) && write(dir, "game-nan", 1, nan.Bytes()) &&
         write(dir, "game-short", 1, short_file.Bytes());

    std::vector<uint8_t> thumb_short = ThumbnailImage(DemoThumbnail());
    thumb_short.resize(8191);
    ok = ok && write(dir, "thumb-demo", 2, ThumbnailImage(DemoThumbnail())) &&
         write(dir, "thumb-card", 2, ThumbnailImage(ScaledCard())) && write(dir, "thumb-short", 2, thumb_short);
    return ok;
}
