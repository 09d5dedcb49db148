// The editor's pickers: one shared list of entries filled by a builder (a record kind's list or a file
// scanner) before its picker runs, and the picker screen that scrolls it and chooses a name.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t EDT_PICK_CAPACITY = 512;
inline constexpr size_t EDT_PICK_NAME_SIZE = 64;
inline constexpr size_t EDT_PICK_SECOND_SIZE = 17; // 16 characters and the end

struct EDT_PickEntry {
    char name[EDT_PICK_NAME_SIZE];     // terminated; a longer file name is cut here and marked
    char second[EDT_PICK_SECOND_SIZE]; // terminated
    uint8_t overlong;                  // the name did not fit: it can be shown, never chosen
};

// The files found, then one row "(more files)" when a scanner found more than the list holds.
extern EDT_PickEntry EDT_PickList[EDT_PICK_CAPACITY + 1];
extern int32_t EDT_PickCount; // entries, the "(more files)" row not counted
extern int32_t EDT_PickMore; // 1 when a scanner found more files than the list holds

// One picker: its title, its bound on the selection (0: none), one column (file pickers) or two
// (record pickers), and its own open flag, selection (-1 none) and first shown row.
struct EDT_Picker {
    const char *title;
    int32_t bound;
    int32_t files;
    int32_t open;
    int32_t selected;
    int32_t first;
};

// The pickers.
extern EDT_Picker EDT_ProjectPicker;
extern EDT_Picker EDT_ObjectPicker;
extern EDT_Picker EDT_LinkPicker;
extern EDT_Picker EDT_BoxPicker;
extern EDT_Picker EDT_AdventureLinkPicker;
extern EDT_Picker EDT_DeleteProjectPicker;
extern EDT_Picker EDT_DeleteObjectPicker;
extern EDT_Picker EDT_DeleteLinkPicker;
extern EDT_Picker EDT_DeleteBoxPicker;
extern EDT_Picker EDT_DeleteAdventureLinkPicker;
extern EDT_Picker EDT_MeshPicker;
extern EDT_Picker EDT_FilmPicker;
extern EDT_Picker EDT_AnimPicker;
extern EDT_Picker EDT_SymbolPicker;
extern EDT_Picker EDT_TexturePicker;

// Empties the list; EDT_PickAdd appends (name bounded by nameSize, second text cut to 16 characters).
void EDT_PickClear();
void EDT_PickAdd(const char *name, size_t nameSize, const char *second, size_t secondSize);

// The file scanners: meshes ("data\3dc\*.3dc", then *.dan, then *.dsn), films ("data\hnm\*.mib" then
// *.Hnm), animation films ("data\anim\*.hnm"), symbol files ("data\sym\*.sym"), and the names of the
// scene's texture slots in use.
void EDT_ScanMeshes();
void EDT_ScanFilms();
void EDT_ScanAnimFilms();
void EDT_ScanSymbols();
void EDT_ScanTextures();

// One frame of a picker over the list as built: draws it, reads the pointer and the keys, and closes
// (open 0) on a choice, on "EXIT", on Escape or Space. A choice copies the selected name into dest
// (destSize bytes, filled without an end when it fits exactly); a name longer than dest, or no
// selection, leaves dest as it was. 1 on the frame a name was copied. A picker that closes forgets its
// selection and its scrolling.
int32_t EDT_RunPicker(EDT_Picker *picker, char *dest, size_t destSize);

// Draws data text (a record or file name, at most size bytes) as it stands: its '%' are not formats.
void EDT_DrawName(const char *text, size_t size, int32_t x, int32_t y, int32_t font);
