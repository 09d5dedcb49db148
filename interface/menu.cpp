// The in-game menu's loop: the openers, the modal run over a darkened copy of the last frame, and the
// system texts. The menu's own input and drawing live in menu_ring.cpp, its panels in menu_panels.cpp.
// Also the screen layout, and the spells-only inventory a restarting project keeps.
#include "interface/menu.h"

#include <cstring>

#include "core/game_frame.h"
#include "core/mgm.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/snd.h"
#include "core/sys.h"
#include "interface/ico.h"
#include "interface/slot.h"
#include "interface/txt.h"
#include "world/ctrl.h"
#include "world/inv.h"
#include "world/screen.h"

MENU_LayoutRecord MENU_Layout = {640, 480, 1, 1};

MENU_StateRecord MENU_State = {0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char MENU_SystemTexts[MENU_SYSTEM_TEXT_COUNT][3][33] = {
    {"Reload and play again", "a game", ""},
    {"Save the game", "in progress...", ""},
    {"Choose the options", "of the game ", ""},
    {"Leave the game and", "go back to the presentation ", ""},
    {"Loading in progress ", "", ""},
    {"Error on disk", "impossible to load", "this game "},
    {"Game not locked ", "", ""},
    {"Game locked ", "", ""},
    {"Backup carried out ", "", ""},
    {"Game locked", "Impossible to save", "in this place"},
    {"Error on disk", "impossible to save", "this game "},
    {" Error on disk", "Impossible to save", "the state of the games"},
    {"Error on disk", "Disk full ", ""},
};

namespace {

// A clock reading more than this many units after the last beat starts a new beat.
constexpr int32_t MENU_BEAT_UNITS = 40;
// The texts' countdown as what they show changes: they fade in over the next draws.
constexpr int32_t TEXT_FADE_START = 20;

int32_t menu_clock() { return int32_t(MGM_SendMessage(17)); }

// The panels' openers: the menu opens inside the panel when it has a current entry.
void open_panel(int32_t mode, void (*init)(), int32_t (*current)())
{
    MENU_State.mode = mode;
    MENU_State.list_open = 0;
    init();
    if (current() != -1) {
        MENU_State.focus = 1;
        MENU_State.fade = TEXT_FADE_START;
    } else {
        MENU_State.focus = 0;
    }
    MENU_Run();
}

void open_system(int32_t item)
{
    MENU_State.mode = 2;
    MENU_State.system_item = item;
    MENU_State.list_open = 1;
    MENU_State.focus = 1;
    MENU_State.fade = TEXT_FADE_START;
    MENU_State.message = SLOT_FindLatest(item);
    MENU_Run();
}

} // namespace

void MENU_ComputeLayout()
{
    MENU_Layout.h_divisor = SCR_Width > 400 ? 1 : 2;
    MENU_Layout.v_divisor = SCR_Height < 400 ? 2 : 1;
    MENU_Layout.virtual_width = SCR_Width % 320 == 0 || SCR_Width == 1024 ? 640 : 800;
    MENU_Layout.virtual_height = SCR_Height == 480 ? 480 : SCR_Height % 300 == 0 ? 600 : 400;
}

void MENU_PlaySound(int32_t sound)
{
    SND_Request request{};
    request.kind = 1;
    request.sound = sound;
    request.flags = SND_LAST_CHANNEL;
    SND_PlayEffect(&request);
}

int32_t MENU_ClockSince(int32_t now, int32_t then) { return int32_t(uint32_t(now) - uint32_t(then)); }

void MENU_OpenSpells() { open_panel(0, &MENU_InitSpellsPanel, &MENU_SpellsCurrentEntry); }

void MENU_OpenObjects() { open_panel(1, &MENU_InitObjectsPanel, &MENU_ObjectsCurrentEntry); }

void MENU_OpenSystem() { open_system(0); }

void MENU_OpenSave() { open_system(1); }

void MENU_Run()
{
    // Without the copy (a film may hold the arena) the menu does not open.
    if (SCR_AllocCopy() == 0) {
        return;
    }
    MENU_ComputeLayout();
    MENU_LoadFrame();
    MENU_InitSpellsPanel();
    MENU_InitObjectsPanel();
    SCR_SaveShownFrame();
    for (int32_t mode = 0; mode < 3; mode++) {
        SCR_BlendScreen(mode);
        SCR_Flip();
    }
    SCR_BlendScreen(3);
    MENU_DrawFrameIcons();
    SCR_SaveScreen();

    bool quit = false;
    while (MENU_State.done == 0) {
        if (MGM_DispatchMessages() == 0) {
            // The window was closed: no fade, but the copy and the receiver are still given back.
            SYS_ExitWord = 1;
            quit = true;
            break;
        }
        const int32_t now = menu_clock();
        if (MENU_ClockSince(now, MENU_State.last_beat) > MENU_BEAT_UNITS) {
            MENU_State.last_beat = now;
            GAME_SampleTaken = 1;
        }
        MENU_Update();
        if (CTRL_TickFlag != 0) {
            SCR_RestoreScreen();
            MENU_Draw();
            SCR_Flip();
        }
    }
    if (!quit) {
        for (int32_t mode = 2; mode >= 0; mode--) {
            SCR_BlendScreen(mode);
            SCR_Flip();
        }
    }
    SCR_FreeCopy();
    MENU_Close();
    if (!quit && MENU_State.resolution_request == 1) {
        OPT_SetResolution(5 - MENU_ScreenMode);
        MENU_State.resolution_request = 0;
    }
}

void MENU_DrawFrameIcons()
{
    for (const MENU_FrameIcon &icon : MENU_BandIcons) {
        if (icon.set >= 0) {
            ICO_Draw(icon.set, icon.sprite, 0, icon.x, icon.y);
        }
    }
    for (const MENU_FrameIcon &icon : MENU_DescIcons) {
        if (icon.set >= 0) {
            ICO_Draw(icon.set, icon.sprite, 0, icon.x, icon.y);
        }
    }
}

void MENU_Close()
{
    MENU_State.done = 0;
    CTRL_Uninstall();
}

void MENU_DrawSystemText(int32_t k)
{
    if (k < 0 || k >= MENU_SYSTEM_TEXT_COUNT) {
        return;
    }
    const MENU_LayoutRecord &layout = MENU_Layout;
    const int32_t x = (layout.virtual_width / 2 + 34) / layout.h_divisor;
    const int32_t y = (layout.virtual_height - 100) / layout.v_divisor;
    for (int32_t line = 0; line < 3; line++) {
        if (MENU_SystemTexts[k][line][0] != '\0') {
            TXT_PrintColour(x, y + line * (15 / layout.v_divisor), 1, uint8_t(MENU_State.fade), "%s",
                            MENU_SystemTexts[k][line]);
        }
    }
    MENU_State.fade /= 2;
    if (MENU_State.fade <= 0) {
        MENU_State.fade = 1;
    }
}

void MENU_KeepSpellsOnly()
{
    // Only the names go: an item found again later starts its place afresh.
    for (char(&name)[INV_NAME_BYTES] : INV_Data.names) {
        if (name[0] == '\0') {
            continue;
        }
        char bounded[INV_NAME_BYTES + 1] = {};
        std::memcpy(bounded, name, strnlen(name, INV_NAME_BYTES));
        const int32_t id = ICO_IndexOf(bounded);
        if (id < 0 || ICO_Table[id].icon_class != ICO_CLASS_SPELL) {
            std::memset(name, 0, INV_NAME_BYTES);
        }
    }
}
