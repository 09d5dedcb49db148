// The editor's panel on trees of the tests' own, with the pointer and its click set by the test: rows
// and clicks, the sliders' arithmetic, the toggles, the defined tree and key "0".
#include <gtest/gtest.h>

#include <cstdint>

#include "core/game_frame.h"
#include "core/sys.h"
#include "editor/edt_panel.h"
#include "tests/support/screen_target.h"
#include "world/actor.h"

namespace {

// A screen to draw on and the pointer, the key and the slots the panel reads, put back afterwards.
struct PanelBench {
    kalder_test::ScreenTarget screen{640, 480};
    GAME_RawInputRecord saved_input = GAME_RawInput;
    uint16_t saved_key = GAME_LastKey;
    ActorRecord saved_hero = ACTOR_Slots[ACTOR_HERO];
    ActorRecord saved_reference = ACTOR_Slots[2];
    int32_t saved_return = GAME_ReturnToTitle;
    uint32_t saved_root = EDT_PanelRoot.flags;
    uint32_t saved_exit = EDT_PanelExitToDos.flags;

    PanelBench()
    {
        screen.Fill(0);
        GAME_RawInput = {};
        GAME_LastKey = 0;
    }
    ~PanelBench()
    {
        GAME_RawInput = saved_input;
        GAME_LastKey = saved_key;
        ACTOR_Slots[ACTOR_HERO] = saved_hero;
        ACTOR_Slots[2] = saved_reference;
        GAME_ReturnToTitle = saved_return;
        EDT_PanelRoot.flags = saved_root;
        EDT_PanelExitToDos.flags = saved_exit;
    }
    // Button 1 held at (x, y), its click pending.
    static void Click(int32_t x, int32_t y)
    {
        GAME_RawInput.pointer_x = x;
        GAME_RawInput.pointer_y = y;
        GAME_RawInput.buttons = GAME_BUTTON_1;
        GAME_RawInput.click = 1;
    }
    static void Release()
    {
        GAME_RawInput.buttons = 0;
        GAME_RawInput.click = 0;
    }
};

bool open(const PanelItem &item) { return (item.flags & PANEL_OPEN) != 0; }

// top: "A" (a menu with a child), "B" (a menu with a child), "C" (a slider). Drawn at (10, 30), the
// rows lie at y 40, 50 and 60.
struct MenuTree {
    int32_t value = 5;
    PanelItem a_child = {"A1", {}, nullptr, 0, 0, 0, 0};
    PanelItem b_child = {"B1", {}, nullptr, 0, 0, 0, 0};
    PanelItem a = {"A", {&a_child}, nullptr, 0, 0, 0, 0};
    PanelItem b = {"B", {&b_child}, nullptr, 0, 0, 0, 0};
    PanelItem c = {"C", {}, &value, 0, 128, 0, 0};
    PanelItem top = {"", {&a, &b, &c}, nullptr, 0, 0, 0, 0};
};

TEST(EdtPanelTest, ClicksOpenMenuRowsAndCloseChildren)
{
    PanelBench bench;
    MenuTree t;
    t.a.flags |= PANEL_OPEN;

    // A click on B's row: A, its sibling, is closed first, then B opens; the click is consumed.
    PanelBench::Click(30, 55);
    EXPECT_EQ(EDT_PanelDrawLevel(&t.top, 20, 40), 2);
    EXPECT_TRUE(open(t.b));
    EXPECT_FALSE(open(t.a));
    EXPECT_EQ(GAME_RawInput.click, 0);

    // A slider's row is no menu: nothing opens and the click stays.
    PanelBench::Click(30, 65);
    EDT_PanelDrawLevel(&t.top, 20, 40);
    EXPECT_FALSE(open(t.c));
    EXPECT_TRUE(open(t.b));
    EXPECT_EQ(GAME_RawInput.click, 1);

    // Rows without a child, and the button up with the click still set, change nothing.
    PanelBench::Click(30, 85);
    EDT_PanelDrawLevel(&t.top, 20, 40);
    EXPECT_TRUE(open(t.b));
    GAME_RawInput.buttons = 0;
    GAME_RawInput.click = 1;
    GAME_RawInput.pointer_y = 45;
    EDT_PanelDrawLevel(&t.top, 20, 40);
    EXPECT_FALSE(open(t.a));

    // A click on an item's own row closes its children.
    PanelBench::Click(30, 35);
    EDT_PanelDraw(&t.top, 10, 30);
    EXPECT_FALSE(open(t.b));
    EXPECT_EQ(GAME_RawInput.click, 0);

    // A toggle keeps its children open on a click on its own row, and the click stays.
    int32_t flag = 0;
    PanelItem child = {"K", {}, nullptr, 0, 0, 0, PANEL_OPEN};
    PanelItem toggle = {"T", {&child}, &flag, 0, 1, 0, PANEL_TOGGLE};
    PanelBench::Click(30, 35);
    EDT_PanelDraw(&toggle, 10, 30);
    EXPECT_TRUE(open(child));
    EXPECT_EQ(GAME_RawInput.click, 1);
    EXPECT_EQ(flag, 1);
}

TEST(EdtPanelTest, SlidersMapThePointerOnTheirTrack)
{
    // The track starts at x 200, row y 100: the pointer drags at y 101..109 and x 190 or more. The knob
    // is the 4 x 9 white block; the track's grey runs through rows 104 and 105.
    struct Case {
        const char *what;
        int32_t minimum, maximum, mask;
        uint32_t flags;
        int32_t start;
        bool down;
        int32_t pointer_x, pointer_y;
        int32_t value;      // the bound value afterwards
        int32_t pointer_after;
        int32_t knob;       // the knob's left column
    };
    const Case cases[] = {
        {"minimum 0, one unit a pixel", 0, 128, 0, 0, 7, true, 264, 105, 64, 264, 264},
        {"two units a pixel", 0, 256, 0, 0, 7, true, 250, 105, 100, 250, 250},
        {"shown without a drag", 0, 256, 0, 0, 100, false, 250, 105, 100, 250, 250},
        {"positive minimum: added", 10, 138, 0, 0, 7, true, 230, 101, 40, 230, 230},
        {"negative minimum, left end", -64, 64, 0, 0, 7, true, 200, 109, -64, 200, 200},
        {"negative minimum, right end", -64, 64, 0, 0, 7, true, 328, 105, 64, 328, 328},
        {"negative minimum, shown", -64, 64, 0, 0, 0, false, 0, 0, 0, 0, 264},
        {"empty range: nothing changes", -3, -3, 0, 0, 7, true, 300, 105, 7, 300, 264},
        {"beyond the right end", 0, 128, 0, 0, 7, true, 400, 105, 128, 400, 328},
        {"left of the track: clamped and written back", 0, 128, 0, 0, 7, true, 195, 105, 0, 200, 200},
        {"too far left: no drag", 0, 128, 0, 0, 7, true, 185, 105, 7, 185, 200 + 7},
        {"above the row: no drag", 0, 128, 0, 0, 7, true, 250, 100, 7, 250, 207},
        {"bit field at 0", 0, 1, 0x0C, PANEL_BITFIELD, 0x3D, true, 200, 105, 0x31, 200, 200},
        {"bit field at 1", 0, 1, 0x0C, PANEL_BITFIELD, 0x31, true, 328, 105, 0x3D, 328, 328},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PanelBench bench;
        int32_t value = c.start;
        PanelItem item = {"S", {}, &value, c.minimum, c.maximum, c.mask, c.flags};
        GAME_RawInput.pointer_x = c.pointer_x;
        GAME_RawInput.pointer_y = c.pointer_y;
        GAME_RawInput.buttons = c.down ? GAME_BUTTON_1 : 0;
        EDT_PanelDrawItem(&item, 200, 100);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(GAME_RawInput.pointer_x, c.pointer_after);
        EXPECT_EQ(bench.screen.at(c.knob, 100), 0xFFFF);
        EXPECT_EQ(bench.screen.at(c.knob + 3, 108), 0xFFFF);
        EXPECT_NE(bench.screen.at(c.knob - 1, 100), 0xFFFF);
        EXPECT_NE(bench.screen.at(c.knob + 4, 100), 0xFFFF);
        EXPECT_EQ(bench.screen.at(c.knob == 200 ? 300 : 200, 104), 0x8410) << "the track";
    }
}

TEST(EdtPanelTest, TogglesFlipOncePerDrawnFrameAndCloseThemselves)
{
    PanelBench bench;
    int32_t flag = 0;
    PanelItem toggle = {"T", {}, &flag, 0, 1, 0, PANEL_TOGGLE | PANEL_OPEN};
    for (int32_t expected : {1, 0, 1}) {
        EDT_PanelDrawItem(&toggle, 200, 100);
        EXPECT_EQ(flag, expected);
        EXPECT_FALSE(open(toggle));
    }
}

TEST(EdtPanelTest, TheDefinedTreeOpensAndFlipsTheReturnToTitleFlag)
{
    PanelBench bench;
    GAME_ReturnToTitle = 1;
    EDT_PanelRoot.flags &= ~PANEL_OPEN;
    EDT_PanelExitToDos.flags &= ~PANEL_OPEN;

    // Closed: only the "Kalder Editor" row; frames without a click change nothing.
    for (int frame = 0; frame < 3; frame++) {
        EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    }
    EXPECT_EQ(GAME_ReturnToTitle, 1);
    EXPECT_FALSE(open(EDT_PanelRoot));

    // A click on its row (y 40..49) opens it; the click is consumed there.
    PanelBench::Click(30, 45);
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EXPECT_TRUE(open(EDT_PanelRoot));
    EXPECT_EQ(GAME_RawInput.click, 0);
    EXPECT_EQ(GAME_ReturnToTitle, 1);
    PanelBench::Release();
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EXPECT_EQ(GAME_ReturnToTitle, 1);

    // A click on "Exit To DOS" (y 50..59) flips the flag once; the toggle closes itself.
    PanelBench::Click(40, 55);
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EXPECT_EQ(GAME_ReturnToTitle, 0);
    EXPECT_FALSE(open(EDT_PanelExitToDos));
    PanelBench::Release();
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EXPECT_EQ(GAME_ReturnToTitle, 0);

    // A click on the title's row (y 30..40) closes the tree.
    PanelBench::Click(30, 35);
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EXPECT_FALSE(open(EDT_PanelRoot));
}

TEST(EdtPanelTest, KeyZeroTakesTheHerosOffsetByFlags)
{
    // The hero at (110.6, -20.4, 300.7) with heading 1024, slot 2 at (10, 0, 0): offset (101, -20, 301).
    struct Case {
        uint32_t flags;
        uint16_t key;
        int32_t value;
    };
    const Case cases[] = {
        {PANEL_HERO_X, 0x30, 101},
        {PANEL_HERO_Y, 0x30, -20},
        {PANEL_HERO_Z, 0x30, 301},
        {PANEL_HERO_HEADING, 0x30, 1024},
        {PANEL_HERO_X256, 0x30, 101 * 256},
        {PANEL_HERO_Y256, 0x30, -20 * 256},
        {PANEL_HERO_Z256, 0x30, 301 * 256},
        {PANEL_HERO_X | PANEL_HERO_HEADING, 0x30, 1024},
        {PANEL_HERO_Z | PANEL_HERO_X256, 0x30, 101 * 256},
        {0, 0x30, 5},
        {PANEL_HERO_X, 0x31, 5},
    };
    for (const Case &c : cases) {
        PanelBench bench;
        ACTOR_Slots[ACTOR_HERO].position[0] = 110.6;
        ACTOR_Slots[ACTOR_HERO].position[1] = -20.4;
        ACTOR_Slots[ACTOR_HERO].position[2] = 300.7;
        ACTOR_Slots[ACTOR_HERO].heading = 1024;
        ACTOR_Slots[2].position[0] = 10.0;
        ACTOR_Slots[2].position[1] = 0.0;
        ACTOR_Slots[2].position[2] = 0.0;
        GAME_LastKey = c.key;
        int32_t value = 5;
        PanelItem item = {"S", {}, &value, 0, 128, 0, c.flags};
        EDT_PanelDrawItem(&item, 200, 100);
        EXPECT_EQ(value, c.value) << std::hex << c.flags;
    }
}

} // namespace
