// The built-in level editor's frame: the per-frame entry, the key table and the screen scheduler (see
// edt.h). The developer tools enter it; the game never does.
#include "editor/edt.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/game_frame.h"
#include "core/inp.h"
#include "editor/edt_draw.h"
#include "editor/edt_panel.h"
#include "editor/edt_pick.h"
#include "editor/edt_records.h"
#include "editor/edt_tools.h"
#include "interface/spr.h"
#include "plat/files.h"
#include "interface/txt.h"
#include "world/actor.h"
#include "world/prj.h"
#include "world/prj_load.h"

int32_t EDT_ScreenOpen[EDT_SCREEN_COUNT];
LevelRecord *EDT_ChosenProject;
int32_t EDT_LastServed = -1;

namespace {

constexpr int VK_SHIFT = 0x10;
constexpr uint32_t VK_LSHIFT = 0xA0;
constexpr uint32_t VK_RSHIFT = 0xA1;

// Where the database was read: the folder current when the editor was entered. The session may end
// after the game's shutdown has gone back to the installation folder.
char database_file[300] = "kalder.dat";
char database_temporary[300] = "kalder.tmp";

// A key either opens a screen or copies a record at once.
struct KeyCommand {
    uint8_t code;
    int32_t screen; // -1: the copy below
    void (*copy)();
};

// The key commands: the letters in columns of new, edit and store per kind (project, object, link,
// box, adventure link), the digits for pickers and points, and the clipboards on their odd codes.
constexpr KeyCommand kKeyTable[] = {
    {0x41, EDT_NEW_PROJECT, nullptr},
    {0x51, EDT_EDIT_PROJECT, nullptr},
    {0x57, EDT_STORE_PROJECT, nullptr},
    {0x5A, EDT_NEW_OBJECT, nullptr},
    {0x53, EDT_EDIT_OBJECT, nullptr},
    {0x58, EDT_STORE_OBJECT, nullptr},
    {0x45, EDT_NEW_LINK, nullptr},
    {0x44, EDT_EDIT_LINK, nullptr},
    {0x43, EDT_STORE_LINK, nullptr},
    {0x52, EDT_NEW_BOX, nullptr},
    {0x46, EDT_EDIT_BOX, nullptr},
    {0x56, EDT_STORE_BOX, nullptr},
    {0x54, EDT_NEW_ADVLINK, nullptr},
    {0x47, EDT_EDIT_ADVLINK, nullptr},
    {0x42, EDT_STORE_ADVLINK, nullptr},
    {0x31, EDT_PROJECT_FILM_PICK, nullptr},
    {0x32, EDT_OBJECT_MESH_PICK, nullptr},
    {0x33, EDT_LINK_SCENE, nullptr},
    {0x34, EDT_ADD_POINT, nullptr},
    {0x35, EDT_REMOVE_POINT, nullptr},
    {0x36, EDT_OBJECT_SYMBOL_PICK, nullptr},
    {0x3F, -1, EDT_CopyProject},
    {0x2E, -1, EDT_PasteProject},
    {0x2F, -1, EDT_CopyObject},
    {0xF5, -1, EDT_PasteObject},
    {0x25, -1, EDT_CopyBox},
    {0xE6, -1, EDT_PasteBox},
    {0x3A, -1, EDT_CopyLink},
    {0x21, -1, EDT_PasteLink},
};
static_assert(sizeof kKeyTable / sizeof kKeyTable[0] == 29);

// The capture switches, which nothing else sets: one capture at the next frame, or one every frame.
void capture_once() { EDT_CaptureOnce = 1; }
void flip_continuous_capture() { EDT_CaptureContinuous = EDT_CaptureContinuous == 1 ? 0 : 1; }

// With Shift, the screens that have no key of their own, on the keys of the same column: the
// deletes under the edits, the adventure link's pickers under its letters, the project's other
// pickers under the digits; and the capture switches on P (one frame) and O (every frame, on and off).
constexpr KeyCommand kShiftTable[] = {
    {0x51, EDT_DELETE_PROJECT, nullptr},
    {0x53, EDT_DELETE_OBJECT, nullptr},
    {0x44, EDT_DELETE_LINK, nullptr},
    {0x46, EDT_DELETE_BOX, nullptr},
    {0x47, EDT_DELETE_ADVLINK, nullptr},
    {0x31, EDT_ADVLINK_FILM_PICK, nullptr},
    {0x32, EDT_LINK_CONDITION_PICK, nullptr},
    {0x33, EDT_PROJECT_MESH_PICK, nullptr},
    {0x54, EDT_ADVLINK_OBJECT1_PICK, nullptr},
    {0x59, EDT_ADVLINK_OBJECT2_PICK, nullptr},
    {0x55, EDT_ADVLINK_BOX1_PICK, nullptr},
    {0x49, EDT_ADVLINK_BOX2_PICK, nullptr},
    {0x35, EDT_ANIM_TEXTURE_PICK, nullptr},
    {0x36, EDT_SCROLL_TEXTURE_PICK, nullptr},
    {0x37, EDT_FLOW_TEXTURE_PICK, nullptr},
    {0x38, EDT_ANIM_FILM_PICK, nullptr},
    {0x50, -1, capture_once},
    {0x4F, -1, flip_continuous_capture},
};

const KeyCommand *look_up(const KeyCommand *table, size_t count, uint32_t code)
{
    for (size_t i = 0; i < count; i++) {
        if (table[i].code == code) {
            return &table[i];
        }
    }
    return nullptr;
}

// A file picker into a field: the scanner refills the shared list, the picker runs a frame.
int32_t pick_file(void (*scan)(), EDT_Picker &picker, char *field, size_t size)
{
    scan();
    picker.open = 1;
    EDT_RunPicker(&picker, field, size);
    return picker.open;
}

// A file picker into a text field of the edited project; a choice reaches the live record too.
int32_t pick_project_file(void (*scan)(), EDT_Picker &picker, char (LevelRecord::*field)[16])
{
    scan();
    picker.open = 1;
    if (EDT_RunPicker(&picker, EDT_EditedProject.*field, sizeof(EDT_EditedProject.*field)) != 0) {
        std::memcpy(PRJ_Current->*field, EDT_EditedProject.*field, sizeof(PRJ_Current->*field));
    }
    return picker.open;
}

bool is_empty_name(const char *field, size_t size)
{
    return strnlen(field, size) == 5 && std::memcmp(field, "EMPTY", 5) == 0;
}

// Serves one screen for a frame; its flag's new value.
int32_t serve(int32_t screen)
{
    switch (screen) {
    case EDT_PROJECT_MESH_PICK:
        return pick_project_file(EDT_ScanMeshes, EDT_MeshPicker, &LevelRecord::hero_model);
    case EDT_ADVLINK_FILM_PICK:
        return pick_file(EDT_ScanFilms, EDT_FilmPicker, EDT_EditedAdventureLink.film,
                         sizeof EDT_EditedAdventureLink.film);
    case EDT_NEW_ADVLINK:
        return EDT_NewAdventureLink();
    case EDT_EDIT_ADVLINK:
        return EDT_EditAdventureLink();
    case EDT_DELETE_ADVLINK:
        return EDT_DeleteAdventureLink();
    case EDT_STORE_ADVLINK:
        EDT_StoreAdventureLink();
        EDT_ScreenOpen[EDT_STORE_PROJECT] = 1;
        return 0;
    case EDT_ADVLINK_OBJECT1_PICK:
        return EDT_PickAdventureLinkObject(&EDT_EditedAdventureLink.element_a);
    case EDT_ADVLINK_OBJECT2_PICK:
        return EDT_PickAdventureLinkObject(&EDT_EditedAdventureLink.element_b);
    case EDT_ADVLINK_BOX1_PICK:
        return EDT_PickAdventureLinkBox(&EDT_EditedAdventureLink.zone);
    case EDT_ADVLINK_BOX2_PICK:
        return EDT_PickAdventureLinkBox(&EDT_EditedAdventureLink.element_a2);
    case EDT_NEW_OBJECT:
        EDT_NewObject();
        EDT_ScreenOpen[EDT_OBJECT_MESH_PICK] = 1;
        return 0;
    case EDT_EDIT_OBJECT:
        return EDT_EditObject();
    case EDT_OBJECT_MESH_PICK: {
        const int32_t open =
            pick_file(EDT_ScanMeshes, EDT_MeshPicker, EDT_EditedObject.file, sizeof EDT_EditedObject.file);
        // Without a chosen project there is nothing to reload: the object is stored all the same.
        if (open == 0 && !is_empty_name(EDT_EditedObject.file, sizeof EDT_EditedObject.file)) {
            EDT_StoreObject();
            if (EDT_ChosenProject != nullptr) {
                EDT_ScreenOpen[EDT_RELOAD] = 1;
            }
        }
        return open;
    }
    case EDT_OBJECT_SYMBOL_PICK:
        return pick_file(EDT_ScanSymbols, EDT_SymbolPicker, EDT_EditedObject.symbol_file,
                         sizeof EDT_EditedObject.symbol_file);
    case EDT_STORE_OBJECT:
        EDT_StoreObject();
        EDT_ScreenOpen[EDT_STORE_PROJECT] = 1;
        return 0;
    case EDT_DELETE_OBJECT:
        return EDT_DeleteObject();
    case EDT_NEW_LINK:
        return EDT_NewLink();
    case EDT_EDIT_LINK:
        return EDT_EditLink();
    case EDT_DELETE_LINK:
        return EDT_DeleteLink();
    case EDT_STORE_LINK:
        EDT_StoreLink();
        EDT_ScreenOpen[EDT_STORE_PROJECT] = 1;
        return 0;
    case EDT_LINK_SCENE:
        return EDT_LinkScene();
    case EDT_LINK_CONDITION_PICK: {
        const int32_t open = pick_file(EDT_ScanMeshes, EDT_MeshPicker, EDT_EditedLink.condition_object,
                                       sizeof EDT_EditedLink.condition_object);
        if (open == 0) {
            EDT_Modified = 1;
        }
        return open;
    }
    case EDT_NEW_BOX:
        return EDT_NewBox();
    case EDT_EDIT_BOX:
        return EDT_EditBox();
    case EDT_STORE_BOX:
        EDT_StoreBox();
        EDT_ScreenOpen[EDT_STORE_PROJECT] = 1;
        return 0;
    case EDT_DELETE_BOX:
        return EDT_DeleteBox();
    case EDT_ADD_POINT:
        EDT_AddPoint();
        return 0;
    case EDT_REMOVE_POINT:
        EDT_RemovePoint();
        return 0;
    case EDT_PROJECT_FILM_PICK:
        return pick_project_file(EDT_ScanFilms, EDT_FilmPicker, &LevelRecord::film_name);
    case EDT_NEW_PROJECT:
        return EDT_NewProject();
    case EDT_DELETE_PROJECT: {
        const int32_t open = EDT_DeleteProject();
        if (open == 0) {
            EDT_Modified = 1;
        }
        return open;
    }
    case EDT_STORE_PROJECT:
        EDT_StoreProject();
        EDT_Modified = 1;
        return 0;
    case EDT_EDIT_PROJECT:
        return EDT_EditProject();
    case EDT_RELOAD:
        if (EDT_ChosenProject != nullptr) {
            PRJ_MakeCurrent(EDT_ChosenProject);
            EDT_EditedProject = *EDT_ChosenProject;
            PRJ_PendingFlag = 1;
        }
        return 0;
    case EDT_ANIM_TEXTURE_PICK:
        return pick_project_file(EDT_ScanTextures, EDT_TexturePicker, &LevelRecord::anim_texture);
    case EDT_SCROLL_TEXTURE_PICK:
        return pick_project_file(EDT_ScanTextures, EDT_TexturePicker, &LevelRecord::scroll_texture);
    case EDT_FLOW_TEXTURE_PICK:
        return pick_project_file(EDT_ScanTextures, EDT_TexturePicker, &LevelRecord::flow_texture);
    case EDT_ANIM_FILM_PICK:
        return pick_project_file(EDT_ScanAnimFilms, EDT_AnimPicker, &LevelRecord::anim_film);
    default:
        return 0;
    }
}

// Shift counts while it is held, and also in the round in which it was let go: a Shift+key struck
// quickly can have Shift's release arrive with the key's press, after the round that saw Shift go down.
bool shift_down() { return (INP_KeyTable[VK_SHIFT] & (INP_KEY_HELD | INP_KEY_UP)) != 0; }

// The key of this round's command. A round posts its keys in code order, so a key that went down in
// the same round as Shift comes before Shift's sided code (0xA0 left, 0xA1 right), which is then the
// last key: the key meant is the last other one that went down in the round.
uint32_t command_key()
{
    const uint32_t last = GAME_LastKey;
    if (last != VK_LSHIFT && last != VK_RSHIFT) {
        return last;
    }
    for (uint32_t code = 0xF5; code >= 0x21; code--) {
        if (code != VK_LSHIFT && code != VK_RSHIFT && (INP_KeyTable[code] & INP_KEY_DOWN) != 0) {
            return code;
        }
    }
    return last;
}

// The saved file read back: 1 when it holds exactly the bytes written, so that "Database saved" is
// never said of a file that does not hold the edits.
bool file_holds(const char *path, const uint8_t *bytes, int32_t size)
{
    static uint8_t back[PRJ_DATABASE_SIZE + 1];
    const int32_t handle = FILE_TryOpen(path, O_RDONLY | O_BINARY);
    if (handle < 0) {
        return false;
    }
    int32_t got = 0;
    while (got < int32_t(sizeof back)) {
        const int32_t n = FILE_TryRead(handle, back + got, uint32_t(int32_t(sizeof back) - got));
        if (n <= 0) {
            break;
        }
        got += n;
    }
    FILE_TryClose(handle);
    return got == size && std::memcmp(back, bytes, size_t(size)) == 0;
}

} // namespace

