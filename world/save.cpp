// Save games: the slot table, the game files and the thumbnails of "data\game\". Every file is written
// whole into a temporary file beside it and renamed over the old one only once it is on the disk, so
// that a save that fails half way leaves the save before it whole; every file is read whole and
// checked before anything of the running game changes.
#include "world/save.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dsk.h"
#include "core/file.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "engine3d/render.h"
#include "engine3d/view.h"
#include "interface/ico.h"
#include "interface/menj.h"
#include "interface/spr.h"
#include "plat/system.h"
#include "world/actor.h"
#include "world/inv.h"
#include "world/prj.h"
#include "world/screen.h"
#include "world/visited.h"

static_assert(std::endian::native == std::endian::little);

SAVE_Slot SAVE_Slots[SAVE_SLOT_COUNT];
uint16_t SAVE_Thumbnail[SAVE_THUMB_SIDE * SAVE_THUMB_SIDE];
LevelRecord SAVE_GameRecord;
int32_t SAVE_TableRebuilt;
int32_t SAVE_TableAsideDue;

namespace {

constexpr size_t kPathBytes = 260;
constexpr int32_t kEntryBytes = 40;
constexpr int32_t kRecordBytes = 1296;

void table_path(char (&path)[kPathBytes])
{
    std::snprintf(path, sizeof path, "%sdata\\game\\game.dat", DSK_InstallPath());
}

void game_path(char (&path)[kPathBytes], int32_t number)
{
    std::snprintf(path, sizeof path, "%sdata\\game\\game%d.dat", DSK_InstallPath(), int(number));
}

void thumbnail_path(char (&path)[kPathBytes], int32_t number)
{
    std::snprintf(path, sizeof path, "%sdata\\game\\game%d.ico", DSK_InstallPath(), int(number));
}

template <typename T> void put_at(uint8_t *out, int32_t at, const T &value) { std::memcpy(out + at, &value, sizeof value); }
template <typename T> void get_at(const uint8_t *in, int32_t at, T *value) { std::memcpy(value, in + at, sizeof *value); }

// Writes the bytes safely through "<path>.tmp": 0; -1 on a failure; -2 on a short write.
int32_t write_whole(const char *path, const void *bytes, uint32_t count)
{
    char temporary[kPathBytes + 4];
    std::snprintf(temporary, sizeof temporary, "%s.tmp", path);
    return FILE_WriteReplacing(path, temporary, bytes, count);
}

// Reads the file into the buffer: 1 when it holds exactly count bytes, else 0. *got (when given)
// receives the bytes that did arrive: a damaged table still tells what it holds.
int read_whole(const char *path, uint8_t *bytes, uint32_t count, uint32_t *got_out = nullptr)
{
    if (got_out != nullptr) {
        *got_out = 0;
    }
    const int32_t handle = FILE_TryOpen(path, O_RDONLY | O_BINARY);
    if (handle < 0) {
        return 0;
    }
    uint32_t got = 0;
    bool failed = false;
    while (got < count) {
        const int32_t n = FILE_TryRead(handle, bytes + got, count - got);
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += uint32_t(n);
    }
    // One byte more tells a longer file from an exact one.
    uint8_t extra;
    const bool longer = !failed && got == count && FILE_TryRead(handle, &extra, 1) != 0;
    FILE_TryClose(handle);
    if (got_out != nullptr) {
        *got_out = got;
    }
    return !failed && got == count && !longer ? 1 : 0;
}

// The slot of that name (first match over its 22 bytes), or -1. An empty name matches nothing: it
// would find a free slot.
int32_t find_slot(const char *name)
{
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (std::strncmp(SAVE_Slots[i].name, name, SAVE_NAME_BYTES) == 0) {
            return i;
        }
    }
    return -1;
}

// Whether the index is a slot that carries a name.
bool named_slot(int32_t i) { return i >= 0 && i < SAVE_SLOT_COUNT && SAVE_Slots[i].name[0] != '\0'; }

