// The in-game menu's frame, input and drawing: a ring of four cells on a 2 x 2 grid ("MAGIC",
// "ADVENTURE", "SYSTEM", "CONTINUE"), the panel or system rows of the current cell, and the system
// menu's own screens (the load list, the options) opened from its rows.
#include <cstdint>

#include "core/game_frame.h"
#include "core/sys.h"
#include "interface/ico.h"
#include "interface/menu.h"
#include "interface/slot.h"
#include "interface/txt.h"
#include "world/ctrl.h"
#include "world/save.h"

MENU_FrameIcon MENU_BandIcons[2] = {{-1, -1, 0, 0}, {-1, -1, 0, 0}};
MENU_FrameIcon MENU_DescIcons[4] = {{-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}};

MENU_CellRecord MENU_Cells[MENU_CELL_COUNT] = {
    {"MAGIC", "UpLfNA", "UpLf", -1, -1, -1, -1, 0, 0},
    {"ADVENTURE", "UpRgNA", "UpRg", -1, -1, -1, -1, 0, 0},
    {"SYSTEM", "DnLfNA", "DnLf", -1, -1, -1, -1, 0, 0},
    {"CONTINUE", "DnRgNA", "DnRg", -1, -1, -1, -1, 0, 0},
};
int32_t MENU_LabelX, MENU_LabelY;
int32_t MENU_RowX, MENU_RowY[3];
int32_t MENU_ThumbX, MENU_ThumbY;

