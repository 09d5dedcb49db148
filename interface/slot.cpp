// The save slots: the list of ten slots as text rows (which slot it opens on, its drawing and its
// input: choosing, locking, naming, loading and saving), and the automatic save of a project's scene
// start.
#include "interface/slot.h"

#include <cstdio>
#include <cstring>

#include "core/game_frame.h"
#include "core/inp.h"
#include "core/scr.h"
#include "interface/menu.h"
#include "interface/txt.h"
#include "plat/system.h"
#include "world/ctrl.h"
#include "world/prj.h"

SLOT_ListState SLOT_List = {0, 0, 0, 0, 0, 0, 1, 0};
char SLOT_EditCopy[SAVE_NAME_BYTES];
const char *SLOT_Notice;
int32_t SLOT_NoticeDraws;

namespace {

// Copies a name into a slot-sized field: at most 21 characters, the rest NUL.
void copy_name(char (&field)[SAVE_NAME_BYTES], const char *name)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, strnlen(name, sizeof field - 1));
}

bool is_free(const SAVE_Slot &slot) { return slot.name[0] == '\0'; }

constexpr int32_t SOUND_EDGE = 9;  // up or down against the first or last slot
constexpr int32_t SOUND_LEAVE = 10; // left with Escape, or the closing blink over
constexpr int32_t BLINK_DRAWS = 30; // the closing blink ends once the counter passes this
constexpr int32_t LOCK_LIMIT = 5;   // slots that may be locked at once
constexpr int32_t NAME_LIMIT = 20;  // characters a typed name holds, the cursor mark aside
constexpr uint8_t VK_BACK = 0x08;
constexpr int32_t NOTICE_DRAWS = 45;        // a failed lock's notice, in draws of the list
constexpr int32_t NOTICE_WHILE_OPEN = 1 << 30; // the rebuilt table's notice: until the list closes

// Texts of this program's own, in the list's small font.
constexpr const char *TEXT_LOCK_FAILED = "Error on disk: lock not saved";
constexpr const char *TEXT_REBUILT = "Damaged save list rebuilt";
// In play, as the option keys' messages.
constexpr const char *TEXT_AUTOSAVE_FAILED = "Game not saved";

// What SLOT_EditName reports; the menus show each as a system text.
enum : int32_t {
    RESULT_LOCKED = 1,
    RESULT_UNLOCKED = 2,
    RESULT_SAVE_LOCKED = 3,
    RESULT_SAVED = 4,
    RESULT_LOADED = 5,
    RESULT_TABLE_FAILED = 7,
    RESULT_LOAD_FAILED = 8,
    RESULT_GAME_FAILED = 9,
    RESULT_SHORT_WRITE = 10,
    RESULT_LOCK_FAILED = 11, // told by the list's own notice, not by a system text
};

// The current slot, put back into 0..9 first: the rows and the table are indexed with it.
int32_t current_slot()
{
    if (SLOT_List.current < 0 || SLOT_List.current >= SAVE_SLOT_COUNT) {
        SLOT_List.current = 0;
    }
    return SLOT_List.current;
}

SAVE_Slot &current_record() { return SAVE_Slots[current_slot()]; }

// Takes a trailing cursor mark off the name; true when there was one.
bool remove_mark(char *name)
{
    const size_t n = strnlen(name, SAVE_NAME_BYTES - 1);
    if (n > 0 && name[n - 1] == '_') {
        name[n - 1] = '\0';
        return true;
    }
    return false;
}

// Appends the cursor mark when the field has room for it and its NUL.
void append_mark(char *name)
{
    const size_t n = strnlen(name, SAVE_NAME_BYTES - 1);
    if (n + 1 < size_t(SAVE_NAME_BYTES)) {
        name[n] = '_';
        name[n + 1] = '\0';
    }
}

int32_t largest_stamp()
{
    int32_t largest = 0;
    for (const SAVE_Slot &slot : SAVE_Slots) {
        largest = slot.stamp > largest ? slot.stamp : largest;
    }
    return largest;
}

