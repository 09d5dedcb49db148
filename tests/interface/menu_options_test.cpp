// The options screen: its input from a fresh start through the keyboard's control mapping, its rows
// as drawn (and as golden pictures over the test card), and the screen-mode index of each layout.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/inp.h"
#include "core/opt.h"
#include "core/snd.h"
#include "interface/menu.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/golden.h"
#include "tests/support/menu_pictures.h"
#include "world/ctrl.h"
#include "world/fgt.h"
#include "tests/support/virtual_keys.h"

namespace {


using hud_recorder::Kind;

// Fixture for the options screen. `open` is the word MENU_OptionsInput is handed; it stays 1 while
// the screen is up and the Escape case expects 0.
struct MenuOptionsTest : ::testing::Test {
    int32_t open = 1;

    void SetUp() override
    {
        // Each piece of state the options screen reads or writes is reset here, so every test and
        // every table case starts from the same fresh values.
        kalder_test::ResetCore();
        FGT_FightOption = 0;
        MENU_OptionsCursor = 0;
        MENU_State = MENU_StateRecord{};
        test::SetSoundDevice(true);
        // The screen plays a sound on each cursor move and its volume row writes SND_MasterVolume,
        // so a working sound device is needed; 100 is the start value the volume cases measure
        // against.
        ASSERT_EQ(SND_Init(8), 1);
        SND_MasterVolume = 100;
        hud_recorder::Clear();
        ClearInput();
    }
    void TearDown() override
    {
        SND_Shutdown();
        FGT_FightOption = 0;
        MENU_OptionsCursor = 0;
        MENU_State = MENU_StateRecord{};
        ClearInput();
        hud_recorder::Clear();
        kalder_test::ResetCore();
    }
    static void ClearInput()
    {
        for (int32_t &control : CTRL_Controls) {
            // Every control starts released, so the first pass of a test sees only the key that
            // test presses.
            control = CTRL_RELEASED;
        }
        for (uint8_t &key : INP_KeyTable) {
            key = 0;
        }
        GAME_LastKey = 0;
        // Return has been up on the passes before the screen opened.
        MENU_State.return_button = CTRL_RELEASED;
    }
    // One pass of the options with the keyboard in that state, as the title runs it: the controls
    // mapped, then the Return word.
    void Pass(int vk)
    {
        // The order matters: the last key is set and the controls mapped before MENU_OptionsInput
        // reads them, and the Return word gets its edge from whether this pass's key is Return.
        GAME_LastKey = uint16_t(vk);
        CTRL_MapInput();
        CTRL_UpdateButtonWord(&MENU_State.return_button, vk == VK_RETURN);
        MENU_OptionsInput(&open);
    }
    // The key pressed on one pass and let go on the next.
    void Press(int vk)
    {
        // The release pass lets the next press count as a new edge; without it, two presses of one
        // key would act only once.
        INP_KeyTable[vk] = INP_KEY_HELD;
        Pass(vk);
        INP_KeyTable[vk] = 0;
        Pass(0);
    }
    static std::vector<std::string> RowsDrawn()
    {
        // Only the drawn texts are kept, in draw order, so a case compares the four rows' labels
        // and nothing else.
        hud_recorder::Drawings().clear();
        MENU_DrawOptions();
        std::vector<std::string> rows;
        for (const hud_recorder::Drawn &d : hud_recorder::Drawings()) {
            rows.push_back(d.text);
        }
        return rows;
    }
};

TEST_F(MenuOptionsTest, AtStartTheRowsShowTheStartValuesTheFirstLit)
{
    MENU_Layout = {640, 480, 1, 1};
    hud_recorder::Drawings().clear();
    MENU_DrawOptions();
    // Row 0 is lit (frame 0) because the cursor starts there; the rows are 30 apart from y 100,
    // all at x 390.
    const std::vector<hud_recorder::Drawn> expected = {
        {Kind::Shaded, -1, -1, 0, 390, 100, 0, "2D shadow"},
        {Kind::Shaded, -1, -1, 1, 390, 130, 0, "Automatic fight "},
        {Kind::Shaded, -1, -1, 1, 390, 160, 0, "Volume MAX"},
        {Kind::Shaded, -1, -1, 1, 390, 190, 0, "Cinemascope"},
    };
    ASSERT_EQ(hud_recorder::Drawings().size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        const hud_recorder::Drawn &d = hud_recorder::Drawings()[i];
        EXPECT_EQ(d.text, expected[i].text) << i;
        EXPECT_EQ(d.frame, expected[i].frame) << i << ": dimmed";
        EXPECT_EQ(d.x, expected[i].x) << i;
        EXPECT_EQ(d.y, expected[i].y) << i;
        EXPECT_EQ(d.fade, 0) << i << ": font";
    }
    // The small layouts divide each number on its own: 400 x 300 is the virtual 800 x 600 halved.
    MENU_Layout = {800, 600, 2, 2};
    hud_recorder::Drawings().clear();
    MENU_DrawOptions();
    ASSERT_EQ(hud_recorder::Drawings().size(), 4u);
    EXPECT_EQ(hud_recorder::Drawings()[0].x, (400 - 30) / 2 + 50);
    // Row 3's 190 at full size is halved to 95 by the vertical divisor of 2.
    EXPECT_EQ(hud_recorder::Drawings()[3].y, 95);
}

TEST_F(MenuOptionsTest, KeySequencesFromAFreshStart)
{
    struct Case {
        const char *name;
        std::vector<int> keys;
        std::array<int32_t, 4> words; // shadow, fight, volume, screen format
        int32_t cursor;
        std::vector<int32_t> sounds;
        float fade;
        int32_t master;
        int32_t open;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> start = {"2D shadow", "Automatic fight ", "Volume MAX", "Cinemascope"};
    // Cursor moves play sound 10, but Up on row 0 stays at 0 and five Downs stop at row 3. Return
    // or Space on a row toggles its word with no sound. Rows 0 and 3 set the fade timer to 10, and
    // row 2 drops the master volume from 100 to 40, with a second toggle giving 100 back.
    const std::vector<Case> cases = {
        {"nothing", {}, {0, 0, 1, 1}, 0, {}, 0.0f, 100, 1, start},
        {"up on row 0", {VK_UP}, {0, 0, 1, 1}, 0, {10}, 0.0f, 100, 1, start},
        {"down x 5", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, {0, 0, 1, 1}, 3, {10, 10, 10, 10, 10}, 0.0f, 100,
         1, start},
        {"Return on row 0", {VK_RETURN}, {1, 0, 1, 1}, 0, {}, 10.0f, 100, 1,
         {"Real shadow", "Automatic fight ", "Volume MAX", "Cinemascope"}},
        {"Space on row 1", {VK_DOWN, VK_SPACE}, {0, 1, 1, 1}, 1, {10}, 0.0f, 100, 1,
         {"2D shadow", "Manual fight ", "Volume MAX", "Cinemascope"}},
        {"row 2 once", {VK_DOWN, VK_DOWN, VK_RETURN}, {0, 0, 0, 1}, 2, {10, 10}, 0.0f, 40, 1,
         {"2D shadow", "Automatic fight ", "Volume MIN", "Cinemascope"}},
        {"row 2 twice", {VK_DOWN, VK_DOWN, VK_RETURN, VK_SPACE}, {0, 0, 1, 1}, 2, {10, 10}, 0.0f, 100, 1, start},
        {"row 3", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {0, 0, 1, 0}, 3, {10, 10, 10}, 10.0f, 100, 1,
         {"2D shadow", "Automatic fight ", "Volume MAX", "Full screen"}},
        {"row 0 twice", {VK_RETURN, VK_RETURN}, {0, 0, 1, 1}, 0, {}, 10.0f, 100, 1, start},
        {"Escape", {VK_DOWN, VK_ESCAPE}, {0, 0, 1, 1}, 1, {10}, 0.0f, 100, 0, start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown first closes the sound that SetUp opens again, so each case begins as a fresh
        // start.
        TearDown();
        SetUp();
        open = 1;
        for (int vk : c.keys) {
            Press(vk);
        }
        EXPECT_EQ((std::array<int32_t, 4>{OPT_RealShadow, FGT_FightOption, OPT_Volume, OPT_Cinemascope}), c.words);
        EXPECT_EQ(MENU_OptionsCursor, c.cursor);
        EXPECT_EQ(hud_recorder::Sounds(), c.sounds);
        // Every sound the screen plays goes out with the SND_LAST_CHANNEL flag, whatever the row.
        EXPECT_EQ(hud_recorder::SoundFlags(), std::vector<int32_t>(c.sounds.size(), SND_LAST_CHANNEL));
        EXPECT_EQ(GAME_FadeTimer, c.fade);
        EXPECT_EQ(SND_MasterVolume, c.master);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(RowsDrawn(), c.rows);
    }
}

// Leaving keeps the row: the next visit starts where the last one left, and a held key acts once.
TEST_F(MenuOptionsTest, TheCursorIsKeptForTheNextVisitAndAHeldKeyActsOnce)
{
    Press(VK_DOWN);
    Press(VK_DOWN);
    // Escape on row 2 closes the screen and leaves MENU_OptionsCursor at 2.
    Press(VK_ESCAPE);
    EXPECT_EQ(open, 0);
    open = 1;
    INP_KeyTable[VK_DOWN] = INP_KEY_HELD;
    for (int pass = 0; pass < 5; pass++) {
        // Down is held in the key table for all five passes but is the last key only on the first.
        // The cursor moving just from 2 to 3, with a third sound, shows that one hold acts once.
        Pass(pass == 0 ? VK_DOWN : 0);
    }
    EXPECT_EQ(MENU_OptionsCursor, 3);
    EXPECT_EQ(hud_recorder::Sounds(), (std::vector<int32_t>{10, 10, 10}));
    EXPECT_EQ(open, 1);
}

TEST(MenuScreenMode, TheIndexOfEachLayout)
{
    struct Case {
        MENU_LayoutRecord layout;
        int32_t index; // from 9: 9 is "unchanged"
    };
    // Layouts the table does not know leave the preset 9 in place. 640 x 400 with divisors (1, 2)
    // gives the same 3 as (1, 1), so the vertical divisor alone does not change that index.
    const Case cases[] = {
        {{640, 400, 1, 1}, 3}, {{640, 400, 2, 1}, 1}, {{640, 400, 2, 2}, 0}, {{640, 480, 1, 1}, 4},
        {{800, 600, 1, 1}, 5}, {{800, 600, 2, 2}, 2}, {{640, 400, 1, 2}, 3}, {{800, 400, 1, 1}, 9},
        {{640, 600, 1, 1}, 9},
    };
    const MENU_LayoutRecord kept = MENU_Layout;
    for (const Case &c : cases) {
        MENU_Layout = c.layout;
        // The 9 is written before each call, so a result of 9 can only mean the call left the mode
        // alone.
        MENU_ScreenMode = 9;
        MENU_ScreenModeIndex();
        EXPECT_EQ(MENU_ScreenMode, c.index) << c.layout.virtual_width << " x " << c.layout.virtual_height << " ("
                                            << c.layout.h_divisor << ", " << c.layout.v_divisor << ")";
    }
    // The display modes' list lights the index's row; index 1 is "320x240".
    MENU_Layout = {640, 480, 1, 1};
    MENU_ScreenMode = 1;
    hud_recorder::Drawings().clear();
    MENU_DrawResolutions();
    ASSERT_EQ(hud_recorder::Drawings().size(), 6u);
    // The list has six rows, 30 apart from y 100. Only the row at MENU_ScreenMode is drawn lit
    // (frame 0).
    for (size_t row = 0; row < 6; row++) {
        const hud_recorder::Drawn &d = hud_recorder::Drawings()[row];
        EXPECT_EQ(d.frame, row == 1 ? 0 : 1) << row;
        EXPECT_EQ(d.y, int32_t(100 + 30 * row)) << row;
    }
    EXPECT_EQ(hud_recorder::Drawings()[1].text, "320x240");
    hud_recorder::Clear();
    MENU_Layout = kept;
    MENU_ScreenMode = 0;
}

TEST(MenuOptionsPictures, GoldenPictures)
{
    kalder_test::ResetCore();
    {
        // The demo fonts live only for this block, which holds each picture drawn at the three
        // sizes and its compare against its golden file.
        const kalder_test::DemoFonts fonts;
        const struct {
            const char *name;
            int width, height;
        } pictures[] = {{"options-640x480", 640, 480}, {"options-320x200", 320, 200}, {"options-400x300", 400, 300}};
        for (const auto &p : pictures) {
            const kalder_test::Picture16 picture = kalder_test::OptionsPicture(p.width, p.height);
            EXPECT_TRUE(kalder_test::MatchesGolden(p.name, picture.pixels.data(), p.width, p.height, false));
        }
    }
    hud_recorder::Clear();
    kalder_test::ResetCore();
}

} // namespace
