// The editor's pickers (see edt_pick.h): the shared list, the file scanners and the picker screen.
#include "editor/edt_pick.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/game_frame.h"
#include "interface/txt.h"
#include "plat/time.h"
#include "world/tex.h"

// The extra entry gives the "(more files)" row a place at index EDT_PickCount, even when all 512
// entries are filled.
EDT_PickEntry EDT_PickList[EDT_PICK_CAPACITY + 1];

namespace {

// The list holds its files and, when a scanner found more, one row that says so.
constexpr const char *kMoreFiles = "(more files)";

// Eight rows, drawn from y 50 to y 120, match the click band of 51..129 in EDT_RunPicker.
constexpr int32_t kRows = 8;

void scan(const char *pattern)
{
    // Scanning stops at the first name that finds the list full, after setting the more flag. Each
    // name's whole length is passed, so EDT_PickAdd can tell when it has to cut the name.
    for (const std::string &name : FILE_List(pattern)) {
        if (EDT_PickCount >= EDT_PICK_CAPACITY) {
            EDT_PickMore = 1;
            return;
        }
        EDT_PickAdd(name.c_str(), name.size(), name.c_str(), name.size());
    }
}

// The row that tells of files left out, after the 512 listed.
void add_more_row()
{
    if (EDT_PickMore != 0) {
        // The row goes into the slot after the last entry. EDT_PickCount does not count it, and it
        // is marked overlong so that choose refuses it.
        EDT_PickEntry &row = EDT_PickList[EDT_PickCount];
        std::snprintf(row.name, sizeof row.name, "%s", kMoreFiles);
        row.second[0] = '\0';
        row.overlong = 1;
    }
}

int32_t rows_listed() { return EDT_PickCount + (EDT_PickMore != 0 ? 1 : 0); }

// The highest index a selection may take, plus one.
int32_t selection_limit(const EDT_Picker &picker)
{
    const int32_t count = rows_listed();
    // A bound below the row count limits selection to the first bound rows: with a bound of 8 and
    // 12 rows listed, indices 0..7 can be selected. A bound of 0, or one at or above the count,
    // allows every row.
    return picker.bound > 0 && picker.bound < count ? picker.bound : count;
}

void close_picker(EDT_Picker *picker)
{
    picker->open = 0;
    picker->selected = -1;
    picker->first = 0;
}

// The selected name into dest when it fits there (it may fill the field without an end).
int32_t choose(const EDT_Picker &picker, char *dest, size_t destSize)
{
    if (picker.selected < 0 || picker.selected >= rows_listed()) {
        return 0;
    }
    const EDT_PickEntry &entry = EDT_PickList[picker.selected];
    const size_t length = std::strlen(entry.name);
    // A name exactly destSize long is copied and fills dest with no end. A 13-byte name into a
    // 12-byte field is refused, and dest keeps its old text.
    if (entry.overlong != 0 || length > destSize) {
        return 0;
    }
    // The field is zeroed first, so a shorter name ends and no bytes of the old text remain.
    std::memset(dest, 0, destSize);
    std::memcpy(dest, entry.name, length);
    return 1;
}

void draw(const EDT_Picker &picker, const char *dest, size_t destSize)
{
    // The labels sit on the click bands tested in EDT_RunPicker: the title at or above 30 chooses,
    // "UP" is 41..49, "DOWN" is 131..139, and "EXIT" is 150..160.
    TXT_DrawString(picker.title, 20, 20, 0, 0);
    TXT_DrawString("UP", 20, 40, 0, 0);
    TXT_DrawString("DOWN", 20, 130, 0, 0);
    TXT_DrawString("EXIT", 20, 150, 0, 0);
    if (picker.selected >= 0 && picker.selected < rows_listed()) {
        const EDT_PickEntry &entry = EDT_PickList[picker.selected];
        EDT_DrawName(entry.name, sizeof entry.name, 150, 20, 1);
        // A file picker shows dest, the text currently held, under the selected name. A record
        // picker shows the selected entry's second text beside it.
        if (picker.files != 0) {
            EDT_DrawName(dest, destSize, 150, 30, 1);
        } else {
            EDT_DrawName(entry.second, sizeof entry.second, 300, 20, 1);
        }
    }
    for (int32_t i = picker.first; i < rows_listed() && i < picker.first + kRows; i++) {
        const int32_t y = 50 + 10 * (i - picker.first);
        EDT_DrawName(EDT_PickList[i].name, sizeof EDT_PickList[i].name, 80, y, 1);
        if (picker.files == 0) {
            EDT_DrawName(EDT_PickList[i].second, sizeof EDT_PickList[i].second, 160, y, 1);
        }
    }
}

} // namespace

