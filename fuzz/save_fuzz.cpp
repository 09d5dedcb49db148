// Fuzzes the save files: the first byte chooses the file (0 the slot table "game.dat", 1 the game file
// "game0.dat", 2 the thumbnail "game0.ico", 3 a slot table that is a folder or a pipe, the rest being
// the game file "game1.dat"), the rest is its content, beside a table naming slot 0 "FUZZ" with file
// 0. A table taken or rebuilt from the game files opens the slot lists on it, draws them, and takes
// the automatic save of Project0, which must land in a slot named "Level 0" with the newest stamp
// unless every slot is locked, and must change no game or thumbnail file but its own. A rebuilt table
// names only files that hold a game, each once, and the damaged one is put aside whole. An accepted
// game is given back to the demo Project0, written into slot 1, read and written again: the two writes
// must be the same bytes. Each input starts from the same folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>

#include "interface/slot.h"
#include "plat/test.h"
#include "tests/support/demo_level.h"
#include "tests/support/install_writer.h"
#include "tests/support/level_start.h"
#include "tests/support/save_writer.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/prj.h"
#include "world/prj_load.h"
#include "world/save.h"
#include "world/visited.h"

namespace fs = std::filesystem;

namespace {

struct Saves {
    kalder_test::TempDrives drives{"CD"};
    kalder_test::ScreenTarget screen{320, 200};
    fs::path folder;
    std::vector<uint8_t> table;
    std::vector<uint8_t> game = kalder_test::DemoGameFile().Bytes();
    std::vector<uint8_t> thumbnail = kalder_test::ThumbnailImage(kalder_test::DemoThumbnail());
    Saves()
    {
        kalder_test::WriteDemoLevel(drives);
        test::SetExitHook(test::ThrowOnExit);
        kalder_test::StartLevelCore();
        PRJ_LoadPending();
        folder = fs::path(kalder_test::InstallHost(drives.Host('C'))) / "DATA" / "GAME";
        kalder_test::SlotTableWriter writer;
        writer.slots[0] = {"FUZZ", 0, 1, 0};
        table = writer.Bytes();
    }
    void Put(const char *name, const uint8_t *data, size_t size) const
    {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    std::vector<uint8_t> Get(const char *name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The game and thumbnail files of the folder and their bytes.
    std::map<std::string, std::vector<uint8_t>> Games() const
    {
        std::map<std::string, std::vector<uint8_t>> files;
        for (int n = 0; n < SAVE_SLOT_COUNT; n++) {
            for (const char *kind : {".dat", ".ico"}) {
                const std::string name = "game" + std::to_string(n) + kind;
                if (fs::is_regular_file(folder / name)) {
                    files[name] = Get(name.c_str());
                }
            }
        }
        return files;
    }
    // Every input starts from the same folder: the table naming "FUZZ" on file 0, the demo's game and
    // thumbnail as file 0, nothing else (no copy put aside, no game an earlier input left).
    void Reset() const
    {
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(folder, error)) {
            fs::remove_all(entry.path(), error);
        }
        Put("game.dat", table.data(), table.size());
        Put("game0.dat", game.data(), game.size());
        Put("game0.ico", thumbnail.data(), thumbnail.size());
    }
};

// A table the read rebuilt: every named slot on a file of its own that holds a game.
void check_rebuilt(const Saves &saves)
{
    bool used[SAVE_SLOT_COUNT] = {};
    for (const SAVE_Slot &slot : SAVE_Slots) {
        if (slot.name[0] == '\0') {
            if (slot.file_number != -1 || slot.stamp != 0) {
                std::abort();
            }
            continue;
        }
        const int32_t n = slot.file_number;
        if (n < 0 || n >= SAVE_SLOT_COUNT || used[n]) {
            std::abort();
        }
        used[n] = true;
        const std::string name = "game" + std::to_string(n) + ".dat";
        const std::vector<uint8_t> game = saves.Get(name.c_str());
        if (SAVE_GameFault(game.data(), game.size()) != nullptr) {
            std::abort();
        }
    }
    if (SAVE_TableRebuilt != 1 || SAVE_TableAsideDue != 1) {
        std::abort();
    }
}

// The lists on the table as read, then the automatic save of Project0: it takes "Level 0" unless every
// slot is locked, and writes no game or thumbnail but those of the file it was given, which no other
// slot named and which was not on the disk unless its own slot named it.
void lists_and_autosave(const Saves &saves)
{
    for (const SAVE_Slot &slot : SAVE_Slots) {
        SAVE_ReadThumbnail(slot.name);
        if (strnlen(slot.name, sizeof slot.name) == sizeof slot.name) {
            std::abort();
        }
    }
    for (int32_t saving : {0, 1}) {
        const int32_t result = SLOT_FindLatest(saving);
        if ((result != 1 && result != 2) || SLOT_List.current < 0 || SLOT_List.current >= SAVE_SLOT_COUNT ||
            strnlen(SLOT_EditCopy, sizeof SLOT_EditCopy) == sizeof SLOT_EditCopy) {
            std::abort();
        }
        // The rows print the names as they came, and the save list's cursor mark comes and goes in
        // the name's own field: every name keeps its NUL.
        SLOT_DrawList(saving);
        SLOT_DrawList(saving);
        SLOT_DrawList(saving);
        for (const SAVE_Slot &slot : SAVE_Slots) {
            if (strnlen(slot.name, sizeof slot.name) == sizeof slot.name) {
                std::abort();
            }
        }
    }
    // The save list left open keeps its cursor mark in the current slot's name, so a free slot under
    // it counts as named: the room is judged on the table as the list leaves it. A file number is free
    // when no slot names it and neither of its files is on the disk.
    bool room = false;
    bool named[SAVE_SLOT_COUNT] = {};
    for (const SAVE_Slot &slot : SAVE_Slots) {
        room = room || slot.locked == 0 || slot.name[0] == '\0';
        if (slot.name[0] != '\0' && slot.file_number >= 0 && slot.file_number < SAVE_SLOT_COUNT) {
            named[slot.file_number] = true;
        }
    }
    const std::map<std::string, std::vector<uint8_t>> before = saves.Games();
    bool number_free = false;
    for (int32_t n = 0; n < SAVE_SLOT_COUNT; n++) {
        number_free = number_free || (!named[n] && before.count("game" + std::to_string(n) + ".dat") == 0 &&
                                      before.count("game" + std::to_string(n) + ".ico") == 0 &&
                                      !fs::exists(saves.folder / ("game" + std::to_string(n) + ".dat")));
    }
    SLOT_AutoSave("Project0");
    int32_t newest = -1;
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (newest < 0 || SAVE_Slots[i].stamp > SAVE_Slots[newest].stamp) {
            newest = i;
        }
    }
    const bool saved = room && std::strcmp(SAVE_Slots[newest].name, "Level 0") == 0;
    // Only a save that found no file number of its own may fail (and then writes nothing).
    if (room && !saved && number_free) {
        std::abort();
    }
    const int32_t own = saved ? SAVE_Slots[newest].file_number : -1;
    const std::map<std::string, std::vector<uint8_t>> after = saves.Games();
    for (const auto &[name, bytes] : before) {
        const bool own_file = own >= 0 && (name == "game" + std::to_string(own) + ".dat" ||
                                           name == "game" + std::to_string(own) + ".ico");
        if (own_file && !named[own]) {
            std::abort(); // a file on the disk that no slot named was handed out
        }
        if (!own_file && (after.count(name) == 0 || after.at(name) != bytes)) {
            std::abort();
        }
    }
}

// Writes the running game into slot 1 and gives its bytes.
std::vector<uint8_t> write_slot1(const Saves &saves)
{
    std::strcpy(SAVE_Slots[1].name, "FUZZ1");
    SAVE_Slots[1].stamp = 2;
    SAVE_Slots[1].file_number = 1;
    if (SAVE_WriteGame("FUZZ1") != 0) {
        std::abort();
    }
    return saves.Get("game1.dat");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Saves saves;
    if (size == 0) {
        return 0;
    }
    const int kind = data[0] % 4;
    saves.Reset();
    if (kind == 0 || kind == 3) {
        if (kind == 0) {
            saves.Put("game.dat", data + 1, size - 1);
        } else {
            // No plain file under the name: a folder, or a pipe that no one writes (the read must not
            // wait for one); the input's game goes beside it as game1.dat.
            fs::remove(saves.folder / "game.dat");
            if (size > 1 && data[1] % 2 == 1) {
                mkfifo((saves.folder / "game.dat").c_str(), 0600);
            } else {
                fs::create_directory(saves.folder / "game.dat");
            }
            if (size > 2) {
                saves.Put("game1.dat", data + 2, size - 2);
            }
        }
        const std::vector<uint8_t> damaged = kind == 0 ? saves.Get("game.dat") : std::vector<uint8_t>{};
        if (SAVE_ReadSlots() != 0) {
            check_rebuilt(saves);
        }
        const bool rebuilt = SAVE_TableRebuilt != 0;
        lists_and_autosave(saves);
        // The automatic save wrote the table (unless every slot is locked): the damaged one went aside
        // whole first.
        if (rebuilt && SAVE_TableAsideDue == 0) {
            if (kind == 0 && saves.Get("game.dat.bad") != damaged) {
                std::abort();
            }
            if (kind == 3 && fs::is_regular_file(saves.folder / "game.dat.bad")) {
                std::abort();
            }
        }
        SAVE_TableRebuilt = 0;
        return 0;
    }
    SAVE_ReadSlots();
    if (kind == 2) {
        saves.Put("game0.ico", data + 1, size - 1);
        SAVE_ReadThumbnail("FUZZ");
        return 0;
    }
    saves.Put("game0.dat", data + 1, size - 1);
    if (SAVE_ReadGame("FUZZ") != 0) {
        return 0;
    }
    PRJ_RestoreVisited();
    const std::vector<uint8_t> first = write_slot1(saves);
    if (SAVE_ReadGame("FUZZ1") != 0) {
        std::abort();
    }
    if (write_slot1(saves) != first) {
        std::abort();
    }
    return 0;
}
