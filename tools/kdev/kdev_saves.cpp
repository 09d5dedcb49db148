// kdev saves: the installation's save slots, their games and thumbnails.
#include "tools/kdev/kdev_saves.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "interface/menj.h"
#include "plat/files.h"
#include "tests/support/png16.h"
#include "world/actor.h"
#include "world/inv.h"
#include "world/prj.h"
#include "world/save.h"
#include "world/visited.h"
#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_level.h"

namespace {

// Files longer than this are no save of any kind; reading stops there.
constexpr size_t kReadLimit = size_t(1) << 26;

// The bytes of a game path: empty when it does not resolve; false (with the message printed) when
// something stands there that is no readable plain file.
bool read_game_file(const char *path, std::vector<uint8_t> &bytes)
{
    // Clearing first makes an empty result mean the path did not resolve. That case returns true:
    // a missing file is no error here.
    bytes.clear();
    std::string host;
    if (!PLAT_ResolvePath(path, PLAT_RESOLVE_EXISTING, &host)) {
        return true;
    }
    // A false from the reader is fatal to the caller, which then exits with 1.
    return KdevReadHostFile("saves", host.c_str(), kReadLimit, bytes);
}

void print_game()
{
    // Prints from the globals that a successful SAVE_ReadGame filled in. The project name is cut
    // at 20 characters.
    std::printf("    project %.20s, life %.2f, gauge %.2f, ring cursor %d\n", PRJ_Current->name,
                double(ACTOR_Slots[ACTOR_HERO].life), double(ACTOR_Slots[ACTOR_HERO].second_gauge), int(VIS_Cursor));
    std::printf("    ring:");
    for (const VisitedRecord &record : VIS_Ring) {
        std::printf(" \"%.16s\"", record.name);
    }
    std::printf("\n");
    for (int32_t i = 0; i < INV_ITEMS; i++) {
        // Items with an empty name are skipped.
        if (INV_Data.names[i][0] != '\0') {
            std::printf("    item %2d %-15.16s count %d level %d%s\n", int(i), INV_Data.names[i], int(INV_Data.count[i]),
                        int(INV_Data.level[i]), i == INV_Data.selected ? " (selected)" : "");
        }
    }
    std::printf("    quick slots %d %d %d, hand slots", int(INV_Data.quick[0]), int(INV_Data.quick[1]), int(INV_Data.quick[2]));
    for (const MENJ_HandSlot &hand : MENJ_Hands) {
        std::printf(" (%d, %d)", int(hand.set), int(hand.sprite));
    }
    std::printf("\n");
}

} // namespace

int KdevSaves(const char *folder, const char *png_folder)
{
    if (!KdevMapDrives(folder)) {
        return 1;
    }
    // The disc is located before DSK_InstallPath is used to build any path.
    DSK_Locate();
    char table[260];
    std::snprintf(table, sizeof table, "%sdata\\game\\game.dat", DSK_InstallPath());
    std::string host;
    // A table that does not resolve stops the command with 1 before anything is listed.
    if (!PLAT_ResolvePath(table, PLAT_RESOLVE_EXISTING, &host)) {
        std::fprintf(stderr, "kdev saves: no game.dat in %s\n", folder);
        return 1;
    }
    // The game counts a table that is no plain file as damaged; the tool says what stands there.
    std::vector<uint8_t> table_bytes;
    if (!read_game_file(table, table_bytes)) {
        return 1;
    }
    // The project database is loaded before the slots and games are read.
    PRJ_LoadDatabase();
    if (png_folder != nullptr) {
        std::error_code error;
        // The error_code overload does not throw. A folder that cannot be made shows up later as a
        // failed PNG write.
        std::filesystem::create_directories(png_folder, error);
    }
    // A nonzero result is reported as damage, but listing goes on with the rebuilt slots.
    if (SAVE_ReadSlots() != 0) {
        std::printf("game.dat is damaged: the slots below are rebuilt from the game files\n");
    }
    // The first pass lists every slot, empty ones included. The second pass handles only named
    // slots.
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        std::printf("slot %d \"%s\" %s stamp %d file %d\n", int(i), slot.name, slot.locked != 0 ? "locked" : "unlocked",
                    int(slot.stamp), int(slot.file_number));
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        if (slot.name[0] == '\0') {
            continue;
        }
        std::printf("slot %d \"%s\":\n", int(i), slot.name);
        char path[260];
        std::snprintf(path, sizeof path, "%sdata\\game\\game%d.dat", DSK_InstallPath(), int(slot.file_number));
        std::vector<uint8_t> bytes;
        // A negative file number skips the read. A read failure ends the whole command with 1,
        // even with slots left to list.
        if (slot.file_number >= 0 && !read_game_file(path, bytes)) {
            return 1;
        }
        // The checks run in order: a negative number, then empty bytes (missing or zero-length),
        // then SAVE_GameFault. Because of the short-circuit below, SAVE_ReadGame runs only when no
        // fault was found.
        const char *fault = slot.file_number < 0 ? "no file number" : bytes.empty() ? "no game file"
                                                                                  : SAVE_GameFault(bytes.data(), bytes.size());
        if (fault != nullptr || SAVE_ReadGame(slot.name) != 0) {
            std::printf("    refused: %s\n", fault != nullptr ? fault : "cannot be read");
        } else {
            print_game();
        }
        if (png_folder != nullptr) {
            // A nonzero result is printed as "cleared", yet SAVE_Thumbnail is still written as the
            // picture.
            const int32_t thumbnail = SAVE_ReadThumbnail(slot.name);
            // The name comes from the slot index, e.g. slot 3 becomes slot3.png, not from the file
            // number.
            const std::string out = (std::filesystem::path(png_folder) / ("slot" + std::to_string(i) + ".png")).string();
            if (!kalder_test::WritePng16(out, SAVE_Thumbnail, SAVE_THUMB_SIDE, SAVE_THUMB_SIDE, false)) {
                std::fprintf(stderr, "kdev saves: cannot write %s\n", out.c_str());
                return 1;
            }
            std::printf("    thumbnail %s%s\n", out.c_str(), thumbnail != 0 ? " (none: cleared)" : "");
        }
    }
    return 0;
}