// The file number of the slot, or -1 when it has none (or is no slot, or an empty one).
int32_t file_number_at(int32_t i)
{
    if (!named_slot(i)) {
        return -1;
    }
    const int32_t number = SAVE_Slots[i].file_number;
    return number >= 0 && number < SAVE_SLOT_COUNT ? number : -1;
}

// The lowest file number that no slot uses and whose game or thumbnail file is not on the disk, or -1.
// A file the table does not name may still be a player's game (a table lost or damaged before it
// could list it): it is never written over.
int32_t free_file_number()
{
    for (int32_t number = 0; number < SAVE_SLOT_COUNT; number++) {
        bool used = false;
        for (const SAVE_Slot &slot : SAVE_Slots) {
            used = used || slot.file_number == number;
        }
        char path[kPathBytes];
        game_path(path, number);
        used = used || FILE_Present(path);
        thumbnail_path(path, number);
        used = used || FILE_Present(path);
        if (!used) {
            return number;
        }
    }
    return -1;
}

void empty_slot(SAVE_Slot &slot)
{
    std::memset(slot.name, 0, sizeof slot.name);
    slot.locked = 0;
    slot.stamp = 0;
    slot.file_number = -1;
}

void put_ring(uint8_t *out)
{
    for (int32_t r = 0; r < VIS_RING_SIZE; r++) {
        const VisitedRecord &record = VIS_Ring[r];
        uint8_t *at = out + SAVE_AT_RING + r * kRecordBytes;
        for (int32_t e = 0; e < VIS_ENTRIES; e++) {
            const VisitedEntry &entry = record.entries[e];
            uint8_t *place = at + e * kEntryBytes;
            put_at(place, 0, entry.position);
            put_at(place, 24, entry.life);
            put_at(place, 28, entry.second_gauge);
            put_at(place, 32, entry.heading);
        }
        std::memcpy(at + 1280, record.name, strnlen(record.name, VIS_NAME_BYTES));
    }
}

void get_ring(const uint8_t *in)
{
    for (int32_t r = 0; r < VIS_RING_SIZE; r++) {
        VisitedRecord &record = VIS_Ring[r];
        const uint8_t *at = in + SAVE_AT_RING + r * kRecordBytes;
        for (int32_t e = 0; e < VIS_ENTRIES; e++) {
            VisitedEntry &entry = record.entries[e];
            const uint8_t *place = at + e * kEntryBytes;
            std::memset(&entry, 0, sizeof entry);
            get_at(place, 0, &entry.position);
            get_at(place, 24, &entry.life);
            get_at(place, 28, &entry.second_gauge);
            get_at(place, 32, &entry.heading);
        }
        std::memcpy(record.name, at + 1280, sizeof record.name);
    }
}

bool finite_float(const uint8_t *in, int32_t at)
{
    float value;
    get_at(in, at, &value);
    return std::isfinite(value);
}

bool finite_double(const uint8_t *in, int32_t at)
{
    double value;
    get_at(in, at, &value);
    return std::isfinite(value);
}

// A hand slot's icon that the drawing can index: a set of the pack and a sprite within its directory.
bool hand_icon_valid(int32_t set, int32_t sprite)
{
    if (set < 0 || set >= ICO_SET_COUNT || sprite < 0) {
        return false;
    }
    const int32_t entries = set == ICO_ANIMATED_SET ? SPR_ENTRIES / ICO_ANIMATION_FRAMES : SPR_ENTRIES;
    return sprite < entries;
}