// Where the table's sort puts stamped slot i: the stamped slots older than it, equal stamps in slot
// order, come first.
int32_t stamp_rank(int32_t i)
{
    int32_t rank = 0;
    for (int32_t j = 0; j < SAVE_SLOT_COUNT; j++) {
        const int32_t stamp = SAVE_Slots[j].stamp;
        if (stamp > 0 && (stamp < SAVE_Slots[i].stamp || (stamp == SAVE_Slots[i].stamp && j < i))) {
            rank++;
        }
    }
    return rank;
}

// Writes the slot table for the list. The cursor mark is no part of the name, so it stays out of the
// file and comes back after. The write sorts the table oldest first: the list follows its current slot
// to where the sort put it (among the stamped slots, by stamp, equal stamps in slot order). A slot
// without a stamp (a name typed but not saved yet) has no place in the table; it stays on the screen
// as it was, where it stood when that place is still free, else in the first free one.
int32_t write_table()
{
    const int32_t at = current_slot();
    const SAVE_Slot kept = SAVE_Slots[at];
    const bool marked = remove_mark(SAVE_Slots[at].name);
    int32_t target = kept.stamp > 0 ? stamp_rank(at) : -1;
    const int32_t result = SAVE_WriteSlots();
    if (target >= 0) {
        if (marked) {
            append_mark(SAVE_Slots[target].name);
        }
    } else {
        target = at;
        for (int32_t j = 0; j < SAVE_SLOT_COUNT && !is_free(SAVE_Slots[target]); j++) {
            target = j;
        }
        SAVE_Slots[target] = kept;
    }
    SLOT_List.current = target;
    return result;
}

// Tab: locks or unlocks a named slot, five locked at most, and writes the table either way.
int32_t toggle_lock()
{
    SAVE_Slot &slot = current_record();
    if (is_free(slot)) {
        return 0;
    }
    int32_t result = 0;
    const int32_t slot_was_locked = slot.locked;
    if (slot.locked != 0) {
        slot.locked = 0;
        result = RESULT_UNLOCKED;
    } else {
        int32_t locked = 0;
        for (const SAVE_Slot &other : SAVE_Slots) {
            locked += other.locked != 0 ? 1 : 0;
        }
        if (locked < LOCK_LIMIT) {
            slot.locked = 1;
            result = RESULT_LOCKED;
        }
    }
    const int32_t written = write_table();
    if (written != 0) {
        // A lock that is not in the file would not hold after the game ends: the star goes again, and
        // the player is told.
        SAVE_Slots[current_slot()].locked = slot_was_locked;
        SLOT_Notice = TEXT_LOCK_FAILED;
        SLOT_NoticeDraws = NOTICE_DRAWS;
        PLAT_WriteStderr("Kalder: the save list cannot be written: the lock is not kept\n");
        return RESULT_LOCK_FAILED;
    }
    return result;
}

// Up or down: in the load list the current slot moves by `step` and stops at the ends with a sound;
// the save list stays on its slot. Either way the slot's lock state is reported and its thumbnail read.
int32_t move(int32_t step)
{
    if (SLOT_List.save_mode == 0) {
        const int32_t next = current_slot() + step;
        if (next < 0 || next >= SAVE_SLOT_COUNT) {
            MENU_PlaySound(SOUND_EDGE);
        } else {
            SLOT_List.current = next;
        }
    }
    const SAVE_Slot &slot = current_record();
    SAVE_ReadThumbnailOf(SLOT_List.current);
    std::memcpy(SLOT_EditCopy, slot.name, sizeof SLOT_EditCopy);
    SLOT_List.cursor_phase = 1;
    return slot.locked != 0 ? RESULT_LOCKED : RESULT_UNLOCKED;
}

void finish_with_success()
{
    SLOT_List.finished = 1;
    SLOT_List.success = 1;
    SLOT_List.blink = 0;
}

