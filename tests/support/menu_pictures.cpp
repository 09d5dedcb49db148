// The in-game menu's and the options screen's pictures (see menu_pictures.h).
#include "tests/support/menu_pictures.h"

#include <algorithm>
#include <cstring>

#include "core/opt.h"
#include "core/scr.h"
#include "interface/menu.h"
#include "interface/slot.h"
#include "plat/test.h"
#include "world/save.h"
#include "tests/support/dialog_pictures.h"
#include "tests/support/screen_target.h"
#include "tests/support/testcard.h"
#include "world/fgt.h"
#include "tests/support/virtual_keys.h"

namespace kalder_test {

namespace {


// The options' and the menu's words as they were, put back when it goes.
struct KeptMenuWords {
    // Each member copies its global when a KeptMenuWords is made; declared first in a picture
    // function, it is destroyed last, so the globals come back after the drawing is done.
    MENU_LayoutRecord layout = MENU_Layout;
    MENU_StateRecord state = MENU_State;
    int32_t cursor = MENU_OptionsCursor;
    // The order here must match the indices the destructor restores from.
    int32_t words[4] = {OPT_RealShadow, FGT_FightOption, OPT_Volume, OPT_Cinemascope};
    ~KeptMenuWords()
    {
        MENU_Layout = layout;
        MENU_State = state;
        MENU_OptionsCursor = cursor;
        OPT_RealShadow = words[0];
        FGT_FightOption = words[1];
        OPT_Volume = words[2];
        OPT_Cinemascope = words[3];
    }
};

} // namespace

Picture16 OptionsPicture(int width, int height)
{
    const KeptMenuWords kept;
    ScreenTarget target(width, height);
    DrawTestCard(target.pixels(), width, height, false);
    // These are the start values the picture shows; KeptMenuWords puts the caller's values back
    // afterwards.
    OPT_RealShadow = 0;
    FGT_FightOption = 0;
    OPT_Volume = 1;
    OPT_Cinemascope = 1;
    MENU_OptionsCursor = 1;
    // The layout is computed before the draw, and the caller's layout is put back with the other
    // kept words.
    MENU_ComputeLayout();
    MENU_DrawOptions();
    return {width, height, false, target.Frame()};
}

Picture16 ResolutionsPicture(int width, int height)
{
    const KeptMenuWords kept;
    // MENU_ScreenMode is not among the kept words, so it is copied here and set back once the list
    // is drawn.
    const int32_t mode = MENU_ScreenMode;
    ScreenTarget target(width, height);
    DrawTestCard(target.pixels(), width, height, false);
    MENU_ComputeLayout();
    MENU_ScreenModeIndex();
    MENU_DrawResolutions();
    MENU_ScreenMode = mode;
    return {width, height, false, target.Frame()};
}

Picture16 SystemTextPicture()
{
    const KeptMenuWords kept;
    ScreenTarget target(640, 480);
    DrawTestCard(target.pixels(), 640, 480, false);
    MENU_State.fade = 1;
    // The layout is set by hand instead of computed, so each text lands where that layout places
    // it while both go on the same 640 x 480 target.
    MENU_Layout = {640, 480, 1, 1};
    MENU_DrawSystemText(5);
    MENU_Layout = {640, 400, 1, 1};
    MENU_DrawSystemText(11);
    return {640, 480, false, target.Frame()};
}

void RunMenuOver(const std::vector<uint16_t> &background, int32_t leave_at,
                 const std::function<void(int index, const std::vector<uint16_t> &pixels)> &present)
{
    DialogStage stage(640, 480, background);
    // The pump hook counts passes here; on pass leave_at it taps Escape.
    int32_t passes = 0;
    int index = 0;
    test::SetPumpHook([&] {
        // Each pump moves the test clock on by 35, so the menu's timed steps advance with no real
        // waiting.
        test::AdvanceClock(35);
        if (++passes == leave_at) {
            test::KeyTap(VK_ESCAPE);
        }
    });
    test::SetPresentHook([&](int) {
        // Each present copies the whole 640 x 480 screen and hands it over with the next index,
        // starting at 0.
        present(index++, std::vector<uint16_t>(stage.screen().pixels(), stage.screen().pixels() + 640 * 480));
    });
    MENU_Run();
    // The hooks capture stage, passes and index by reference, so they are cleared before those
    // locals go out of scope.
    test::SetPumpHook(nullptr);
    test::SetPresentHook(nullptr);
}

std::vector<uint16_t> MenuFadeInFrame()
{
    std::vector<uint16_t> frame;
    // Escape is tapped on pass 3 and only the frame with index 1 is kept; the result stays empty
    // if no such frame is presented.
    RunMenuOver(DemoProject0Frame(640, 480), 3, [&](int index, const std::vector<uint16_t> &pixels) {
        if (index == 1) {
            frame = pixels;
        }
    });
    return frame;
}

std::vector<uint16_t> MenuPassFrame(int width, int height, const MENU_StateRecord &state, int draws,
                                    const std::vector<uint16_t> &thumbnail)
{
    const KeptMenuWords kept;
    // These globals are not in KeptMenuWords, so they are copied here and put back before
    // returning, whether or not the screen copy was made.
    const SAVE_Slot slot0 = SAVE_Slots[0];
    const SLOT_ListState list = SLOT_List;
    const MENU_SpellsPanelState spells = MENU_Spells;
    const MENU_ObjectsPanelState objects = MENU_Objects;
    // The list as the menu's opening finds it, whatever a list shown before left (its blink, a success),
    // and the panels as a fresh game has them: their "nothing" rings turn on from where the last draw
    // left them.
    SLOT_List = SLOT_ListState{};
    MENU_Spells = {-1, 0, 0};
    MENU_Objects = {-1, -1, 0, 0};
    DialogStage stage(width, height, DemoProject0Frame(width, height));
    if (!thumbnail.empty()) {
        // At most the thumbnail's own size is copied; a shorter vector leaves the rest of
        // SAVE_Thumbnail as it was.
        std::copy_n(thumbnail.begin(), std::min(thumbnail.size(), std::size(SAVE_Thumbnail)), SAVE_Thumbnail);
        // The name field is zeroed first, so the seven copied characters end in a terminator.
        std::memset(SAVE_Slots[0].name, 0, sizeof SAVE_Slots[0].name);
        std::memcpy(SAVE_Slots[0].name, "Level 0", 7);
        SLOT_List.current = 0;
    }
    std::vector<uint16_t> frame;
    MENU_State = state;
    // If the screen copy cannot be made, nothing is drawn and the frame stays empty.
    if (SCR_AllocCopy() != 0) {
        MENU_ComputeLayout();
        MENU_LoadFrame();
        SCR_SaveShownFrame();
        SCR_BlendScreen(3);
        MENU_DrawFrameIcons();
        // The blended scene with the frame icons is saved once, so each pass below restores it and
        // draws over the same base rather than over the pass before.
        SCR_SaveScreen();
        for (int draw = 0; draw < draws; draw++) {
            SCR_RestoreScreen();
            MENU_Draw();
        }
        // The frame is taken before the copy is freed and the menu closed.
        frame = stage.screen().Frame();
        SCR_FreeCopy();
        MENU_Close();
    }
    SAVE_Slots[0] = slot0;
    SLOT_List = list;
    MENU_Spells = spells;
    MENU_Objects = objects;
    return frame;
}

std::vector<MenuGolden> MenuGoldens()
{
    // The states: done, mode, focus, blink, fade, beat, item, list flag, message, first pass, resolution,
    // Tab, Return, Space. Six draws bring the system texts to full strength.
    const MENU_StateRecord ring_magic = {0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const MENU_StateRecord rows_options = {0, 2, 1, 0, 20, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const MENU_StateRecord load_list = {0, 2, 1, 0, 20, 0, 0, 1, 2, 1, 0, 0, 0, 0};
    const MENU_StateRecord options = {0, 2, 1, 0, 20, 0, 2, 1, 0, 0, 0, 0, 0, 0};
    const MENU_StateRecord ring_continue = {0, 3, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The test thumbnail: a colour ramp, red across and blue down, under a green cross.
    std::vector<uint16_t> thumbnail(size_t(SAVE_THUMB_SIDE * SAVE_THUMB_SIDE));
    for (int y = 0; y < SAVE_THUMB_SIDE; y++) {
        for (int x = 0; x < SAVE_THUMB_SIDE; x++) {
            // The cross covers columns and rows 30 to 34, five pixels wide.
            const bool cross = std::abs(x - 32) < 3 || std::abs(y - 32) < 3;
            // Outside the cross, x/2 goes into the top five bits and y/2 into the low bits: x =
            // 10, y = 40 gives 5 << 11 | 20 = 0x2814.
            thumbnail[size_t(y * SAVE_THUMB_SIDE + x)] =
                cross ? uint16_t(0x07E0) : uint16_t((x / 2) << 11 | (y / 2));
        }
    }
    std::vector<MenuGolden> goldens;
    goldens.push_back({"menu-ring-magic-640x480", 640, 480, MenuPassFrame(640, 480, ring_magic, 6)});
    goldens.push_back({"menu-system-rows-640x480", 640, 480, MenuPassFrame(640, 480, rows_options, 6)});
    // Only the load list is given the thumbnail.
    goldens.push_back({"menu-system-load-640x480", 640, 480, MenuPassFrame(640, 480, load_list, 6, thumbnail)});
    goldens.push_back({"menu-system-options-640x480", 640, 480, MenuPassFrame(640, 480, options, 6)});
    goldens.push_back({"menu-continue-320x200", 320, 200, MenuPassFrame(320, 200, ring_continue, 6)});
    goldens.push_back({"menu-system-rows-400x300", 400, 300, MenuPassFrame(400, 300, rows_options, 6)});
    return goldens;
}

} // namespace kalder_test