int32_t EDT_PickCount;
int32_t EDT_PickMore;

// The fields are title, bound, files, open, selected and first; every picker starts closed, with
// nothing selected and no scroll.
EDT_Picker EDT_ProjectPicker = {"LOAD Project", 150, 0, 0, -1, 0};
EDT_Picker EDT_ObjectPicker = {"LOAD OBJET", 16, 0, 0, -1, 0};
EDT_Picker EDT_LinkPicker = {"LOAD LINK", 8, 0, 0, -1, 0};
EDT_Picker EDT_BoxPicker = {"LOAD BOX", 16, 0, 0, -1, 0};
EDT_Picker EDT_AdventureLinkPicker = {"LOAD LINKADVENTURE", 16, 0, 0, -1, 0};
EDT_Picker EDT_DeleteProjectPicker = {"DELETE Project DELETE Project DELETE ", 150, 0, 0, -1, 0};
EDT_Picker EDT_DeleteObjectPicker = {"DELETE OBJET DELETE OBJET DELETE ", 16, 0, 0, -1, 0};
EDT_Picker EDT_DeleteLinkPicker = {"DELETE LINK DELETE LINK DELETE ", 8, 0, 0, -1, 0};
// The box kind deletes under the object's title.
EDT_Picker EDT_DeleteBoxPicker = {"DELETE OBJET DELETE OBJET DELETE ", 16, 0, 0, -1, 0};
EDT_Picker EDT_DeleteAdventureLinkPicker = {"DELETE LINKADVENTURE DELETE LINKADVENTURE DELETE ", 16, 0, 0, -1, 0};
// A bound of 0 leaves the mesh and symbol file lists with no bound on selection.
EDT_Picker EDT_MeshPicker = {"LOAD MESH", 0, 1, 0, -1, 0};
EDT_Picker EDT_FilmPicker = {"LOAD FILM", 256, 1, 0, -1, 0};
EDT_Picker EDT_AnimPicker = {"LOAD ANIM", 64, 1, 0, -1, 0};
EDT_Picker EDT_SymbolPicker = {"LOAD SYMBOL", 0, 1, 0, -1, 0};
EDT_Picker EDT_TexturePicker = {"LOAD TEXTURE", 64, 1, 0, -1, 0};

void EDT_PickClear()
{
    // Only the counters are reset; the old entries stay in the array until they are overwritten.
    EDT_PickCount = 0;
    EDT_PickMore = 0;
}

void EDT_PickAdd(const char *name, size_t nameSize, const char *second, size_t secondSize)
{
    if (EDT_PickCount >= EDT_PICK_CAPACITY) {
        EDT_PickMore = 1;
        add_more_row();
        return;
    }
    EDT_PickEntry &entry = EDT_PickList[EDT_PickCount++];
    // The name's length is bounded by nameSize and at most 63 bytes are kept: a 70-byte file name
    // keeps 63 and is marked overlong, so it can be seen but not chosen.
    const size_t length = strnlen(name, nameSize);
    const size_t kept = length < sizeof entry.name - 1 ? length : sizeof entry.name - 1;
    std::memcpy(entry.name, name, kept);
    entry.name[kept] = '\0';
    entry.overlong = kept < length ? 1 : 0;
    // A secondSize of 0, as boxes give, leaves the second column empty.
    const size_t secondLength = strnlen(second, secondSize);
    const size_t secondKept = secondLength < sizeof entry.second - 1 ? secondLength : sizeof entry.second - 1;
    std::memcpy(entry.second, second, secondKept);
    entry.second[secondKept] = '\0';
}

