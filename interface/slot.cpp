// The save slots: which slot a load or save list opens on, and the automatic save of a project's
// scene start, the interface's one writer of saves. The list itself does not draw or edit yet: it
// shows nothing and is left, cancelled, on its first input pass, so that a caller opening it comes
// straight back.
#include "interface/slot.h"

#include <cstring>

#include "world/prj.h"

SLOT_ListState SLOT_List = {0, 0, 0, 0, 0, 0, 1, 0};
char SLOT_EditCopy[SAVE_NAME_BYTES];

namespace {

// Copies a name into a slot-sized field: at most 21 characters, the rest NUL.
void copy_name(char (&field)[SAVE_NAME_BYTES], const char *name)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, strnlen(name, sizeof field - 1));
}

bool is_free(const SAVE_Slot &slot) { return slot.name[0] == '\0'; }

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
    return 0;
}

int32_t SLOT_EditName()
{
    SLOT_List.finished = 1;
    SLOT_List.success = 0;
    SLOT_List.cancelled = 1;
    return 0;
}

void SLOT_AutoSave(const char *name)
{
    char title[SAVE_NAME_BYTES];
    const char *found = name != nullptr ? PRJ_FindTitle(name) : nullptr;
    copy_name(title, found != nullptr ? found : name != nullptr ? name : "");

    // Stamps start above 0: a slot stamped 0 counts as empty. A table stamped up to the top of the
    // range (damaged) is numbered 1..n first, so that the new stamp stays the most recent.
    int32_t largest = 0;
    for (const SAVE_Slot &slot : SAVE_Slots) {
        largest = slot.stamp > largest ? slot.stamp : largest;
    }
    if (largest == INT32_MAX) {
        SAVE_SortSlots();
        largest = 0;
        for (const SAVE_Slot &slot : SAVE_Slots) {
            largest = slot.stamp > largest ? slot.stamp : largest;
        }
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
        return;
    }
    // A table that fails to write keeps the new entry in memory: its game is on the disk, and the
    // next table written lists it. The sort moves the slot: its file number finds it again.
    const int32_t number = slot.file_number;
    SAVE_WriteSlots();
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        if (SAVE_Slots[i].file_number == number) {
            SAVE_WriteThumbnailOf(i);
            break;
        }
    }
}
