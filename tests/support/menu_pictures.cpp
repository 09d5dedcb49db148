// The in-game menu's and the options screen's pictures (see menu_pictures.h).
#include "tests/support/menu_pictures.h"

#include "core/opt.h"
#include "interface/menu.h"
#include "plat/test.h"
#include "tests/support/dialog_pictures.h"
#include "tests/support/screen_target.h"
#include "tests/support/testcard.h"
#include "world/fgt.h"

namespace kalder_test {

namespace {

constexpr int VK_ESCAPE = 0x1B;

// The options' and the menu's words as they were, put back when it goes.
struct KeptMenuWords {
    MENU_LayoutRecord layout = MENU_Layout;
    MENU_StateRecord state = MENU_State;
    int32_t cursor = MENU_OptionsCursor;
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
    OPT_RealShadow = 0;
    FGT_FightOption = 0;
    OPT_Volume = 1;
    OPT_Cinemascope = 1;
    MENU_OptionsCursor = 1;
    MENU_ComputeLayout();
    MENU_DrawOptions();
    return {width, height, false, target.Frame()};
}

Picture16 ResolutionsPicture(int width, int height)
{
    const KeptMenuWords kept;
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
    int32_t passes = 0;
    int index = 0;
    test::SetPumpHook([&] {
        test::AdvanceClock(35);
        if (++passes == leave_at) {
            test::KeyTap(VK_ESCAPE);
        }
    });
    test::SetPresentHook([&](int) {
        present(index++, std::vector<uint16_t>(stage.screen().pixels(), stage.screen().pixels() + 640 * 480));
    });
    MENU_Run();
    test::SetPumpHook(nullptr);
    test::SetPresentHook(nullptr);
}

std::vector<uint16_t> MenuFadeInFrame()
{
    std::vector<uint16_t> frame;
    RunMenuOver(DemoProject0Frame(640, 480), 3, [&](int index, const std::vector<uint16_t> &pixels) {
        if (index == 1) {
            frame = pixels;
        }
    });
    return frame;
}

} // namespace kalder_test