namespace {

constexpr int32_t RING_VK_TAB = 0x09;
constexpr int32_t RING_VK_RETURN = 0x0D;
constexpr int32_t RING_VK_SPACE = 0x20;

constexpr int32_t RING_SOUND_MOVE = 9;
constexpr int32_t RING_SOUND_LEAVE = 10;
constexpr int32_t RING_FADE_START = 20;

enum : int32_t { MODE_SPELLS = 0, MODE_OBJECTS = 1, MODE_SYSTEM = 2, MODE_CONTINUE = 3 };
enum : int32_t { ITEM_LOAD = 0, ITEM_SAVE = 1, ITEM_OPTIONS = 2, ITEM_QUIT = 3 };

// The system rows by item; the save item has none.
constexpr const char *ROW_TEXTS[3] = {"Load", "Options", "Quit"};
constexpr int32_t ROW_ITEMS[3] = {ITEM_LOAD, ITEM_OPTIONS, ITEM_QUIT};

const char *const DESC_NAMES[4] = {"Desc1", "Desc2", "Desc3", "Desc4"};
const char *const BAND_NAMES[2] = {"RubLf", "RubRg"};

// The slot list's message codes and the system text each shows, in the load list and the save list
// (-1: none).
struct MessageText {
    int32_t code, load, save;
};
constexpr MessageText MESSAGE_TEXTS[] = {
    {1, 7, 7}, {2, 6, 6}, {3, -1, 9}, {4, -1, 8}, {5, 4, -1}, {7, -1, 11}, {8, 5, -1}, {9, -1, 10}, {10, -1, 12},
};

void leave_menu()
{
    MENU_State.done = 1;
    MENU_State.focus = 0;
    MENU_State.list_open = 0;
    MENU_PlaySound(RING_SOUND_LEAVE);
}

// Space (or Tab, or Return on the ring) on a cell: a panel is entered only when it has something to
// show; the system menu always is.
void enter_mode()
{
    MENU_StateRecord &s = MENU_State;
    if ((s.mode == MODE_SPELLS && MENU_SpellsCurrentEntry() == -1) ||
        (s.mode == MODE_OBJECTS && MENU_ObjectsCurrentEntry() == -1)) {
        return;
    }
    s.blink = 1;
    s.focus = 1;
    s.fade = RING_FADE_START;
}

void ring_menu_input()
{
    MENU_StateRecord &s = MENU_State;
    if (CTRL_FreshlyPressed(CTRL_LEFT)) {
        s.mode = MENU_RING_LEFT[s.mode];
        MENU_PlaySound(RING_SOUND_MOVE);
    }
    if (CTRL_FreshlyPressed(CTRL_RIGHT)) {
        s.mode = MENU_RING_RIGHT[s.mode];
        MENU_PlaySound(RING_SOUND_MOVE);
    }
    if (CTRL_FreshlyPressed(CTRL_K1)) {
        if (s.mode == MODE_CONTINUE) {
            s.done = 1;
            s.focus = 0;
            MENU_PlaySound(RING_SOUND_LEAVE);
        } else {
            enter_mode();
        }
    }
}

// The cursor steps over the save item, which has no row.
void move_item(int32_t step)
{
    MENU_StateRecord &s = MENU_State;
    if ((step < 0 && s.system_item > ITEM_LOAD) || (step > 0 && s.system_item < ITEM_QUIT)) {
        s.system_item += step;
        if (s.system_item == ITEM_SAVE) {
            s.system_item += step;
        }
    }
    s.fade = RING_FADE_START;
}

void open_item()
{
    MENU_StateRecord &s = MENU_State;
    s.list_open = 1;
    switch (s.system_item) {
    case ITEM_LOAD:
    case ITEM_SAVE:
        s.message = SLOT_FindLatest(s.system_item);
        s.first_pass = 0;
        break;
    case ITEM_OPTIONS:
        MENU_ScreenModeIndex();
        break;
    default:
        // Quit ends the game as well as the menu; the slot table is written on the way out, and a
        // failed write leaves the table on the disk as it was.
        s.done = 1;
        s.focus = 0;
        s.list_open = 0;
        GAME_ReturnToTitle = 0;
        GAME_EndRequest = 1;
        SAVE_WriteSlots();
        break;
    }
}

// One pass of the slot list while it is open in the menu.
void slot_list_input()
{
    MENU_StateRecord &s = MENU_State;
    if (s.first_pass == 0) {
        // The key that opened the list must not act in it.
        s.first_pass = 1;
        GAME_LastKey = 0;
    }
    if (SLOT_List.finished == 0) {
        const int32_t result = SLOT_EditName();
        if (result != 0) {
            s.message = result;
            s.fade = RING_FADE_START;
        }
    }
    // A list that is still blinking after a load or save stays open until the blink ends.
    if (SLOT_List.finished == 0 || SLOT_List.success != 0) {
        return;
    }
    if (s.system_item == ITEM_LOAD) {
        if (SLOT_List.cancelled == 0) {
            // A game was loaded: the menu ends on it.
            s.done = 1;
            s.focus = 0;
            s.message = 0;
            s.fade = RING_FADE_START;
        }
        s.list_open = 0;
    } else {
        s.list_open = 0;
        s.message = 0;
        s.fade = RING_FADE_START;
    }
}

// The system rows, the row of `lit` (an item) not dimmed; -1 dims them all.
void draw_rows(int32_t lit)
{
    for (int32_t row = 0; row < 3; row++) {
        TXT_PrintShaded(MENU_RowX, MENU_RowY[row], 0, ROW_ITEMS[row] == lit ? 0 : 1, "%s", ROW_TEXTS[row]);
    }
}

// The slot list with the current slot's thumbnail beside it and the text of the list's last message.
void draw_slot_list(int32_t saving)
{
    const int32_t slot = SLOT_DrawList(saving);
    // Only a slot of the table has a name to look at.
    if (slot >= 0 && slot < SAVE_SLOT_COUNT && SAVE_Slots[slot].name[0] != '\0') {
        ICO_DrawThumbnail(SAVE_Thumbnail, MENU_ThumbX, MENU_ThumbY);
    }
    const int32_t text = MENU_SlotMessageText(saving, MENU_State.message);
    if (text >= 0) {
        MENU_DrawSystemText(text);
    }
}

void draw_system()
{
    const MENU_StateRecord &s = MENU_State;
    if (s.list_open == 0) {
        draw_rows(s.system_item);
        MENU_DrawSystemText(s.system_item);
        return;
    }
    switch (s.system_item) {
    case ITEM_LOAD:
        draw_rows(ITEM_LOAD);
        draw_slot_list(0);
        break;
    case ITEM_SAVE:
        draw_rows(-1);
        draw_slot_list(1);
        break;
    case ITEM_OPTIONS:
        draw_rows(ITEM_OPTIONS);
        MENU_DrawOptions();
        break;
    default:
        draw_rows(ITEM_QUIT);
        break;
    }
}

// A panel drawn while the ring has the focus shows no current entry, so nothing in it is lit.
void draw_panel_unlit(int32_t &entry, void (*draw)())
{
    const int32_t kept = entry;
    entry = -1;
    draw();
    entry = kept;
}

} // namespace

