// The in-game menu (its state, openers, modal loop and system texts), the options screen, and the
// screen layout that the menus and the HUD place their pictures by.
#pragma once
#include <cstdint>

// The virtual screen the menus and the HUD are laid out on, and what a virtual pixel is divided by to
// reach the screen.
struct MENU_LayoutRecord {
    int32_t virtual_width;  // 640 or 800
    int32_t virtual_height; // 400, 480 or 600
    int32_t h_divisor;      // 1 or 2
    int32_t v_divisor;      // 1 or 2
};
extern MENU_LayoutRecord MENU_Layout;

// Sets MENU_Layout from the screen's size; the HUD runs it every frame, the menus as they open.
void MENU_ComputeLayout();

// The in-game menu's words, kept from one opening to the next.
struct MENU_StateRecord {
    int32_t done;               // 1 ends MENU_Run's loop
    int32_t mode;               // 0 spells, 1 objects, 2 system, 3 back to the game
    int32_t focus;              // 0 on the ring of modes, 1 inside the mode
    int32_t blink;              // the cell's blink counter, 0 steady
    int32_t fade;               // the texts' fade-in countdown, 20 whenever what they say changes
    int32_t last_beat;          // clock units at the last beat of the loop
    int32_t system_item;        // 0 load, 1 save, 2 options, 3 quit
    int32_t list_open;          // 1 while the system item's own screen (slot list, options) is open
    int32_t message;            // the slot list's last result, shown as a system text
    int32_t first_pass;         // 0 until the slot list ran one input pass
    int32_t resolution_request; // 1: the display mode changes as the menu closes
    int32_t tab_button;         // the keys as control words (bits of CTRL_Controls); the Return
    int32_t return_button;      // word is the title's too
    int32_t space_button;
};
extern MENU_StateRecord MENU_State;

// The system texts: 13 messages of up to three lines; an empty line prints nothing.
constexpr int32_t MENU_SYSTEM_TEXT_COUNT = 13;
extern const char MENU_SystemTexts[MENU_SYSTEM_TEXT_COUNT][3][33];

// An icon of the menu's frame where MENU_LoadFrame found and placed it; set -1 when it is missing.
struct MENU_FrameIcon {
    int32_t set, sprite;
    int32_t x, y;
};
// The two label band icons and the four description frames, drawn once under the whole menu.
extern MENU_FrameIcon MENU_BandIcons[2];
extern MENU_FrameIcon MENU_DescIcons[4];
// Draws those that exist; MENU_Run does once as the menu opens, under the background it keeps.
void MENU_DrawFrameIcons();

// The ring's four cells on their 2 x 2 grid: label, unlit and lit icon names, and where MENU_LoadFrame
// found and placed the icons (set -1: missing, and the cell is not drawn).
struct MENU_CellRecord {
    const char *label;
    const char *unlit;
    const char *lit;
    int32_t unlit_set, unlit_sprite;
    int32_t lit_set, lit_sprite;
    int32_t x, y;
};
constexpr int32_t MENU_CELL_COUNT = 4;
extern MENU_CellRecord MENU_Cells[MENU_CELL_COUNT];
// The places MENU_LoadFrame computes: the mode's label, the system rows' column and their three lines,
// and the save thumbnail's top-left corner.
extern int32_t MENU_LabelX, MENU_LabelY;
extern int32_t MENU_RowX, MENU_RowY[3];
extern int32_t MENU_ThumbX, MENU_ThumbY;
// The ring circles the 2 x 2 grid 0, 1, 3, 2 (the title's ring too): where left and right go from each
// cell.
constexpr int32_t MENU_RING_LEFT[MENU_CELL_COUNT] = {2, 0, 3, 1};
constexpr int32_t MENU_RING_RIGHT[MENU_CELL_COUNT] = {1, 3, 0, 2};

// The options screen, a sub-screen of the title's menu and of the in-game system menu: its rows,
// drawn on every pass of the caller, and one pass of its input, which writes 0 into *open when the
// player leaves it.
void MENU_DrawOptions();
void MENU_OptionsInput(int32_t *open);
// Called as the options screen opens: the screen-mode row's index from the layout.
void MENU_ScreenModeIndex();
// The display modes as a list, the current one lit. Only the developers' tools show it.
void MENU_DrawResolutions();
extern int32_t MENU_OptionsCursor;   // the options row, 0..3, kept between visits
extern int32_t MENU_ScreenMode;      // 0..5: 320x200, 320x240, 400x300, 640x400, 640x480, 800x600

// The menus' sound effects (the title's too): a sample of the sound bank on the last channel.
void MENU_PlaySound(int32_t sound);
// Clock units (MGM message 17) from one reading to a later one; the clock wraps at 32 bits.
int32_t MENU_ClockSince(int32_t now, int32_t then);

// The openers, from the hot keys of the game frame (Tab, L, the objects key) and from the hero's
// death: each sets where the menu opens and runs it.
void MENU_OpenSystem();
void MENU_OpenSpells();
void MENU_OpenObjects();
// The system menu opened on the save list; nothing in the game opens it.
void MENU_OpenSave();
// The modal loop of the in-game menu: the openers, and the actor step at half of the hero's menu
// animation, run it inside the game's frame.
void MENU_Run();
// At the end of MENU_Run: the loop's receiver is taken off.
void MENU_Close();
// Prints system text k (0..12) at the description place, faded by the countdown, which it halves.
void MENU_DrawSystemText(int32_t k);

// The menu's frame, input and drawing (interface/menu_ring.cpp): set up once per opening, one input
// pass per dispatch round, the system menu's input inside it, one drawing pass per clock tick.
void MENU_LoadFrame();
void MENU_Update();
void MENU_SystemInput();
void MENU_Draw();

// The system text shown for a message code of the slot list (load list: saving 0, save list: 1), -1
// when the code shows none. The menu's draw asks it each pass.
int32_t MENU_SlotMessageText(int32_t saving, int32_t code);

// The spells and objects panels (interface/menu_panels.cpp): built as the menu opens; the current
// entry of each, -1 for none, decides whether the menu opens inside the panel.
void MENU_InitSpellsPanel();
void MENU_InitObjectsPanel();
int32_t MENU_SpellsCurrentEntry();
int32_t MENU_ObjectsCurrentEntry();
extern int32_t MENU_SpellsEntry;
extern int32_t MENU_ObjectsEntry;
// One input pass of a panel, from MENU_Update while the panel has the focus; one drawing pass, from
// MENU_Draw on every clock tick while its cell is the mode (with the current entry set aside to -1
// while the ring has the focus, so that nothing is lit).
void MENU_SpellsPanelInput();
void MENU_ObjectsPanelInput();
void MENU_DrawSpellsPanel();
void MENU_DrawObjectsPanel();

// From the scene start of a project whose save mode is 1: the inventory keeps its spells only.
void MENU_KeepSpellsOnly();