void EDT_HandleKeys()
{
    // Codes below 0x21 wrap round to large values and go with those above 0xF5.
    const uint32_t k = command_key() - 0x21u;
    if (k > 0xD4u) {
        return;
    }
    const uint32_t code = k + 0x21u;
    const KeyCommand *command = nullptr;
    if (shift_down()) {
        command = look_up(kShiftTable, sizeof kShiftTable / sizeof kShiftTable[0], code);
    }
    if (command == nullptr) {
        command = look_up(kKeyTable, sizeof kKeyTable / sizeof kKeyTable[0], code);
    }
    if (command == nullptr) {
        return;
    }
    if (command->screen >= 0) {
        EDT_ScreenOpen[command->screen] = 1;
    } else {
        command->copy();
    }
}

int32_t EDT_RunScreens()
{
    EDT_HandleKeys();
    for (int32_t screen = 0; screen < EDT_SCREEN_COUNT; screen++) {
        if (EDT_ScreenOpen[screen] != 0) {
            EDT_LastServed = screen;
            EDT_ScreenOpen[screen] = serve(screen);
            return 1;
        }
    }
    EDT_LastServed = -1;
    PRJ_ApplyColours(PRJ_Current);
    return 0;
}

void EDT_Frame()
{
    if (EDT_CaptureContinuous == 1 || EDT_CaptureOnce == 1) {
        EDT_CaptureScreen();
        EDT_CaptureOnce = 0;
    }
    EDT_DrawEditBox();
    if (EDT_Active == 0) {
        return;
    }
    ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    hero.life = 100.0f;
    hero.second_gauge = 100.0f;
    hero.air = 100.0f;
    EDT_DrawEditBox();
    EDT_DrawLinkBoxes();
    SPR_DrawSprite(10, 1, GAME_RawInput.pointer_x, GAME_RawInput.pointer_y);
    GAME_RawInput.pointer_y += 6;
    if (EDT_RunScreens() == 0) {
        TXT_DrawString("Kalder Editor", 20, 20, 0, 0);
        EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    }
    GAME_RawInput.pointer_y -= 6;
}

