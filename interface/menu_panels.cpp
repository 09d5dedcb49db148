// The in-game menu's spells and objects panels: the hero's spells and objects as grids of icons, the
// current one lit with its description below; keys 1, 2 and 3 put the current spell into a hand slot,
// Space takes the current object in hand.
#include "interface/menu.h"

#include <cstring>

#include "interface/ico.h"
#include "interface/menj.h"
#include "interface/txt.h"
#include "world/ctrl.h"
#include "world/inv.h"

int32_t MENU_SpellsEntry = -1;
int32_t MENU_ObjectsEntry = -1;

MENU_PanelList MENU_SpellsList = {};
MENU_PanelList MENU_ObjectsList = {};
MENU_SpellsPanelState MENU_Spells = {-1, 0, 0};
MENU_ObjectsPanelState MENU_Objects = {-1, -1, 0, 0};

namespace {

constexpr int32_t PANEL_FADE_START = 20;
constexpr int32_t SOUND_STEP = 10;   // up, down, and a spell put into a hand slot
constexpr int32_t SOUND_COLUMN = 9;  // left, right
constexpr int32_t SOUND_TAKE = 11;   // an object taken in hand
constexpr int32_t FLASH_DRAWS = 10;  // the assigned hand slot's flash, and the held object's blink
constexpr int32_t HAND_SLOTS = 3;

// The icon of inventory name i (its id, set and sprite; -1 when the place is free or no icon has the
// name). A name filling its 16 bytes has no NUL, so it is read through a bounded copy.
int32_t item_icon(int32_t i, int32_t *set, int32_t *sprite)
{
    const char *name = INV_Data.names[i];
    if (name[0] == '\0') {
        *set = -1;
        *sprite = -1;
        return -1;
    }
    char bounded[INV_NAME_BYTES + 1] = {};
    std::memcpy(bounded, name, strnlen(name, INV_NAME_BYTES));
    return ICO_Find(bounded, set, sprite);
}

// Fills a panel's list with the items whose icon has this class, in inventory order, and keeps the
// current entry inside it: it may have been left beyond a list that has since become shorter.
void build_list(MENU_PanelList &list, int32_t &current, uint8_t icon_class)
{
    for (MENU_PanelEntry &entry : list.entries) {
        entry = {MENJ_Icons.nothing.set, MENJ_Icons.nothing.sprite, -1, -1};
    }
    list.count = 0;
    for (int32_t i = 0; i < INV_ITEMS && list.count < MENU_PANEL_FILLED; i++) {
        int32_t set = -1;
        int32_t sprite = -1;
        const int32_t id = item_icon(i, &set, &sprite);
        if (id < 0 || ICO_Table[id].icon_class != icon_class) {
            continue;
        }
        list.entries[list.count] = {set, sprite, id, i};
        if (current == -1) {
            current = 0;
        }
        list.count++;
    }
    if (list.count == 0) {
        current = -1;
    } else if (current >= list.count) {
        current = list.count - 1;
    } else if (current < 0) {
        current = 0;
    }
}

// The moves shared by both panels: up and down step through the list, left and right move a column
// and wrap to the other end of the grid one row up or down.
void move(const MENU_PanelList &list, int32_t &c)
{
    const int32_t n = list.count;
    if (CTRL_FreshlyPressed(CTRL_UP) && c - 1 >= 0) {
        c--;
        MENU_State.fade = PANEL_FADE_START;
        MENU_PlaySound(SOUND_STEP);
    }
    if (CTRL_FreshlyPressed(CTRL_DOWN) && c + 1 < n) {
        c++;
        MENU_State.fade = PANEL_FADE_START;
        MENU_PlaySound(SOUND_STEP);
    }
    if (CTRL_FreshlyPressed(CTRL_LEFT)) {
        MENU_PlaySound(SOUND_COLUMN);
        if (c != 0) {
            MENU_State.fade = PANEL_FADE_START;
            if (c >= 4) {
                c -= 4;
            } else {
                switch (n / 4) {
                case 0:
                    c -= 1;
                    break;
                case 1:
                    c = c + 3 < n ? c + 3 : c - 1;
                    break;
                case 2:
                    c = c + 7 < n ? c + 7 : c + 3;
                    break;
                case 3:
                    c = c + 11 < n ? c + 11 : c + 7;
                    break;
                default:
                    break;
                }
            }
        }
    }
    if (CTRL_FreshlyPressed(CTRL_RIGHT)) {
        MENU_PlaySound(SOUND_COLUMN);
        if (c + 4 < n) {
            c += 4;
            MENU_State.fade = PANEL_FADE_START;
        } else if (c / 4 == 0) {
            if (c + 1 < n) {
                c++;
                MENU_State.fade = PANEL_FADE_START;
            }
        } else if (c / 4 <= 3 && c % 4 < 3) {
            c -= (c / 4) * 4 - 1;
            MENU_State.fade = PANEL_FADE_START;
        }
    }
}

// Puts the current spell into hand slot k: the quick slot, the HUD's hand slot and the hero's spell
// slot behind it take it at once.
void assign(const MENU_PanelEntry &entry, int32_t k)
{
    INV_Data.quick[k] = entry.index;
    MENJ_Hands[k].set = entry.set;
    MENJ_Hands[k].sprite = entry.sprite;
    MENJ_UpdateSlot(k);
    if (MENJ_IsSlotInfoShown(k) != 0) {
        MENJ_ClearSlotInfo(k, MENJ_Hands[k].set, MENJ_Hands[k].sprite);
    }
    MENU_PlaySound(SOUND_STEP);
    MENU_Spells.last_slot = k;
    MENU_Spells.flash = 1;
}

bool shows_nothing(const MENU_PanelEntry &entry)
{
    return entry.set == MENJ_Icons.nothing.set && entry.sprite == MENJ_Icons.nothing.sprite;
}

// The first 16 entries in four columns of four, the current one lit and the others dimmed; the
// "nothing" icons turn with the panel's frame. Places past the count show "nothing" even before the
// first set-up has filled the list.
void draw_grid(const MENU_PanelList &list, int32_t current, int32_t anim_frame)
{
    const MENU_LayoutRecord &l = MENU_Layout;
    const MENU_PanelEntry nothing = {MENJ_Icons.nothing.set, MENJ_Icons.nothing.sprite, -1, -1};
    for (int32_t e = 0; e < MENU_PANEL_SHOWN; e++) {
        const MENU_PanelEntry &entry = e < list.count ? list.entries[e] : nothing;
        const int32_t x = (l.virtual_width / 2 - 30) / l.h_divisor + (e / 4) * (80 / l.h_divisor);
        const int32_t y = (e % 4) * (50 / l.v_divisor) + 65 / l.v_divisor;
        if (e == current) {
            ICO_Draw(entry.set, entry.sprite, 0, x, y);
        } else if (shows_nothing(entry)) {
            ICO_DrawDark(entry.set, entry.sprite, anim_frame, x, y);
        } else {
            ICO_DrawDark(entry.set, entry.sprite, 0, x, y);
        }
    }
}

// A current entry outside the list (none, or one a caller left there) takes no key and shows nothing.
bool has_current(const MENU_PanelList &list, int32_t current) { return current >= 0 && current < list.count; }

int32_t current_id(const MENU_PanelList &list, int32_t current)
{
    return has_current(list, current) ? list.entries[current].id : -1;
}

void next_frame(int32_t &anim_frame) { anim_frame = (anim_frame + 1) % ICO_ANIMATION_FRAMES; }

} // namespace

