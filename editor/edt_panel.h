// The editor's panel: a small tree of labelled rows drawn when no editor screen is open, whose items
// open their children, flip toggles or drag sliders bound to the program's integer variables.
#pragma once
#include <cstdint>

// One row of the panel; the records live in memory only.
struct PanelItem {
    char label[24];
    PanelItem *children[5]; // null: none
    int32_t *value;         // the bound variable; null for a pure menu item
    int32_t minimum, maximum;
    int32_t mask;           // the bits a bit-field slider sets
    uint32_t flags;         // PANEL_*
};

enum : uint32_t {
    PANEL_OPEN = 0x01,          // the children are shown
    PANEL_TOGGLE = 0x02,
    PANEL_MENU = 0x04,          // opened like a menu item even with a value
    PANEL_HERO_X = 0x08,        // key "0" takes the x, y or z of the hero's offset from object slot 2
    PANEL_HERO_Y = 0x10,
    PANEL_HERO_Z = 0x20,
    PANEL_BITFIELD = 0x40,      // the slider shows and sets the mask's bits
    PANEL_HERO_HEADING = 0x80,  // key "0" takes the hero's heading
    PANEL_HERO_X256 = 0x100,    // the same offsets times 256
    PANEL_HERO_Y256 = 0x200,
    PANEL_HERO_Z256 = 0x400,
};

// The defined tree: "Kalder Editor" with the toggle "Exit To DOS" bound to the main loop's
// return-to-title flag. The panel's top holds the root as its one row, so that the root opens and
// closes like any other menu item; the editor's frame draws the top at (10, 30).
extern PanelItem EDT_PanelTop;
extern PanelItem EDT_PanelRoot;
extern PanelItem EDT_PanelExitToDos;

// The hero's position less object slot 2's, rounded to integers, and the hero's heading: the point
// list of a box and the panel's key "0" take it.
void EDT_StoreHeroOffset(int32_t *offset, int32_t *heading);

// One item's subtree at (x, y): by the editor's frame for the top, then by itself for open children.
void EDT_PanelDraw(PanelItem *item, int32_t x, int32_t y);
// The children's rows from (x, y), ten pixels apart, with their sliders and toggles; a click on a
// menu row opens it. Returns the index of the last child present (-1 for none).
int32_t EDT_PanelDrawLevel(PanelItem *item, int32_t x, int32_t y);
// Draws and drives one toggle or slider whose track starts at (x, y).
void EDT_PanelDrawItem(PanelItem *item, int32_t x, int32_t y);
// Closes the five children and consumes the pending click.
void EDT_PanelCloseChildren(PanelItem *item);