// Return in the save list: the game file first, so that a slot never names a game it does not hold;
// then the slot becomes the most recent, the table and the thumbnail are written.
int32_t save_current()
{
    SAVE_Slot &slot = current_record();
    remove_mark(slot.name);
    int32_t result = 0;
    if (is_free(slot)) {
        // nothing typed: nothing to save
    } else if (slot.locked != 0) {
        result = RESULT_SAVE_LOCKED;
    } else {
        const int32_t number = slot.file_number;
        const int32_t game = SAVE_WriteGameOf(SLOT_List.current);
        if (game != 0) {
            slot.file_number = number;
            result = game == -2 ? RESULT_SHORT_WRITE : RESULT_GAME_FAILED;
        } else {
            SLOT_List.typed = 0;
            // Stamps start above 0: a slot stamped 0 counts as empty. A table stamped up to the top of
            // the range (damaged) is numbered 1..n in place first, so that the new stamp stays the
            // most recent and the slots keep their places under the list.
            int32_t largest = largest_stamp();
            if (largest == INT32_MAX) {
                int32_t ranks[SAVE_SLOT_COUNT];
                for (int32_t j = 0; j < SAVE_SLOT_COUNT; j++) {
                    ranks[j] = SAVE_Slots[j].stamp > 0 ? stamp_rank(j) + 1 : SAVE_Slots[j].stamp;
                }
                for (int32_t j = 0; j < SAVE_SLOT_COUNT; j++) {
                    SAVE_Slots[j].stamp = ranks[j];
                }
                largest = largest_stamp();
            }
            slot.stamp = largest + 1;
            const int32_t written = write_table();
            if (written == 0) {
                finish_with_success();
                result = RESULT_SAVED;
            } else {
                result = written == -2 ? RESULT_SHORT_WRITE : RESULT_TABLE_FAILED;
            }
            SAVE_WriteThumbnailOf(SLOT_List.current);
        }
    }
    SLOT_List.cursor_phase = 1;
    return result;
}

// Return or Space in the load list: the chosen slot's game, by its place in the table (two slots may
// carry one name).
int32_t load_current()
{
    if (is_free(current_record())) {
        return 0;
    }
    if (SAVE_ReadGameOf(SLOT_List.current) != 0) {
        return RESULT_LOAD_FAILED;
    }
    finish_with_success();
    return RESULT_LOADED;
}

// A typed character: it replaces the cursor mark, or is appended without one, up to 20 characters.
void type_character(char c)
{
    SLOT_List.typed = 1;
    char *name = current_record().name;
    const size_t n = strnlen(name, SAVE_NAME_BYTES - 1);
    if (n <= size_t(NAME_LIMIT)) {
        if (n > 0 && name[n - 1] == '_') {
            name[n - 1] = c;
        } else if (n < size_t(NAME_LIMIT)) {
            name[n] = c;
            name[n + 1] = '\0';
        }
    }
    SLOT_List.cursor_phase = 1;
}

// Backspace held in the save list: the mark, then the last character, go.
void erase_character()
{
    char *name = current_record().name;
    if (!is_free(current_record())) {
        remove_mark(name);
        const size_t n = strnlen(name, SAVE_NAME_BYTES - 1);
        if (n > 0) {
            name[n - 1] = '\0';
        }
        SLOT_List.typed = 1;
    }
    SLOT_List.cursor_phase = 1;
}

// Prints row i with the format for its state; the name is always an argument, never a format.
void draw_row(int32_t i, uint8_t dim, bool save_list, bool current)
{
    const MENU_LayoutRecord &l = MENU_Layout;
    const SAVE_Slot &slot = SAVE_Slots[i];
    const bool locked = slot.locked != 0;
    const int32_t x = (l.virtual_width - 250) / l.h_divisor - (locked ? 9 / l.h_divisor : 0);
    const int32_t y = i * (20 / l.v_divisor) + (50 / l.v_divisor) * 2;
    const int32_t number = i + 1;
    const bool tenth = number == SAVE_SLOT_COUNT;
    char name[SAVE_NAME_BYTES];
    std::memcpy(name, slot.name, sizeof name);
    name[SAVE_NAME_BYTES - 1] = '\0';
    if (is_free(slot) && save_list && current) {
        if (locked) {
            TXT_PrintShaded(x, y, 1, dim, "*%d.      ", number);
        } else {
            TXT_PrintShaded(x, y, 1, dim, "%d.      ", number);
        }
    } else if (is_free(slot)) {
        if (locked) {
            TXT_PrintShaded(x, y, 1, dim, tenth ? "*%d. Empty" : "*%d.  Empty", number);
        } else {
            TXT_PrintShaded(x, y, 1, dim, tenth ? "%d. Empty" : "%d.  Empty", number);
        }
    } else if (save_list) {
        if (locked) {
            TXT_PrintShaded(x, y, 1, dim, tenth ? "*%d. %s " : "*%d.  %s ", number, name);
        } else {
            TXT_PrintShaded(x, y, 1, dim, tenth ? "%d. %s " : "%d.  %s ", number, name);
        }
    } else if (locked) {
        TXT_PrintShaded(x, y, 1, dim, tenth ? "*%d. %s" : "*%d.  %s", number, name);
    } else {
        TXT_PrintShaded(x, y, 1, dim, tenth ? "%d. %s" : "%d.  %s", number, name);
    }
}