int32_t MENU_SlotMessageText(int32_t saving, int32_t code)
{
    for (const MessageText &m : MESSAGE_TEXTS) {
        if (m.code == code) {
            return saving != 0 ? m.save : m.load;
        }
    }
    return -1;
}

void MENU_LoadFrame()
{
    MENU_StateRecord &s = MENU_State;
    if (s.mode < 0 || s.mode > 3) {
        s.mode = 0;
    }
    if (s.system_item < 0 || s.system_item > 3) {
        s.system_item = 0;
    }
    if (s.focus < 0 || s.focus > 1) {
        s.focus = 0;
    }
    if (s.list_open < 0 || s.list_open > 1) {
        s.list_open = 0;
    }

    for (MENU_CellRecord &cell : MENU_Cells) {
        ICO_Find(cell.unlit, &cell.unlit_set, &cell.unlit_sprite);
    }
    for (MENU_CellRecord &cell : MENU_Cells) {
        ICO_Find(cell.lit, &cell.lit_set, &cell.lit_sprite);
    }
    for (int32_t j = 0; j < 4; j++) {
        ICO_Find(DESC_NAMES[j], &MENU_DescIcons[j].set, &MENU_DescIcons[j].sprite);
    }
    for (int32_t j = 0; j < 2; j++) {
        ICO_Find(BAND_NAMES[j], &MENU_BandIcons[j].set, &MENU_BandIcons[j].sprite);
    }

    // Every division is whole and truncated on its own, as the smaller screens' places depend on it.
    const MENU_LayoutRecord &l = MENU_Layout;
    for (int32_t i = 0; i < MENU_CELL_COUNT; i++) {
        MENU_Cells[i].x = (i % 2) * (64 / l.h_divisor) + 50 / l.h_divisor;
        MENU_Cells[i].y = (i / 2) * (64 / l.v_divisor) + 85 / l.v_divisor;
    }
    for (int32_t j = 0; j < 4; j++) {
        MENU_DescIcons[j].x = (l.virtual_width / 2 - 30) / l.h_divisor + j * (64 / l.h_divisor);
        MENU_DescIcons[j].y = (l.virtual_height - 115) / l.v_divisor;
    }
    for (int32_t j = 0; j < 2; j++) {
        MENU_BandIcons[j].x = j * (64 / l.h_divisor) + 50 / l.h_divisor;
        MENU_BandIcons[j].y = (l.virtual_height - 135) / l.v_divisor;
    }
    MENU_LabelX = MENU_BandIcons[0].x;
    MENU_LabelY = MENU_BandIcons[0].y + 24 / l.v_divisor;
    MENU_RowX = (l.virtual_width / 2 - 30) / l.h_divisor;
    MENU_RowY[0] = 100 / l.v_divisor;
    MENU_RowY[1] = 130 / l.v_divisor;
    MENU_RowY[2] = 160 / l.v_divisor;
    MENU_ThumbX = (l.virtual_width / 2 - 30) / l.h_divisor;
    MENU_ThumbY = (l.virtual_height - 115) / l.v_divisor - 3 / l.v_divisor;

    s.blink = 0;
    s.done = 0;
    CTRL_Install();
}

