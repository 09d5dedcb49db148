// The in-game menu's spells and objects panels. Not built yet: both panels are empty, with no current
// entry, so the menu opens on its ring of modes; they take no input and draw nothing.
#include "interface/menu.h"

int32_t MENU_SpellsEntry = -1;
int32_t MENU_ObjectsEntry = -1;

void MENU_InitSpellsPanel() { MENU_SpellsEntry = -1; }

void MENU_InitObjectsPanel() { MENU_ObjectsEntry = -1; }

int32_t MENU_SpellsCurrentEntry() { return MENU_SpellsEntry; }

int32_t MENU_ObjectsCurrentEntry() { return MENU_ObjectsEntry; }

void MENU_SpellsPanelInput() {}

void MENU_ObjectsPanelInput() {}

void MENU_DrawSpellsPanel() {}

void MENU_DrawObjectsPanel() {}
