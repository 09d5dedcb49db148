// The built-in level editor's frame: the per-frame entry, the key commands and the screen scheduler.
// Nothing in the game enters it; the developer tools (kdev edit, kshow edit) do.
#pragma once
#include <cstdint>

#include "core/edt_words.h"

struct LevelRecord;

// The editor's screens, in the order the scheduler serves them: the first open one runs each frame.
enum EDT_Screen : int32_t {
    EDT_PROJECT_MESH_PICK,      // mesh picker for the project's mesh name
    EDT_ADVLINK_FILM_PICK,      // film picker for the edited adventure link's film
    EDT_NEW_ADVLINK,
    EDT_EDIT_ADVLINK,
    EDT_DELETE_ADVLINK,
    EDT_STORE_ADVLINK,          // then store project
    EDT_ADVLINK_OBJECT1_PICK,   // the chosen object's index into the adventure link's first object
    EDT_ADVLINK_OBJECT2_PICK,   // ... its second object
    EDT_ADVLINK_BOX1_PICK,      // ... its first box
    EDT_ADVLINK_BOX2_PICK,      // ... its second box
    EDT_NEW_OBJECT,             // then the object's mesh picker
    EDT_EDIT_OBJECT,
    EDT_OBJECT_MESH_PICK,       // a name other than "EMPTY": store object and reload the chosen project
    EDT_OBJECT_SYMBOL_PICK,
    EDT_STORE_OBJECT,           // then store project
    EDT_DELETE_OBJECT,
    EDT_NEW_LINK,
    EDT_EDIT_LINK,
    EDT_DELETE_LINK,
    EDT_STORE_LINK,             // then store project
    EDT_LINK_SCENE,             // "LINK SCENE": the project picker into the link's target
    EDT_LINK_CONDITION_PICK,    // mesh picker for the link's condition object; then modified
    EDT_NEW_BOX,
    EDT_EDIT_BOX,
    EDT_STORE_BOX,              // then store project
    EDT_DELETE_BOX,
    EDT_ADD_POINT,
    EDT_REMOVE_POINT,
    EDT_PROJECT_FILM_PICK,
    EDT_NEW_PROJECT,
    EDT_DELETE_PROJECT,         // then modified
    EDT_STORE_PROJECT,          // then modified
    EDT_EDIT_PROJECT,           // a chosen project is made current and loaded
    EDT_RELOAD,                 // the chosen project made current and loaded
    EDT_ANIM_TEXTURE_PICK,      // texture pickers for the project's three texture names
    EDT_SCROLL_TEXTURE_PICK,
    EDT_FLOW_TEXTURE_PICK,
    EDT_ANIM_FILM_PICK,         // animation-film picker for the project's animation name
    EDT_SCREEN_COUNT
};

// One flag a screen, 1 while it is open; each screen clears its own when it closes.
extern int32_t EDT_ScreenOpen[EDT_SCREEN_COUNT];
// The screen the last frame served, -1 when none was: what the developer tools print.
extern int32_t EDT_LastServed;
// The project record chosen in the project picker (a record of the editor table), or null.
extern LevelRecord *EDT_ChosenProject;

// The editor's frame, called by the developer tools' frame hook after the scene was drawn into the
// back buffer: captures, draws the edited box and, in editor mode, the cursor, the screen served or
// the title and the panel.
void EDT_Frame();
// Maps the frame's last key to a command (opens a screen or copies a record). Shift with a key of the
// same column opens the screens that have no key of their own.
void EDT_HandleKeys();
// The keys, then the first open screen: 1 when a screen was served this frame, 0 otherwise (the live
// colour values are then taken again from the current project).
int32_t EDT_RunScreens();

// Called once by the developer tools as they enter the editor: the editor table from the database in
// memory, no screen open, no chosen project, the edited records blank.
void EDT_Enter();
// Called as the developer tools' session ends: with EDT_Modified set, the editor table is packed and
// written over kalder.dat through a temporary file, then read back. 1 when the file holds what was
// packed ("Database saved"), 0 when not ("Database not saved": the old file stays when the write
// failed, EDT_Modified stays 1), -1 when nothing was modified.
int32_t EDT_SaveDatabase();
// The game path of the kalder.dat the session reads and saves (set by EDT_Enter): the developer tools
// read the saved file back from it to list what changed.
const char *EDT_DatabaseFile();
// The developer's report of that result: "Database saved", "Database not saved", or null.
const char *EDT_SaveMessage(int32_t result);