// Why a table of 340 bytes cannot be taken as it stands, or null. A negative stamp or two slots on
// one file number (a named slot's number held by an empty slot too) come only from damage: such a
// table would lose games to the next save.
const char *table_fault(const uint8_t *bytes)
{
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        int32_t stamp;
        get_at(bytes, SAVE_AT_STAMPS + i * 4, &stamp);
        if (stamp < 0) {
            return "a negative stamp";
        }
        int32_t number;
        get_at(bytes, SAVE_AT_NUMBERS + i * 4, &number);
        for (int32_t j = 0; j < i && number >= 0 && number < SAVE_SLOT_COUNT; j++) {
            int32_t other;
            get_at(bytes, SAVE_AT_NUMBERS + j * 4, &other);
            const bool named = bytes[SAVE_AT_NAMES + i * SAVE_NAME_BYTES] != 0;
            const bool other_named = bytes[SAVE_AT_NAMES + j * SAVE_NAME_BYTES] != 0;
            if (other == number && (named || other_named)) {
                return "two slots on one game file";
            }
        }
    }
    return nullptr;
}

// What the first got bytes of a damaged table still say about a slot that names file `number`: its
// name, lock and stamp, taken only where every byte of them arrived and the name reads as a name.
bool salvage_slot(const uint8_t *bytes, uint32_t got, int32_t number, SAVE_Slot *out)
{
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const uint32_t number_end = uint32_t(SAVE_AT_NUMBERS + (i + 1) * 4);
        if (got < number_end) {
            break;
        }
        int32_t claimed;
        get_at(bytes, SAVE_AT_NUMBERS + i * 4, &claimed);
        const char *name = reinterpret_cast<const char *>(bytes + SAVE_AT_NAMES + i * SAVE_NAME_BYTES);
        const size_t length = strnlen(name, SAVE_NAME_BYTES);
        if (claimed != number || length == 0 || length == size_t(SAVE_NAME_BYTES)) {
            continue;
        }
        bool printable = true;
        for (size_t k = 0; k < length; k++) {
            printable = printable && uint8_t(name[k]) >= 0x20 && uint8_t(name[k]) < 0x7F;
        }
        if (!printable) {
            continue;
        }
        empty_slot(*out);
        std::memcpy(out->name, name, length);
        get_at(bytes, SAVE_AT_LOCKED + i * 4, &out->locked);
        out->locked = out->locked != 0 ? 1 : 0;
        get_at(bytes, SAVE_AT_STAMPS + i * 4, &out->stamp);
        out->stamp = out->stamp > 0 ? out->stamp : 0;
        return true;
    }
    return false;
}

// A damaged table: every game file on the disk that the game can take becomes a slot again, named,
// locked and ordered as the damaged table still tells, else "Game <n>" after its file and unlocked
// (the automatic save names its slots after projects, so it never takes such a slot for its own).
void rebuild_table(const uint8_t *bytes, uint32_t got)
{
    SAVE_Slot found[SAVE_SLOT_COUNT];
    int32_t count = 0;
    static uint8_t game[SAVE_GAME_BYTES];
    for (int32_t number = 0; number < SAVE_SLOT_COUNT; number++) {
        char path[kPathBytes];
        game_path(path, number);
        if (!read_whole(path, game, sizeof game) || SAVE_GameFault(game, sizeof game) != nullptr) {
            continue;
        }
        SAVE_Slot &slot = found[count++];
        if (!salvage_slot(bytes, got, number, &slot)) {
            empty_slot(slot);
            std::snprintf(slot.name, sizeof slot.name, "Game %d", int(number));
        }
        slot.file_number = number;
    }
    // Oldest first by the stamps that survived (none counts as oldest), then by file number.
    for (int32_t a = 1; a < count; a++) {
        const SAVE_Slot moved = found[a];
        int32_t b = a;
        for (; b > 0 && found[b - 1].stamp > moved.stamp; b--) {
            found[b] = found[b - 1];
        }
        found[b] = moved;
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (i < count) {
            SAVE_Slots[i] = found[i];
            SAVE_Slots[i].stamp = i + 1;
        } else {
            empty_slot(SAVE_Slots[i]);
        }
    }
}

} // namespace