void MENU_InitSpellsPanel()
{
    MENU_Spells.last_slot = -1;
    MENU_Spells.flash = 0;
    build_list(MENU_SpellsList, MENU_SpellsEntry, ICO_CLASS_SPELL);
}

void MENU_InitObjectsPanel()
{
    MENU_Objects.held_set = -1;
    MENU_Objects.held_sprite = -1;
    const int32_t selected = INV_Data.selected;
    if (selected >= 0 && selected < INV_ITEMS) {
        item_icon(selected, &MENU_Objects.held_set, &MENU_Objects.held_sprite);
    }
    MENU_Objects.blink = 0;
    build_list(MENU_ObjectsList, MENU_ObjectsEntry, ICO_CLASS_OBJECT);
}

int32_t MENU_SpellsCurrentEntry() { return MENU_SpellsEntry; }

int32_t MENU_ObjectsCurrentEntry() { return MENU_ObjectsEntry; }

void MENU_SpellsPanelInput()
{
    if (!has_current(MENU_SpellsList, MENU_SpellsEntry)) {
        return;
    }
    move(MENU_SpellsList, MENU_SpellsEntry);
    static const int32_t buttons[HAND_SLOTS] = {CTRL_SWI, CTRL_BT0, CTRL_BT1};
    for (int32_t k = 0; k < HAND_SLOTS; k++) {
        if (CTRL_FreshlyPressed(buttons[k])) {
            assign(MENU_SpellsList.entries[MENU_SpellsEntry], k);
        }
    }
}