void MENU_Update()
{
    MENU_StateRecord &s = MENU_State;
    CTRL_UpdateButtonWord(&s.tab_button, GAME_LastKey == RING_VK_TAB);
    CTRL_UpdateButtonWord(&s.return_button, GAME_LastKey == RING_VK_RETURN);
    CTRL_UpdateButtonWord(&s.space_button, GAME_LastKey == RING_VK_SPACE);
    // Inside the menu k1 is the Space key alone.
    CTRL_Controls[CTRL_K1] = s.space_button;
    const bool tab = CTRL_WordPressed(s.tab_button);
    const bool enter = CTRL_WordPressed(s.return_button);

    if ((CTRL_FreshlyPressed(CTRL_K2) && s.list_open != 1) ||
        ((enter || CTRL_FreshlyPressed(CTRL_K1)) && s.mode == MODE_CONTINUE)) {
        leave_menu();
    }

    if (s.focus == 0) {
        ring_menu_input();
    } else if (s.mode == MODE_SPELLS) {
        MENU_SpellsPanelInput();
    } else if (s.mode == MODE_OBJECTS) {
        MENU_ObjectsPanelInput();
    } else if (s.mode == MODE_SYSTEM) {
        MENU_SystemInput();
    }

    if ((tab || (enter && s.focus == 0)) && s.mode != MODE_CONTINUE && s.list_open != 1) {
        if (s.focus == 0) {
            if (s.mode == MODE_SYSTEM) {
                s.list_open = 0;
            }
            enter_mode();
        } else {
            s.blink = 1;
            s.focus = 0;
        }
    }
}

void MENU_SystemInput()
{
    MENU_StateRecord &s = MENU_State;
    if (s.list_open == 0) {
        if (CTRL_FreshlyPressed(CTRL_UP)) {
            move_item(-1);
        }
        if (CTRL_FreshlyPressed(CTRL_DOWN)) {
            move_item(1);
        }
        if (CTRL_FreshlyPressed(CTRL_K1) || CTRL_WordPressed(s.return_button)) {
            open_item();
        }
        return;
    }
    if (s.system_item == ITEM_LOAD || s.system_item == ITEM_SAVE) {
        slot_list_input();
    } else if (s.system_item == ITEM_OPTIONS) {
        MENU_OptionsInput(&s.list_open);
    }
}

void MENU_Draw()
{
    MENU_StateRecord &s = MENU_State;
    for (int32_t i = 0; i < MENU_CELL_COUNT; i++) {
        const MENU_CellRecord &cell = MENU_Cells[i];
        if (cell.unlit_set < 0) {
            continue;
        }
        if (i == s.mode && s.blink % 2 == 0) {
            ICO_Draw(cell.lit_set, cell.lit_sprite, 0, cell.x, cell.y);
        } else {
            ICO_Draw(cell.unlit_set, cell.unlit_sprite, 0, cell.x, cell.y);
        }
    }
    // The cell flashes for nine draws as a mode is entered and four as the ring takes the focus back.
    if (s.blink != 0) {
        s.blink++;
        if (s.blink >= (s.focus == 0 ? 5 : 10)) {
            s.blink = 0;
        }
    }
    TXT_PrintShaded(MENU_LabelX, MENU_LabelY, 0, 0, "%s", MENU_Cells[s.mode].label);

    if (s.focus == 0) {
        if (s.mode == MODE_SPELLS) {
            draw_panel_unlit(MENU_SpellsEntry, &MENU_DrawSpellsPanel);
        } else if (s.mode == MODE_OBJECTS) {
            draw_panel_unlit(MENU_ObjectsEntry, &MENU_DrawObjectsPanel);
        } else if (s.mode == MODE_SYSTEM) {
            draw_rows(-1);
        }
        return;
    }
    if (s.mode == MODE_SPELLS) {
        MENU_DrawSpellsPanel();
    } else if (s.mode == MODE_OBJECTS) {
        MENU_DrawObjectsPanel();
    } else if (s.mode == MODE_SYSTEM) {
        draw_system();
    }
}