void EDT_ScanMeshes()
{
    // The three patterns append in turn. Once the list is full, each later scan only sets the more
    // flag at its first file.
    EDT_PickClear();
    scan("data\\3dc\\*.3dc");
    scan("data\\3dc\\*.dan");
    scan("data\\3dc\\*.dsn");
    add_more_row();
}

void EDT_ScanFilms()
{
    EDT_PickClear();
    scan("data\\hnm\\*.mib");
    scan("data\\hnm\\*.Hnm");
    add_more_row();
}

void EDT_ScanAnimFilms()
{
    EDT_PickClear();
    scan("data\\anim\\*.hnm");
    add_more_row();
}

void EDT_ScanSymbols()
{
    EDT_PickClear();
    scan("data\\sym\\*.sym");
    add_more_row();
}

void EDT_ScanTextures()
{
    EDT_PickClear();
    // Each texture's name fills both columns. No "(more files)" row is added here unless
    // EDT_PickAdd finds the list full.
    for (const TEX_Slot &slot : TEX_Slots) {
        if (slot.flags != 0) {
            EDT_PickAdd(slot.name, sizeof slot.name, slot.name, sizeof slot.name);
        }
    }
}

int32_t EDT_RunPicker(EDT_Picker *picker, char *dest, size_t destSize)
{
    EDT_Picker &p = *picker;
    const int32_t count = rows_listed();
    // The scroll is clamped to 0..count-1 before drawing; with an empty list, count - 1 is -1, and
    // the second test brings it to 0.
    if (p.first > count - 1) {
        p.first = count - 1;
    }
    if (p.first < 0) {
        p.first = 0;
    }
    draw(p, dest, destSize);

    int32_t chosen = 0;
    // The button is tested as held rather than clicked, so holding it repeats the scroll each
    // frame, with 50 ms pauses setting the pace.
    if ((GAME_RawInput.buttons & GAME_BUTTON_1) != 0) {
        const int32_t y = GAME_RawInput.pointer_y;
        if (y >= 51 && y <= 129) {
            // With the pointer at y 51, (51 - 40) / 10 - 1 is 0, giving first + 0; at 129 it is
            // first + 7. An index outside the selection limit clears the selection to -1.
            const int32_t index = p.first + (y - 40) / 10 - 1;
            p.selected = index >= 0 && index < selection_limit(p) ? index : -1;
        } else if (y >= 41 && y <= 49) {
            // Scrolling past either end is allowed here; the clamp at the top of the next frame
            // brings it back.
            p.first--;
            PLAT_Sleep(50);
        } else if (y >= 131 && y <= 139) {
            p.first++;
            PLAT_Sleep(50);
        } else if (y <= 30) {
            // A press on the title band chooses and closes on the same frame.
            chosen = choose(p, dest, destSize);
            close_picker(picker);
            return chosen;
        } else if (y >= 150 && y <= 160) {
            // "EXIT" closes the picker without copying anything into dest.
            close_picker(picker);
            return 0;
        }
    }
    if (GAME_LastKey == 0x1B) {
        // The key is zeroed so no other code reads it again this frame. Escape closes without
        // choosing; Space chooses and closes.
        GAME_LastKey = 0;
        close_picker(picker);
    } else if (GAME_LastKey == 0x20) {
        GAME_LastKey = 0;
        chosen = choose(p, dest, destSize);
        close_picker(picker);
    }
    // Returns 0 while the picker stays open or when nothing was copied.
    return chosen;
}

void EDT_DrawName(const char *text, size_t size, int32_t x, int32_t y, int32_t font)
{
    // Every '%' doubled, so that the drawing prints it as it stands.
    char shown[2 * EDT_PICK_NAME_SIZE + 1];
    // The buffer is twice the name size plus one, so even 64 '%' signs, doubled to 128, fit with
    // their end. The loop also stops while two bytes are still free, so a doubled pair is never
    // split. "50%" is drawn from "50%%".
    size_t out = 0;
    for (size_t i = 0; i < size && text[i] != '\0' && out + 2 < sizeof shown; i++) {
        if (text[i] == '%') {
            shown[out++] = '%';
        }
        shown[out++] = text[i];
    }
    shown[out] = '\0';
    TXT_DrawString(shown, x, y, 0, font);
}
