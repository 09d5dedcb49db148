// The in-game menu's frame, input and drawing. Not built yet: the frame finds no icon, the input only
// leaves the menu on the player's Escape, and nothing is drawn over the darkened scene.
#include "interface/menu.h"
#include "world/ctrl.h"

MENU_FrameIcon MENU_BandIcons[2] = {{-1, -1, 0, 0}, {-1, -1, 0, 0}};
MENU_FrameIcon MENU_DescIcons[4] = {{-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}};

namespace {

constexpr int32_t SOUND_LEAVE = 10;

} // namespace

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
    s.done = 0;
    CTRL_Install();
}

void MENU_Update()
{
    // No list or options screen runs inside the menu yet, so Escape always leaves it.
    if (CTRL_FreshlyPressed(CTRL_K2)) {
        MENU_State.done = 1;
        MENU_State.focus = 0;
        MENU_State.list_open = 0;
        MENU_PlaySound(SOUND_LEAVE);
    }
}

void MENU_SystemInput() {}

void MENU_Draw() {}