const char *SAVE_GameFault(const uint8_t *in, size_t size)
{
    if (size != size_t(SAVE_GAME_BYTES)) {
        return "not 11388 bytes";
    }
    int32_t cursor;
    get_at(in, SAVE_AT_CURSOR, &cursor);
    if (cursor < 0 || cursor >= VIS_RING_SIZE) {
        return "ring cursor outside 0..7";
    }
    const char *project = reinterpret_cast<const char *>(in + SAVE_AT_PROJECT);
    if (strnlen(project, SAVE_PROJECT_BYTES) == size_t(SAVE_PROJECT_BYTES)) {
        return "project name without NUL";
    }
    if (PRJ_FindProject(project, SAVE_PROJECT_BYTES) < 0) {
        return "no such project";
    }
    for (int32_t r = 0; r < VIS_RING_SIZE; r++) {
        for (int32_t e = 0; e < VIS_ENTRIES; e++) {
            const int32_t at = SAVE_AT_RING + r * kRecordBytes + e * kEntryBytes;
            if (!finite_double(in, at) || !finite_double(in, at + 8) || !finite_double(in, at + 16) ||
                !finite_float(in, at + 24) || !finite_float(in, at + 28)) {
                return "a position or gauge of the ring is not a number";
            }
        }
    }
    if (!finite_float(in, SAVE_AT_LIFE) || !finite_float(in, SAVE_AT_GAUGE)) {
        return "the hero's life or gauge is not a number";
    }
    return nullptr;
}

void SAVE_SortSlots()
{
    int32_t order[SAVE_SLOT_COUNT];
    int32_t picked = 0;
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (SAVE_Slots[i].stamp > 0) {
            order[picked++] = i;
        }
    }
    if (picked == 0) {
        return;
    }
    // Oldest first; equal stamps (a damaged table) keep their slot order, so none is lost.
    for (int32_t a = 1; a < picked; a++) {
        const int32_t slot = order[a];
        int32_t b = a;
        for (; b > 0 && SAVE_Slots[order[b - 1]].stamp > SAVE_Slots[slot].stamp; b--) {
            order[b] = order[b - 1];
        }
        order[b] = slot;
    }
    SAVE_Slot sorted[SAVE_SLOT_COUNT];
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (i < picked) {
            sorted[i] = SAVE_Slots[order[i]];
            sorted[i].stamp = i + 1;
        } else {
            empty_slot(sorted[i]);
        }
    }
    std::memcpy(SAVE_Slots, sorted, sizeof SAVE_Slots);
}

int32_t SAVE_WriteSlots()
{
    SAVE_SortSlots();
    uint8_t bytes[SAVE_TABLE_BYTES] = {};
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        std::memcpy(bytes + SAVE_AT_NAMES + i * SAVE_NAME_BYTES, slot.name, strnlen(slot.name, SAVE_NAME_BYTES));
        put_at(bytes, SAVE_AT_LOCKED + i * 4, slot.locked);
        put_at(bytes, SAVE_AT_STAMPS + i * 4, slot.stamp);
        put_at(bytes, SAVE_AT_NUMBERS + i * 4, slot.file_number);
    }
    char path[kPathBytes];
    table_path(path);
    if (SAVE_TableAsideDue != 0 && FILE_Present(path)) {
        // The damaged table is kept for whoever wants to look at it, never written over.
        char aside[kPathBytes + 8];
        if (FILE_PutAside(path, aside, sizeof aside) != 0) {
            return -1;
        }
        char line[2 * kPathBytes + 64];
        std::snprintf(line, sizeof line, "Kalder: the damaged save list is kept as %s\n", aside);
        PLAT_WriteStderr(line);
    }
    SAVE_TableAsideDue = 0;
    return write_whole(path, bytes, sizeof bytes);
}