void MENU_ObjectsPanelInput()
{
    if (!has_current(MENU_ObjectsList, MENU_ObjectsEntry)) {
        return;
    }
    move(MENU_ObjectsList, MENU_ObjectsEntry);
    if (CTRL_FreshlyPressed(CTRL_K1)) {
        const MENU_PanelEntry &entry = MENU_ObjectsList.entries[MENU_ObjectsEntry];
        MENU_PlaySound(SOUND_TAKE);
        MENU_Objects.blink = 1;
        INV_Data.selected = entry.index;
        MENU_Objects.held_set = entry.set;
        MENU_Objects.held_sprite = entry.sprite;
    }
}

void MENU_DrawSpellsPanel()
{
    const MENU_LayoutRecord &l = MENU_Layout;
    for (int32_t k = 0; k < HAND_SLOTS; k++) {
        const MENJ_HandSlot &hand = MENJ_Hands[k];
        const int32_t x = (l.virtual_width - 160) / l.h_divisor + k * (50 / l.h_divisor);
        const int32_t y = (l.virtual_height - 50) / l.v_divisor;
        if (hand.set == -1) {
            ICO_Draw(MENJ_Icons.nothing.set, MENJ_Icons.nothing.sprite, MENU_Spells.anim_frame, x, y);
        } else if (k != MENU_Spells.last_slot || MENU_Spells.flash % 2 == 0) {
            ICO_Draw(hand.set, hand.sprite, 0, x, y);
        }
    }
    if (++MENU_Spells.flash >= FLASH_DRAWS) {
        MENU_Spells.flash = 0;
        MENU_Spells.last_slot = -1;
    }
    draw_grid(MENU_SpellsList, MENU_SpellsEntry, MENU_Spells.anim_frame);
    MENU_SpellDescription(current_id(MENU_SpellsList, MENU_SpellsEntry));
    next_frame(MENU_Spells.anim_frame);
}

void MENU_DrawObjectsPanel()
{
    const MENU_LayoutRecord &l = MENU_Layout;
    const int32_t x = (l.virtual_width - 230) / l.h_divisor;
    const int32_t y = (l.virtual_height - 50) / l.v_divisor;
    if (MENU_Objects.held_set == -1) {
        ICO_Draw(MENJ_Icons.nothing.set, MENJ_Icons.nothing.sprite, MENU_Objects.anim_frame, x, y);
    } else if (MENU_Objects.blink % 2 == 0) {
        ICO_Draw(MENU_Objects.held_set, MENU_Objects.held_sprite, MENU_Objects.anim_frame, x, y);
    }
    if (++MENU_Objects.blink >= FLASH_DRAWS) {
        MENU_Objects.blink = 0;
    }
    draw_grid(MENU_ObjectsList, MENU_ObjectsEntry, MENU_Objects.anim_frame);
    MENU_ObjDescription(current_id(MENU_ObjectsList, MENU_ObjectsEntry));
    next_frame(MENU_Objects.anim_frame);
}

void MENU_SpellDescription(int32_t id)
{
    if (id < 0 || id >= ICO_ICON_COUNT) {
        return;
    }
    const ICO_Icon &icon = ICO_Table[id];
    const MENU_LayoutRecord &l = MENU_Layout;
    int32_t set = -1;
    int32_t sprite = -1;
    ICO_Find(icon.name, &set, &sprite);
    ICO_Draw(set, sprite, 0, (l.virtual_width / 2 - 18) / l.h_divisor, (l.virtual_height - 103) / l.v_divisor);
    const int32_t x = (l.virtual_width / 2 + 34) / l.h_divisor;
    const int32_t y = (l.virtual_height - 100) / l.v_divisor;
    for (int32_t line = 0; line < 3; line++) {
        TXT_PrintColour(x, y + line * (15 / l.v_divisor), 1, uint8_t(MENU_State.fade), "%s", icon.description[line]);
    }
    MENU_State.fade /= 2;
    if (MENU_State.fade <= 0) {
        MENU_State.fade = 1;
    }
}

void MENU_ObjDescription(int32_t id) { MENU_SpellDescription(id); }
