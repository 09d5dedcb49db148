// The save slots: the list of ten slots as text rows, where the player picks a game to load or a slot
// to save into, and the automatic save a project may ask for when its scene starts.
#pragma once
#include <cstdint>

#include "world/save.h"

// The list's state between two passes: left (finished), left after a save or load (success), left
// with Escape (cancelled), the current slot, the list's mode, whether a name was typed, the cursor
// mark's phase and the closing blink.
struct SLOT_ListState {
    int32_t finished;
    int32_t success;
    int32_t cancelled;
    int32_t current;
    int32_t save_mode;
    int32_t typed;
    int32_t cursor_phase;
    int32_t blink;
};
extern SLOT_ListState SLOT_List;

// The current slot's name as the save list edits it: at most 21 characters and a NUL.
extern char SLOT_EditCopy[SAVE_NAME_BYTES];
// A line the list shows under its rows (a failed lock, a rebuilt table) and the draws it has left.
extern const char *SLOT_Notice;
extern int32_t SLOT_NoticeDraws;

// The list's opener (the title's "LOAD A GAME", the in-game menu): chooses the current slot (the most
// recent one; for a save the most recent unlocked one, its name into the edit copy), reads its
// thumbnail and starts the list; 1 when that slot is locked, else 2.
int32_t SLOT_FindLatest(int32_t saving);
// One drawing pass of the list, on every pass of its caller; returns the current slot.
int32_t SLOT_DrawList(int32_t saving);
// One input pass of the list, on every pass of its caller while the list is not finished; returns the
// message to show, 0 for none.
int32_t SLOT_EditName();

// From the scene start of a project whose entry mode asks for it, with the project's name: saves the
// game into the slot named after the project's title (rewriting it unless it is locked), else into a
// free slot, else into the oldest unlocked one. Nothing is saved when every slot is locked.
void SLOT_AutoSave(const char *name);