void EDT_Enter()
{
    PRJ_UnpackEditorTable();
    for (int32_t &open : EDT_ScreenOpen) {
        open = 0;
    }
    for (EDT_Picker *picker : {&EDT_ProjectPicker, &EDT_ObjectPicker, &EDT_LinkPicker, &EDT_BoxPicker,
                               &EDT_AdventureLinkPicker, &EDT_DeleteProjectPicker, &EDT_DeleteObjectPicker,
                               &EDT_DeleteLinkPicker, &EDT_DeleteBoxPicker, &EDT_DeleteAdventureLinkPicker,
                               &EDT_MeshPicker, &EDT_FilmPicker, &EDT_AnimPicker, &EDT_SymbolPicker,
                               &EDT_TexturePicker}) {
        picker->open = 0;
        picker->selected = -1;
        picker->first = 0;
    }
    EDT_ResetRecords();
    EDT_TakeProject();
    EDT_LastServed = -1;
    const int drive = PLAT_GetDrive();
    if (drive != 0) {
        const std::string folder = PLAT_GetDirectory(drive);
        std::snprintf(database_file, sizeof database_file, "%c:%s\\kalder.dat", drive, folder.c_str());
        std::snprintf(database_temporary, sizeof database_temporary, "%c:%s\\kalder.tmp", drive, folder.c_str());
    }
}

const char *EDT_DatabaseFile() { return database_file; }

int32_t EDT_SaveDatabase()
{
    if (EDT_Modified == 0) {
        return -1;
    }
    const int32_t size = PRJ_PackDatabase();
    if (size == 0 || FILE_WriteReplacing(database_file, database_temporary, PRJ_Database, uint32_t(size)) != 0 ||
        !file_holds(database_file, PRJ_Database, size)) {
        return 0;
    }
    EDT_Modified = 0;
    return 1;
}

const char *EDT_SaveMessage(int32_t result)
{
    return result > 0 ? "Database saved" : result == 0 ? "Database not saved" : nullptr;
}