// The list's notice, under its last row, while it lasts.
void draw_notice()
{
    if (SLOT_Notice == nullptr || SLOT_NoticeDraws <= 0) {
        SLOT_Notice = nullptr;
        return;
    }
    const MENU_LayoutRecord &l = MENU_Layout;
    // Under the rows' column, moved left as far as the screen's right edge asks.
    const int32_t right = (l.virtual_width - 10) / l.h_divisor;
    // Measured in the font the printer draws: below 640 pixels it takes the smaller one, two up.
    const int32_t width = TXT_MeasureWidth(SCR_Width < 640 ? 3 : 1, "%s", SLOT_Notice);
    int32_t x = (l.virtual_width - 250) / l.h_divisor;
    x = x + width > right ? right - width : x;
    const int32_t y = SAVE_SLOT_COUNT * (20 / l.v_divisor) + (50 / l.v_divisor) * 2 + 10 / l.v_divisor;
    TXT_PrintShaded(x, y, 1, 0, "%s", SLOT_Notice);
    SLOT_NoticeDraws--;
}

// The automatic save went wrong: the player sees it in play, the developer on the standard error.
void autosave_failed(const char *why)
{
    SCR_SetMessage(TEXT_AUTOSAVE_FAILED, 90.0f);
    char line[160];
    std::snprintf(line, sizeof line, "Kalder: the automatic save failed: %s\n", why);
    PLAT_WriteStderr(line);
}

} // namespace

int32_t SLOT_FindLatest(int32_t saving)
{
    // The first of the largest stamps above 0 wins; slot 0 when no slot is stamped.
    int32_t chosen = 0;
    int32_t largest = 0;
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        if ((saving == 0 || slot.locked == 0) && slot.stamp > largest) {
            largest = slot.stamp;
            chosen = i;
        }
    }
    const SAVE_Slot &slot = SAVE_Slots[chosen];
    if (saving != 0) {
        copy_name(SLOT_EditCopy, slot.name);
    }
    SAVE_ReadThumbnailOf(chosen);
    // A table found damaged and rebuilt is told once, in the first load list.
    SLOT_Notice = nullptr;
    SLOT_NoticeDraws = 0;
    if (saving == 0 && SAVE_TableRebuilt != 0) {
        SAVE_TableRebuilt = 0;
        SLOT_Notice = TEXT_REBUILT;
        SLOT_NoticeDraws = NOTICE_WHILE_OPEN;
    }
    SLOT_List.current = chosen;
    SLOT_List.finished = 0;
    SLOT_List.success = 0;
    SLOT_List.cancelled = 0;
    SLOT_List.cursor_phase = 1;
    return slot.locked != 0 ? 1 : 2;
}

int32_t SLOT_DrawList(int32_t saving)
{
    SLOT_List.save_mode = saving;
    const int32_t current = current_slot();
    draw_notice();
    if (SLOT_List.finished == 0) {
        const bool save_list = saving != 0;
        if (save_list) {
            // The cursor mark shows on every other draw.
            if (SLOT_List.cursor_phase == 0) {
                remove_mark(SAVE_Slots[current].name);
                SLOT_List.cursor_phase = 1;
            } else {
                append_mark(SAVE_Slots[current].name);
                SLOT_List.cursor_phase = 0;
            }
        }
        for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
            draw_row(i, i == current ? 0 : 1, save_list, i == current);
        }
        return current;
    }
    if (SLOT_List.success == 0) {
        return current;
    }
    // The closing blink: the chosen row lit on even counts, dimmed on odd ones.
    SLOT_List.blink++;
    if (SLOT_List.blink > BLINK_DRAWS) {
        MENU_PlaySound(SOUND_LEAVE);
        SLOT_List.success = 0;
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        const bool lit = i == current && !is_free(SAVE_Slots[i]) && SLOT_List.blink % 2 == 0;
        draw_row(i, lit ? 0 : 1, false, i == current);
    }
    return current;
}