int32_t SAVE_ReadSlots()
{
    for (SAVE_Slot &slot : SAVE_Slots) {
        slot.file_number = -1;
    }
    SAVE_TableAsideDue = 0;
    SAVE_TableRebuilt = 0;
    char path[kPathBytes];
    table_path(path);
    uint8_t bytes[SAVE_TABLE_BYTES];
    uint32_t got = 0;
    const char *damage = nullptr;
    if (!read_whole(path, bytes, sizeof bytes, &got)) {
        if (!FILE_Present(path)) {
            // No table yet: a new installation.
            for (SAVE_Slot &slot : SAVE_Slots) {
                empty_slot(slot);
            }
            return -1;
        }
        damage = got == 0 ? "it cannot be read or is empty" : got < sizeof bytes ? "it is too short" : "it is too long";
    } else {
        damage = table_fault(bytes);
    }
    if (damage != nullptr) {
        rebuild_table(bytes, got);
        SAVE_TableAsideDue = 1;
        SAVE_TableRebuilt = 1;
        char line[kPathBytes + 160];
        std::snprintf(line, sizeof line, "Kalder: the save list %s is damaged (%s): rebuilt from the saved games\n", path,
                      damage);
        PLAT_WriteStderr(line);
        return -1;
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        SAVE_Slot &slot = SAVE_Slots[i];
        std::memcpy(slot.name, bytes + SAVE_AT_NAMES + i * SAVE_NAME_BYTES, SAVE_NAME_BYTES);
        slot.name[SAVE_NAME_BYTES - 1] = '\0';
        get_at(bytes, SAVE_AT_LOCKED + i * 4, &slot.locked);
        get_at(bytes, SAVE_AT_STAMPS + i * 4, &slot.stamp);
        int32_t number;
        get_at(bytes, SAVE_AT_NUMBERS + i * 4, &number);
        // An empty slot has no game: a number it still carries is no claim on a file.
        slot.file_number = slot.name[0] != '\0' && number >= 0 && number < SAVE_SLOT_COUNT ? number : -1;
    }
    return 0;
}

int32_t SAVE_WriteGame(const char *name) { return SAVE_WriteGameOf(find_slot(name)); }

int32_t SAVE_WriteGameOf(int32_t i)
{
    if (!named_slot(i)) {
        return -1;
    }
    SAVE_Slot &slot = SAVE_Slots[i];
    if (slot.file_number < 0 || slot.file_number >= SAVE_SLOT_COUNT) {
        slot.file_number = free_file_number();
        if (slot.file_number < 0) {
            return -1;
        }
    }
    static uint8_t bytes[SAVE_GAME_BYTES];
    std::memset(bytes, 0, sizeof bytes);
    put_ring(bytes);
    put_at(bytes, SAVE_AT_CURSOR, VIS_Cursor);
    std::memcpy(bytes + SAVE_AT_PROJECT, PRJ_Current->name, strnlen(PRJ_Current->name, sizeof PRJ_Current->name));
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    put_at(bytes, SAVE_AT_LIFE, hero.life);
    put_at(bytes, SAVE_AT_GAUGE, hero.second_gauge);
    INV_ToImage(INV_Data, bytes + SAVE_AT_INVENTORY);
    for (int32_t k = 0; k < 3; k++) {
        put_at(bytes, SAVE_AT_HAND_SETS + k * 4, MENJ_Hands[k].set);
        put_at(bytes, SAVE_AT_HAND_SPRITES + k * 4, MENJ_Hands[k].sprite);
    }
    char path[kPathBytes];
    game_path(path, slot.file_number);
    const int32_t result = write_whole(path, bytes, sizeof bytes);
    if (result == 0) {
        std::memset(VIS_Ring[VIS_Cursor].name, 0, sizeof VIS_Ring[VIS_Cursor].name);
    }
    return result;
}

int32_t SAVE_ReadGame(const char *name) { return SAVE_ReadGameOf(find_slot(name)); }

