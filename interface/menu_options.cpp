// The options screen: four rows that flip the shadow kind, the fight mode, the volume and the screen
// format, shown in the title's menu and in the in-game system menu; and the display-mode list that
// only the developers' tools draw.
#include "core/opt.h"
#include "core/snd.h"
#include "interface/menu.h"
#include "interface/txt.h"
#include "world/ctrl.h"
#include "world/fgt.h"

int32_t MENU_OptionsCursor;
int32_t MENU_ScreenMode;

namespace {

constexpr int32_t ROWS = 4;
constexpr int32_t SOUND_ROW = 10;
// A changed shadow kind or screen format shows once the level has faded out and loaded again.
constexpr float RELOAD_FADE = 10.0f;
constexpr int32_t VOLUME_MAX = 100;
constexpr int32_t VOLUME_MIN = 40;

// Each row's option word and its texts for 1 and 0. The two fight texts end with a blank.
struct OptionRow {
    int32_t *word;
    const char *on;
    const char *off;
};
const OptionRow Rows[ROWS] = {
    {&OPT_RealShadow, "Real shadow", "2D shadow"},
    {&FGT_FightOption, "Manual fight ", "Automatic fight "},
    {&OPT_Volume, "Volume MAX", "Volume MIN"},
    {&OPT_Cinemascope, "Cinemascope", "Full screen"},
};

constexpr const char *Resolutions[6] = {"320x200", "320x240", "400x300", "640x400", "640x480", "800x600"};

// The list's rows, one every 30 virtual pixels from 100 down, right of the menu's middle.
int32_t row_x() { return (MENU_Layout.virtual_width / 2 - 30) / MENU_Layout.h_divisor + 100 / MENU_Layout.h_divisor; }
int32_t row_y(int32_t row) { return (100 + 30 * row) / MENU_Layout.v_divisor; }

} // namespace

void MENU_DrawOptions()
{
    for (int32_t row = 0; row < ROWS; row++) {
        const OptionRow &r = Rows[row];
        TXT_PrintShaded(row_x(), row_y(row), 0, row == MENU_OptionsCursor ? 0 : 1, "%s", *r.word != 0 ? r.on : r.off);
    }
}

void MENU_OptionsInput(int32_t *open)
{
    if (CTRL_FreshlyPressed(CTRL_UP)) {
        if (MENU_OptionsCursor > 0) {
            MENU_OptionsCursor--;
        }
        MENU_PlaySound(SOUND_ROW);
    }
    if (CTRL_FreshlyPressed(CTRL_DOWN)) {
        if (MENU_OptionsCursor < ROWS - 1) {
            MENU_OptionsCursor++;
        }
        MENU_PlaySound(SOUND_ROW);
    }
    if (CTRL_WordPressed(MENU_State.return_button) || CTRL_FreshlyPressed(CTRL_K1)) {
        int32_t &word = *Rows[MENU_OptionsCursor].word;
        word = word == 0 ? 1 : 0;
        switch (MENU_OptionsCursor) {
        case 0:
        case 3:
            GAME_FadeTimer = RELOAD_FADE;
            break;
        case 2:
            SND_SetMasterVolume(word != 0 ? VOLUME_MAX : VOLUME_MIN);
            break;
        default:
            break;
        }
    }
    if (CTRL_FreshlyPressed(CTRL_K2)) {
        *open = 0;
    }
}

void MENU_ScreenModeIndex()
{
    const MENU_LayoutRecord &l = MENU_Layout;
    if (l.virtual_width == 640 && l.virtual_height == 400) {
        if (l.h_divisor == 1) {
            MENU_ScreenMode = 3;
        } else if (l.v_divisor == 1) {
            MENU_ScreenMode = 1;
        } else {
            MENU_ScreenMode = 0;
        }
    } else if (l.virtual_width == 640 && l.virtual_height == 480) {
        MENU_ScreenMode = 4;
    } else if (l.virtual_width == 800 && l.virtual_height == 600) {
        MENU_ScreenMode = l.h_divisor == 1 ? 5 : 2;
    }
}

void MENU_DrawResolutions()
{
    for (int32_t row = 0; row < 6; row++) {
        TXT_PrintShaded(row_x(), row_y(row), 0, row == MENU_ScreenMode ? 0 : 1, "%s", Resolutions[row]);
    }
}