int32_t SLOT_EditName()
{
    SLOT_ListState &list = SLOT_List;
    const bool save_list = list.save_mode != 0;
    int32_t result = 0;
    bool moved = false;
    current_slot();

    if (CTRL_FreshlyPressed(CTRL_K2)) {
        list.finished = 1;
        list.success = 0;
        list.typed = 0;
        list.cancelled = 1;
        if (save_list) {
            char *name = current_record().name;
            std::memcpy(name, SLOT_EditCopy, SAVE_NAME_BYTES);
            name[SAVE_NAME_BYTES - 1] = '\0';
            remove_mark(name);
        }
        MENU_PlaySound(SOUND_LEAVE);
        moved = true;
    }
    if (CTRL_WordPressed(MENU_State.tab_button)) {
        result = toggle_lock();
    }
    if (CTRL_FreshlyPressed(CTRL_UP) && list.typed == 0) {
        result = move(-1);
        moved = true;
    }
    if (CTRL_FreshlyPressed(CTRL_DOWN) && list.typed == 0) {
        result = move(1);
        moved = true;
    }
    if (GAME_LastKey == 0 || moved) {
        return result;
    }

    if (save_list && (INP_KeyTable[VK_BACK] & INP_KEY_HELD) != 0) {
        erase_character();
    }
    const bool validate = CTRL_WordPressed(MENU_State.return_button) || (!save_list && CTRL_FreshlyPressed(CTRL_K1));
    if (validate) {
        result = save_list ? save_current() : load_current();
    }
    if (save_list && GAME_LastKey >= 0x20 && GAME_LastKey <= 0x7E) {
        // The key code is the character: letters arrive as capitals, Space as a blank.
        type_character(char(GAME_LastKey));
    }
    return result;
}

void SLOT_AutoSave(const char *name)
{
    char title[SAVE_NAME_BYTES];
    const char *found = name != nullptr ? PRJ_FindTitle(name) : nullptr;
    copy_name(title, found != nullptr ? found : name != nullptr ? name : "");

    // Stamps start above 0: a slot stamped 0 counts as empty. A table stamped up to the top of the
    // range (damaged) is numbered 1..n first, so that the new stamp stays the most recent.
    int32_t largest = largest_stamp();
    if (largest == INT32_MAX) {
        SAVE_SortSlots();
        largest = largest_stamp();
    }

    // The project's own slot or a free one, in slot order; else the oldest unlocked slot.
    int32_t chosen = -1;
    for (int32_t i = 0; i < SAVE_SLOT_COUNT && chosen < 0; i++) {
        const SAVE_Slot &slot = SAVE_Slots[i];
        if (is_free(slot) || (slot.locked == 0 && std::strncmp(slot.name, title, SAVE_NAME_BYTES) == 0)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
            const SAVE_Slot &slot = SAVE_Slots[i];
            if (slot.locked == 0 && (chosen < 0 || slot.stamp < SAVE_Slots[chosen].stamp)) {
                chosen = i;
            }
        }
    }
    if (chosen < 0) {
        return; // every slot is locked: there is nowhere to save
    }

    // A game that could not be written leaves its slot as it was: the table never lists a save that
    // is not on the disk, and the save before it keeps its stamp.
    SAVE_Slot &slot = SAVE_Slots[chosen];
    const SAVE_Slot before = slot;
    copy_name(slot.name, title);
    slot.stamp = largest + 1;
    if (SAVE_WriteGameOf(chosen) != 0) {
        slot = before;
        autosave_failed("its game file cannot be written");
        return;
    }
    // A table that fails to write keeps the new entry in memory: its game is on the disk, and the
    // next table written lists it. The sort moves the slot: its file number finds it again.
    const int32_t number = slot.file_number;
    if (SAVE_WriteSlots() != 0) {
        autosave_failed("the save list cannot be written");
    }
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (SAVE_Slots[i].file_number == number) {
            SAVE_WriteThumbnailOf(i);
            break;
        }
    }
}