int32_t SAVE_ReadGameOf(int32_t slot)
{
    const int32_t number = file_number_at(slot);
    if (number < 0) {
        return -1;
    }
    char path[kPathBytes];
    game_path(path, number);
    static uint8_t bytes[SAVE_GAME_BYTES];
    if (!read_whole(path, bytes, sizeof bytes) || SAVE_GameFault(bytes, sizeof bytes) != nullptr) {
        return -1;
    }
    get_ring(bytes);
    get_at(bytes, SAVE_AT_CURSOR, &VIS_Cursor);
    char project[SAVE_PROJECT_BYTES];
    std::memcpy(project, bytes + SAVE_AT_PROJECT, sizeof project);
    // The project was found above, so the switch does not fall back.
    const LevelRecord *record = PRJ_SwitchTo(project, sizeof project);
    if (record != nullptr) {
        std::memcpy(&SAVE_GameRecord, record, sizeof SAVE_GameRecord);
    }
    PRJ_Current = &SAVE_GameRecord;
    PRJ_Next = &SAVE_GameRecord;
    ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    get_at(bytes, SAVE_AT_LIFE, &hero.life);
    get_at(bytes, SAVE_AT_GAUGE, &hero.second_gauge);
    INV_FromImage(&INV_Data, bytes + SAVE_AT_INVENTORY);
    INV_Data.owner = &hero;
    hero.inventory = &INV_Data;
    for (int32_t k = 0; k < 3; k++) {
        int32_t set;
        int32_t sprite;
        get_at(bytes, SAVE_AT_HAND_SETS + k * 4, &set);
        get_at(bytes, SAVE_AT_HAND_SPRITES + k * 4, &sprite);
        if (!hand_icon_valid(set, sprite)) {
            set = -1;
            sprite = -1;
        }
        MENJ_Hands[k].set = set;
        MENJ_Hands[k].sprite = sprite;
    }
    for (int32_t k = 0; k < 3; k++) {
        MENJ_UpdateSlot(k);
    }
    PRJ_PendingFlag = 1;
    GAME_FadeTimer = 15.0f;
    GAME_FilmFrozen = 0;
    SAVE_GameRecord.fade_kind = 1;
    return 0;
}

int32_t SAVE_WriteThumbnail(const char *name) { return SAVE_WriteThumbnailOf(find_slot(name)); }

int32_t SAVE_WriteThumbnailOf(int32_t slot)
{
    const int32_t number = file_number_at(slot);
    if (number < 0) {
        std::memset(SAVE_Thumbnail, 0, sizeof SAVE_Thumbnail);
        return -1;
    }
    Set_Screen_Size(SAVE_THUMB_SIDE, SAVE_THUMB_SIDE);
    Set_Viewport_Fov(SAVE_THUMB_SIDE, SAVE_THUMB_SIDE, 0, 0, 76.36f);
    Render_Frame(SAVE_Thumbnail);
    OPT_SetView(int32_t(SCR_Width), int32_t(SCR_Height));
    char path[kPathBytes];
    thumbnail_path(path, number);
    if (write_whole(path, SAVE_Thumbnail, sizeof SAVE_Thumbnail) != 0) {
        std::memset(SAVE_Thumbnail, 0, sizeof SAVE_Thumbnail);
        return -1;
    }
    return 0;
}

int32_t SAVE_ReadThumbnail(const char *name) { return SAVE_ReadThumbnailOf(find_slot(name)); }

int32_t SAVE_ReadThumbnailOf(int32_t slot)
{
    const int32_t number = file_number_at(slot);
    char path[kPathBytes];
    if (number >= 0) {
        thumbnail_path(path, number);
    }
    if (number < 0 || !read_whole(path, reinterpret_cast<uint8_t *>(SAVE_Thumbnail), sizeof SAVE_Thumbnail)) {
        std::memset(SAVE_Thumbnail, 0, sizeof SAVE_Thumbnail);
        return -1;
    }
    return 0;
}
