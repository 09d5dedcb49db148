// The in-game menu's spells and objects panels: the lists built from inventories, the moves through
// the grid, a spell put into a hand slot and an object taken in hand, what each draw shows and where,
// and the golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interface/ico.h"
#include "interface/menj.h"
#include "interface/menu.h"
#include "plat/test.h"
#include "tests/interface/hud_recorder.h"
#include "tests/interface/menu_recorder.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/golden.h"
#include "tests/support/hud_pictures.h"
#include "tests/support/inventory_writer.h"
#include "tests/support/key_script.h"
#include "tests/support/panel_pictures.h"
#include "tests/support/play_run.h"
#include "tests/support/screen_target.h"
#include "tests/support/temp_drives.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/inv.h"

using hud_recorder::Drawn;
using hud_recorder::Kind;

namespace {

// Press stores this word for each listed control, so the panel input functions see the key as held
// and changed in the same frame.
constexpr int32_t PRESSED = CTRL_HELD | CTRL_CHANGED;

// Looks up the set and sprite of a named icon through ICO_Find, so the tests can build the values
// they expect from the same icon table the panels use.
MENJ_Icon icon(const char *name)
{
    MENJ_Icon i;
    ICO_Find(name, &i.set, &i.sprite);
    return i;
}

// The hero's actor record. The tests read its spell_slots and make it the inventory's owner when a
// spell should reach the hero.
ActorRecord &hero() { return ACTOR_Slots[ACTOR_HERO]; }

// Puts every menu global the panels touch back to one known state: the description countdown at
// 20, a 640x480 layout, no current entry in either panel, empty lists, and zeroed counters. SetUp
// and TearDown both call it, so no test inherits another's entries or counters.
void ResetPanels()
{
    MENU_State = MENU_StateRecord{};
    MENU_State.fade = 20;
    MENU_Layout = {640, 480, 1, 1};
    MENU_SpellsEntry = -1;
    MENU_ObjectsEntry = -1;
    MENU_SpellsList = {};
    MENU_ObjectsList = {};
    MENU_Spells = {-1, 0, 0};
    MENU_Objects = {-1, -1, 0, 0};
}

struct MenuPanelsTest : ::testing::Test {
    std::unique_ptr<kalder_test::DemoHud> hud;
    std::unique_ptr<kalder_test::ScreenTarget> screen;

    // The core is reset before the HUD and screen are built, and the scene and panels are cleared
    // after them. Every test then draws onto a fresh 640x480 target with an empty recording.
    void SetUp() override
    {
        kalder_test::ResetCore();
        test::SetExitHook(test::ThrowOnExit);
        hud = std::make_unique<kalder_test::DemoHud>();
        screen = std::make_unique<kalder_test::ScreenTarget>(640, 480);
        kalder_test::ClearHudScene();
        ResetPanels();
        hud_recorder::Clear();
    }
    void TearDown() override
    {
        ResetPanels();
        hud_recorder::Clear();
        screen.reset();
        hud.reset();
        test::CloseAllFiles();
        kalder_test::ResetCore();
    }

    // The inventory as a saved game gives it back.
    static void Load(const kalder_test::InventoryWriter &writer)
    {
        // Serialises the writer's items and selection into a saved-game image and reads it back
        // with INV_FromImage. The panels then see only what the writer holds, through the same
        // path a loaded game takes.
        const std::vector<uint8_t> image = writer.Image();
        INV_FromImage(&INV_Data, image.data());
    }
    static void Press(std::initializer_list<int32_t> controls)
    {
        // Every control is cleared before the listed ones are set. Keys from an earlier case do
        // not stay down, and Press({}) releases all of them.
        for (int32_t &word : CTRL_Controls) {
            word = 0;
        }
        for (int32_t control : controls) {
            CTRL_Controls[control] = PRESSED;
        }
    }
};

std::vector<int32_t> indices(const MENU_PanelList &list)
{
    std::vector<int32_t> out;
    for (int32_t e = 0; e < list.count; e++) {
        out.push_back(list.entries[e].index);
    }
    return out;
}

// The grid's draws, in entry order, out of everything a draw recorded.
std::vector<Drawn> grid_draws(int32_t h_divisor = 1, int32_t v_divisor = 1)
{
    std::vector<Drawn> out;
    // The rows run from y0 to three row steps below it. At a divisor of 1 that is 65 to 215,
    // covering rows 65, 115, 165 and 215. At a vertical divisor of 2 it is 32 to 107.
    const int32_t y0 = 65 / v_divisor;
    const int32_t y1 = 3 * (50 / v_divisor) + y0;
    for (const Drawn &d : hud_recorder::Drawings()) {
        // Only icon draws, lit or dark, are kept; the description text is Colour and is left out.
        // The description icon at y 377 and the hand slots at y 430 fall below y1, so a full grid
        // yields exactly 16 draws.
        if ((d.kind == Kind::Draw || d.kind == Kind::Dark) && d.y >= y0 && d.y <= y1 && d.x >= 290 / h_divisor) {
            out.push_back(d);
        }
    }
    return out;
}

// ---- Set-up ----

struct SetupCase {
    // selected is the inventory place in hand (-1 for none). The *_before fields are the entries
    // set before the two inits run, and the *_after fields are the entries expected afterwards.
    const char *name;
    std::vector<kalder_test::InventoryItem> items;
    int32_t selected;
    int32_t spells_before, objects_before;
    std::vector<int32_t> spells, objects; // inventory places of the entries, in order
    int32_t spells_after, objects_after;
    const char *held;                     // the held icon's name, "" for none
};

TEST_F(MenuPanelsTest, SetUpBuildsBothListsFromTheInventory)
{
    std::vector<kalder_test::InventoryItem> twenty;
    static const char *const spells[14] = {"feu",  "arc",     "epee",    "guerison", "bouclier", "connaiss", "temps",
                                           "spirit", "holo", "resurec", "invivib",  "mine",     "shaman",   "vitesse"};
    // Twenty items cycle through the 14 spell names. The "twenty spells" case expects places 0 to
    // 17 only, so the spells list keeps 18 of them.
    for (int i = 0; i < 20; i++) {
        twenty.push_back({spells[i % 14]});
    }
    // The empty name at place 2 belongs to neither list. Spells land at places 1, 3 and 5, and
    // objects at places 0 and 4, each list keeping inventory order.
    const std::vector<kalder_test::InventoryItem> mixed = {
        {"object02"}, {"feu"}, {""}, {"arc"}, {"object01"}, {"guerison"}};
    // An entry kept from before is lowered to the list's last entry, as with 5 becoming 2 for a
    // three-spell list. It is kept as is when it fits, as 1 does for the two objects. It becomes
    // -1 on an empty list, and 0 when it was -1 and the list has entries. Held icons come from the
    // selected place, so place 4 gives object01, while a selected name with no icon leaves -1,-1.
    const std::vector<SetupCase> cases = {
        {"no item", {}, -1, -1, -1, {}, {}, -1, -1, ""},
        {"mixed", mixed, -1, -1, -1, {1, 3, 5}, {0, 4}, 0, 0, ""},
        {"twenty spells", twenty, -1, -1, -1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, {}, 0, -1, ""},
        {"unknown name", {{"zorglub"}, {"feu"}, {"OBJECT01"}}, -1, -1, -1, {1}, {2}, 0, 0, ""},
        {"kept entry beyond a shorter list", mixed, -1, 5, 1, {1, 3, 5}, {0, 4}, 2, 1, ""},
        {"kept entry and an empty list", {}, -1, 5, 5, {}, {}, -1, -1, ""},
        {"held from selected", mixed, 4, 1, -1, {1, 3, 5}, {0, 4}, 1, 0, "object01"},
        {"selected place that names no icon", {{"zorglub"}, {"feu"}}, 0, -1, -1, {1}, {}, 0, -1, ""},
    };
    for (const SetupCase &c : cases) {
        SCOPED_TRACE(c.name);
        kalder_test::InventoryWriter writer;
        writer.items = c.items;
        writer.selected = c.selected;
        Load(writer);
        MENU_SpellsEntry = c.spells_before;
        MENU_ObjectsEntry = c.objects_before;
        // Non-zero counters are seeded so the test can tell which ones the inits reset (last slot,
        // flash, blink) from the animation frames they leave at 3.
        MENU_Spells = {2, 5, 3};
        MENU_Objects = {0, 1, 7, 3};
        // The entries are written before the inits, because the inits read them to decide whether
        // to keep, lower or reset them.
        MENU_InitSpellsPanel();
        MENU_InitObjectsPanel();

        EXPECT_EQ(indices(MENU_SpellsList), c.spells);
        EXPECT_EQ(indices(MENU_ObjectsList), c.objects);
        EXPECT_EQ(MENU_SpellsEntry, c.spells_after);
        EXPECT_EQ(MENU_ObjectsEntry, c.objects_after);
        // The current-entry accessors must agree with the entry globals once the inits have run.
        EXPECT_EQ(MENU_SpellsCurrentEntry(), c.spells_after);
        EXPECT_EQ(MENU_ObjectsCurrentEntry(), c.objects_after);
        // Each entry carries its item's icon and the icon's id; the rest show "nothing".
        for (const MENU_PanelList *list : {&MENU_SpellsList, &MENU_ObjectsList}) {
            for (int32_t e = 0; e < MENU_PANEL_ENTRIES; e++) {
                const MENU_PanelEntry &entry = list->entries[e];
                if (e < list->count) {
                    // Each filled entry's id is the index ICO_IndexOf finds for its inventory
                    // name. Its set and sprite are copied from that row of ICO_Table.
                    const int32_t id = ICO_IndexOf(INV_Data.names[entry.index]);
                    EXPECT_EQ(entry.id, id);
                    EXPECT_EQ(entry.set, ICO_Table[id].set);
                    EXPECT_EQ(entry.sprite, ICO_Table[id].sprite);
                } else {
                    EXPECT_EQ(entry.set, MENJ_Icons.nothing.set) << e;
                    EXPECT_EQ(entry.sprite, MENJ_Icons.nothing.sprite) << e;
                    EXPECT_EQ(entry.index, -1) << e;
                }
            }
        }
        // An empty held name stands for no object in hand, which the panel records as set and
        // sprite -1.
        const MENJ_Icon held = c.held[0] != '\0' ? icon(c.held) : MENJ_Icon{-1, -1};
        EXPECT_EQ(MENU_Objects.held_set, held.set);
        EXPECT_EQ(MENU_Objects.held_sprite, held.sprite);
        // The counters start again; the frames run on.
        EXPECT_EQ(MENU_Spells.last_slot, -1);
        EXPECT_EQ(MENU_Spells.flash, 0);
        EXPECT_EQ(MENU_Objects.blink, 0);
        EXPECT_EQ(MENU_Spells.anim_frame, 3);
        EXPECT_EQ(MENU_Objects.anim_frame, 3);
    }
}

TEST_F(MenuPanelsTest, EmptyPanelDrawsADarkNothingGrid)
{
    // Also before any set-up: the lists are still all zeros, which would name the first spell.
    for (bool set_up : {false, true}) {
        SCOPED_TRACE(set_up ? "after the set-up" : "before any set-up");
        if (set_up) {
            MENU_InitSpellsPanel();
        }
        hud_recorder::Clear();
        MENU_DrawSpellsPanel();
        // With no current entry all 16 grid places, 4 columns by 4 rows, are drawn dark with the
        // "nothing" icon.
        const std::vector<Drawn> grid = grid_draws();
        ASSERT_EQ(grid.size(), 16u);
        for (const Drawn &d : grid) {
            EXPECT_EQ(d.kind, Kind::Dark);
            EXPECT_EQ(d.set, MENJ_Icons.nothing.set);
            EXPECT_EQ(d.sprite, MENJ_Icons.nothing.sprite);
            // The first pass's draw advanced the ring by one frame and the init leaves the frame
            // alone, so the second pass sees frame 1.
            EXPECT_EQ(d.frame, set_up ? 1 : 0);
        }
        // The description is drawn in Colour, so any Colour draw would mean a description was
        // shown with no current entry.
        for (const Drawn &d : hud_recorder::Drawings()) {
            EXPECT_NE(d.kind, Kind::Colour) << "no description without a current entry";
        }
    }
}

// ---- Moves ----

struct MoveCase {
    // Each case gives the list length, the starting entry, one key, the expected entry, the sound
    // played (10 for up and down, 9 for left and right) and whether the countdown restarted.
    int32_t count, current, control;
    int32_t after;
    int32_t sound; // 0: none
    bool fade;     // the countdown back at 20
};

TEST_F(MenuPanelsTest, MovesThroughTheGrid)
{
    // Up and down step by one and stop at the ends with no sound, as with 0 up and 5 down at count
    // 6. Left and right always play sound 9. The cases fix exact targets, including ones that
    // leave the entry where it was and then keep the countdown, such as 0 left or 3 right at count
    // 4.
    const MoveCase cases[] = {
        {6, 3, CTRL_UP, 2, 10, true},
        {6, 0, CTRL_UP, 0, 0, false},
        {6, 2, CTRL_DOWN, 3, 10, true},
        {6, 5, CTRL_DOWN, 5, 0, false},
        {6, 0, CTRL_LEFT, 0, 9, false},
        {6, 1, CTRL_LEFT, 4, 9, true},
        {6, 2, CTRL_LEFT, 5, 9, true},
        {4, 2, CTRL_LEFT, 1, 9, true},
        {6, 5, CTRL_LEFT, 1, 9, true},
        {3, 2, CTRL_LEFT, 1, 9, true},
        {10, 1, CTRL_LEFT, 8, 9, true},
        {10, 3, CTRL_LEFT, 6, 9, true},
        {13, 1, CTRL_LEFT, 12, 9, true},
        {13, 2, CTRL_LEFT, 9, 9, true},
        {17, 1, CTRL_LEFT, 1, 9, true},
        {6, 1, CTRL_RIGHT, 5, 9, true},
        {6, 5, CTRL_RIGHT, 2, 9, true},
        {6, 3, CTRL_RIGHT, 4, 9, true},
        {6, 4, CTRL_RIGHT, 1, 9, true},
        {4, 3, CTRL_RIGHT, 3, 9, false},
        {8, 7, CTRL_RIGHT, 7, 9, false},
        {10, 9, CTRL_RIGHT, 2, 9, true},
        {14, 13, CTRL_RIGHT, 2, 9, true},
        {18, 17, CTRL_RIGHT, 17, 9, false},
    };
    // The same table runs on both panels, so the spells and objects input functions must share one
    // set of move rules.
    for (bool objects : {false, true}) {
        for (const MoveCase &c : cases) {
            SCOPED_TRACE(::testing::Message() << (objects ? "objects" : "spells") << ": count " << c.count << ", entry "
                                              << c.current << ", control " << c.control);
            hud_recorder::Clear();
            MENU_PanelList &list = objects ? MENU_ObjectsList : MENU_SpellsList;
            int32_t &entry = objects ? MENU_ObjectsEntry : MENU_SpellsEntry;
            list.count = c.count;
            entry = c.current;
            // The countdown is set to 3 so a reset to 20, which comes only when the entry changes,
            // is visible.
            MENU_State.fade = 3;
            Press({c.control});
            objects ? MENU_ObjectsPanelInput() : MENU_SpellsPanelInput();
            EXPECT_EQ(entry, c.after);
            EXPECT_EQ(hud_recorder::Sounds(), c.sound != 0 ? std::vector<int32_t>{c.sound} : std::vector<int32_t>{});
            EXPECT_EQ(MENU_State.fade, c.fade ? 20 : 3);
        }
    }
}

TEST_F(MenuPanelsTest, PanelWithoutCurrentEntryIgnoresEveryKey)
{
    kalder_test::InventoryWriter writer;
    writer.items = {{"object01"}};
    Load(writer);
    // The owner is set so that any spell assignment, had one happened, would have reached the
    // hero's slots.
    INV_Data.owner = &hero();
    MENU_InitSpellsPanel();
    MENU_InitObjectsPanel();
    ASSERT_EQ(MENU_SpellsEntry, -1);
    // The spells list is empty, so its entry is already -1 after the init. The objects entry is
    // cleared by hand even though that list has an entry.
    MENU_ObjectsEntry = -1; // set aside, as while the ring has the focus
    MENU_State.fade = 3;
    // Every movement and action key is pressed at once. None of them may move, play a sound,
    // restart the countdown, select an object or fill a hand slot.
    Press({CTRL_UP, CTRL_DOWN, CTRL_LEFT, CTRL_RIGHT, CTRL_K1, CTRL_SWI, CTRL_BT0, CTRL_BT1});
    MENU_SpellsPanelInput();
    MENU_ObjectsPanelInput();
    EXPECT_EQ(MENU_SpellsEntry, -1);
    EXPECT_EQ(MENU_ObjectsEntry, -1);
    EXPECT_TRUE(hud_recorder::Sounds().empty());
    EXPECT_EQ(MENU_State.fade, 3);
    EXPECT_EQ(INV_Data.selected, -1);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(INV_Data.quick[k], -1);
        EXPECT_EQ(MENJ_Hands[k].set, -1);
    }
}

// ---- Spells into hand slots ----

struct AssignCase {
    const char *name;
    std::vector<int32_t> buttons;
    // info_slot seeds a spell already on its way into that hand slot. info_cleared says whether
    // the menu's assignment should replace it.
    bool owner;
    int32_t info_slot; // the hand slot a spell is arriving in, -1 none
    std::vector<int32_t> filled;
    int32_t flash_slot;
    bool info_cleared;
};

TEST_F(MenuPanelsTest, SpellGoesIntoTheHandSlotOfEachKey)
{
    // Hand slot 0 is the hero's second spell slot, 1 the first, 2 the third.
    static const int32_t field[3] = {1, 0, 2};
    const AssignCase cases[] = {
        {"swi", {CTRL_SWI}, true, -1, {0}, 0, false},
        {"bt0", {CTRL_BT0}, true, -1, {1}, 1, false},
        {"bt1", {CTRL_BT1}, true, -1, {2}, 2, false},
        {"swi and bt1 together", {CTRL_SWI, CTRL_BT1}, true, -1, {0, 2}, 2, false},
        {"no owner", {CTRL_SWI}, false, -1, {0}, 0, false},
        {"arriving in the slot", {CTRL_BT0}, true, 1, {1}, 1, true},
        {"arriving in another slot", {CTRL_SWI}, true, 2, {0}, 0, false},
    };
    kalder_test::InventoryWriter writer;
    // The spells list becomes feu, arc and guerison at places 0, 2 and 3. The 4 carried by arc is
    // expected as the first word of the hero's spell slot.
    writer.items = {{"feu", 1, 1}, {"object01"}, {"arc", 1, 4}, {"guerison", 1, 2}};
    const MENJ_Icon arc = icon("arc");
    const MENJ_Icon feu = icon("feu");
    const int32_t arc_value = ICO_Table[ICO_IndexOf("arc")].value;
    // A non-zero value makes a change to the slot's second word visible.
    ASSERT_NE(arc_value, 0);
    for (const AssignCase &c : cases) {
        SCOPED_TRACE(c.name);
        kalder_test::ClearHudScene();
        hud_recorder::Clear();
        Load(writer);
        INV_Data.owner = c.owner ? &hero() : nullptr;
        // Builds an arrival of feu with its fade at 15 and its pickup info on, in the hand slot
        // the case names.
        if (c.info_slot >= 0) {
            MENJ_Info.icon = feu;
            MENJ_Info.pending = feu;
            MENJ_Info.pending_slot = c.info_slot;
            MENJ_Info.arrival_fade = 15;
            MENJ_Info.pickup_info = 1;
        }
        int32_t before[3][2];
        // The snapshot lets the checks require unfilled slots, and every slot when there is no
        // owner, to stay as they were.
        std::memcpy(before, hero().spell_slots, sizeof before);
        // Entry 1 is kept by the init and names arc at inventory place 2. That is why filled quick
        // slots must hold 2.
        MENU_SpellsEntry = 1;
        MENU_InitSpellsPanel();
        Press({});
        for (int32_t b : c.buttons) {
            CTRL_Controls[b] = PRESSED;
        }
        MENU_SpellsPanelInput();

        for (int32_t k = 0; k < 3; k++) {
            SCOPED_TRACE(k);
            const bool filled = std::find(c.filled.begin(), c.filled.end(), k) != c.filled.end();
            EXPECT_EQ(INV_Data.quick[k], filled ? 2 : -1);
            EXPECT_EQ(MENJ_Hands[k].set, filled ? arc.set : -1);
            EXPECT_EQ(MENJ_Hands[k].sprite, filled ? arc.sprite : -1);
            const int32_t *slot = hero().spell_slots[field[k]];
            // The hero's spell slot takes arc's 4 and icon value only when the hero owns the
            // inventory. Without an owner, only the quick slot and the hand icon change.
            EXPECT_EQ(slot[0], filled && c.owner ? 4 : before[field[k]][0]);
            EXPECT_EQ(slot[1], filled && c.owner ? arc_value : before[field[k]][1]);
        }
        // Sound 10 plays once for each button handled.
        EXPECT_EQ(hud_recorder::Sounds(), std::vector<int32_t>(c.buttons.size(), 10));
        // With two buttons, the slot handled last (2 for bt1) is the one left flashing.
        EXPECT_EQ(MENU_Spells.last_slot, c.flash_slot);
        EXPECT_EQ(MENU_Spells.flash, 1);
        if (c.info_slot >= 0) {
            // The arriving spell gives way to the one put there from the menu.
            EXPECT_EQ(MENJ_Info.arrival_fade, c.info_cleared ? 0 : 15);
            EXPECT_EQ(MENJ_Info.pending.set, c.info_cleared ? arc.set : feu.set);
            EXPECT_EQ(MENJ_Info.pending.sprite, c.info_cleared ? arc.sprite : feu.sprite);
            EXPECT_EQ(MENJ_Info.pickup_info, c.info_cleared ? 0 : 1);
        }
    }
}

// ---- Objects in hand ----

TEST_F(MenuPanelsTest, SpaceTakesTheCurrentObjectInHand)
{
    // The objects list holds places 0 and 2, with object01 in hand from the selection. Entry 1 is
    // therefore object02 at place 2.
    kalder_test::InventoryWriter writer;
    writer.items = {{"object01"}, {"feu"}, {"object02"}};
    writer.selected = 0;
    Load(writer);
    MENU_ObjectsEntry = 1;
    MENU_InitObjectsPanel();
    const MENJ_Icon object01 = icon("object01");
    EXPECT_EQ(MENU_Objects.held_set, object01.set);
    EXPECT_EQ(MENU_Objects.held_sprite, object01.sprite);

    Press({CTRL_K1});
    MENU_ObjectsPanelInput();
    const MENJ_Icon object02 = icon("object02");
    EXPECT_EQ(INV_Data.selected, 2);
    EXPECT_EQ(MENU_Objects.held_set, object02.set);
    EXPECT_EQ(MENU_Objects.held_sprite, object02.sprite);
    // Taking an object plays sound 11 and starts the held icon's blink at 1.
    EXPECT_EQ(hud_recorder::Sounds(), std::vector<int32_t>{11});
    EXPECT_EQ(MENU_Objects.blink, 1);
    // Nothing goes into a hand slot from this panel.
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(INV_Data.quick[k], -1);
    }
}

// ---- Drawing ----

// Whether a draw put this icon at (x, y).
bool drew(Kind kind, const MENJ_Icon &i, int32_t x, int32_t y)
{
    for (const Drawn &d : hud_recorder::Drawings()) {
        if (d.kind == kind && d.set == i.set && d.sprite == i.sprite && d.x == x && d.y == y) {
            return true;
        }
    }
    return false;
}

// After the inits the entry is 0, so swi puts feu in hand slot 0. Entry 1 is then arc, which bt0
// puts in hand slot 1, the one left flashing.
TEST_F(MenuPanelsTest, AssignedHandSlotFlashesThenStaysLit)
{
    kalder_test::InventoryWriter writer;
    writer.items = {{"feu"}, {"arc"}};
    Load(writer);
    MENU_InitSpellsPanel();
    Press({CTRL_SWI});
    MENU_SpellsPanelInput();
    MENU_SpellsEntry = 1;
    Press({CTRL_BT0});
    MENU_SpellsPanelInput();
    ASSERT_EQ(MENU_Spells.last_slot, 1);

    const MENJ_Icon feu = icon("feu");
    const MENJ_Icon arc = icon("arc");
    std::vector<bool> shown, other;
    // Hand slots sit at x 480, 530 and 580 on row 430 in this layout.
    for (int draw = 0; draw < 11; draw++) {
        hud_recorder::Clear();
        MENU_DrawSpellsPanel();
        shown.push_back(drew(Kind::Draw, arc, 530, 430));
        other.push_back(drew(Kind::Draw, feu, 480, 430));
    }
    // Over the first ten draws arc is hidden, then shown, in turn. After them the last slot is
    // cleared and the eleventh draw shows it steadily. The unflashed feu slot shows on every draw.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false, true, false, true, false, true, true}));
    EXPECT_EQ(other, std::vector<bool>(11, true));
    EXPECT_EQ(MENU_Spells.last_slot, -1);
    // The empty third slot turns the "nothing" ring.
    EXPECT_TRUE(drew(Kind::Draw, MENJ_Icons.nothing, 580, 430));
}

TEST_F(MenuPanelsTest, HeldObjectBlinksOnEvenCounts)
{
    kalder_test::InventoryWriter writer;
    writer.items = {{"object01"}};
    Load(writer);
    MENU_InitObjectsPanel();
    Press({CTRL_K1});
    MENU_ObjectsPanelInput();
    const MENJ_Icon object01 = icon("object01");
    std::vector<bool> shown;
    for (int draw = 0; draw < 12; draw++) {
        hud_recorder::Clear();
        MENU_DrawObjectsPanel();
        // The held object's place is (410, 430) in the 640x480 layout.
        shown.push_back(drew(Kind::Draw, object01, 410, 430));
    }
    // Counts 1..9, 0, 1, 2: it never stops.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false, true, false, true, false, true, false, true}));

    // With nothing in hand the place turns the "nothing" ring.
    INV_Data.selected = -1;
    MENU_InitObjectsPanel();
    hud_recorder::Clear();
    MENU_DrawObjectsPanel();
    EXPECT_TRUE(drew(Kind::Draw, MENJ_Icons.nothing, 410, 430));
}

TEST_F(MenuPanelsTest, NothingRingTurnsThroughSixteenFrames)
{
    MENU_InitSpellsPanel();
    MENU_InitObjectsPanel();
    for (bool objects : {false, true}) {
        std::vector<int32_t> frames;
        for (int draw = 0; draw < 18; draw++) {
            hud_recorder::Clear();
            objects ? MENU_DrawObjectsPanel() : MENU_DrawSpellsPanel();
            frames.push_back(grid_draws().at(0).frame);
        }
        // Each draw advances the ring one frame and wraps after 15. The objects panel starts again
        // from 0 after eighteen spells draws, so each panel keeps its own frame.
        EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1}));
    }
}

struct PlaceCase {
    // The first case is the 640x480 layout. The second holds the same places halved for 320x200,
    // for example columns 145 and 185 from 290 and 370, and rows 32 and 57 from 65 and 115.
    int width, height;
    int32_t grid_x[4], grid_y[4]; // columns and rows
    int32_t hand_x0, hand_dx, hand_y, held_x;
    int32_t icon_x, icon_y, text_x, text_y, text_dy;
};

TEST_F(MenuPanelsTest, PlacesAtEachLayout)
{
    const PlaceCase cases[] = {
        {640, 480, {290, 370, 450, 530}, {65, 115, 165, 215}, 480, 50, 430, 410, 302, 377, 354, 380, 15},
        {320, 200, {145, 185, 225, 265}, {32, 57, 82, 107}, 240, 25, 175, 205, 151, 148, 177, 150, 7},
    };
    std::vector<kalder_test::InventoryItem> items;
    static const char *const spells[14] = {"feu",  "arc",     "epee",    "guerison", "bouclier", "connaiss", "temps",
                                           "spirit", "holo", "resurec", "invivib",  "mine",     "shaman",   "vitesse"};
    for (const char *name : spells) {
        items.push_back({name});
    }
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        screen.reset();
        // The old target is dropped first and a new one made at the case's size, and
        // MENU_ComputeLayout then reads the new size.
        screen = std::make_unique<kalder_test::ScreenTarget>(c.width, c.height);
        MENU_ComputeLayout();
        kalder_test::InventoryWriter writer;
        writer.items = items;
        Load(writer);
        // The hands are cleared so all three hand slots draw the "nothing" ring.
        MENJ_ClearHands();
        // Entry 5 fits in the 14-spell list, so the init keeps it and the sixth spell is lit and
        // described.
        MENU_SpellsEntry = 5;
        MENU_InitSpellsPanel();
        MENU_InitObjectsPanel();
        MENU_State.fade = 20;
        hud_recorder::Clear();
        MENU_DrawSpellsPanel();

        // Entry e in column e / 4, row e % 4; the current one lit, the two past the spells "nothing".
        std::vector<Drawn> grid;
        for (const Drawn &d : hud_recorder::Drawings()) {
            // The description icon at (302, 377) or (151, 148) lies above the hand row and within
            // the grid's columns, so it joins the 16 grid draws here.
            if (d.y < c.hand_y && d.x >= c.grid_x[0] && d.x <= c.grid_x[3] && d.kind != Kind::Colour) {
                grid.push_back(d);
            }
        }
        // The description's icon is among them: it comes last.
        ASSERT_EQ(grid.size(), 17u);
        for (int e = 0; e < 16; e++) {
            SCOPED_TRACE(e);
            EXPECT_EQ(grid[e].x, c.grid_x[e / 4]);
            EXPECT_EQ(grid[e].y, c.grid_y[e % 4]);
            EXPECT_EQ(grid[e].kind, e == 5 ? Kind::Draw : Kind::Dark);
            // Entries 14 and 15 have no spell and show the "nothing" icon.
            EXPECT_EQ(grid[e].sprite, e < 14 ? ICO_Table[ICO_IndexOf(spells[e])].sprite : MENJ_Icons.nothing.sprite);
        }
        const MENJ_Icon current = icon(spells[5]);
        EXPECT_EQ(grid[16], (Drawn{Kind::Draw, current.set, current.sprite, 0, c.icon_x, c.icon_y, 0, ""}));
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(drew(Kind::Draw, MENJ_Icons.nothing, c.hand_x0 + k * c.hand_dx, c.hand_y)) << k;
        }
        std::vector<Drawn> lines;
        for (const Drawn &d : hud_recorder::Drawings()) {
            if (d.kind == Kind::Colour) {
                lines.push_back(d);
            }
        }
        const ICO_Icon &described = ICO_Table[ICO_IndexOf(spells[5])];
        ASSERT_EQ(lines.size(), 3u);
        for (int j = 0; j < 3; j++) {
            // Three description lines are drawn in Colour with the fade level 20, each text_dy
            // lower than the last: 15 pixels at 640x480 and 7 at 320x200.
            EXPECT_EQ(lines[j], (Drawn{Kind::Colour, -1, -1, 20, c.text_x, c.text_y + j * c.text_dy, 1,
                                       described.description[j]}));
        }

        hud_recorder::Clear();
        MENU_DrawObjectsPanel();
        // The objects panel shows "nothing" in the held place because the inventory holds spells
        // only.
        EXPECT_TRUE(drew(Kind::Draw, MENJ_Icons.nothing, c.held_x, c.hand_y));
    }
}

TEST_F(MenuPanelsTest, DescriptionFadesInAndTheRingShowsNone)
{
    kalder_test::InventoryWriter writer;
    writer.items = {{"feu"}, {"object01"}};
    Load(writer);
    MENU_InitSpellsPanel();
    MENU_State.fade = 20;
    std::vector<int32_t> fades;
    for (int draw = 0; draw < 6; draw++) {
        hud_recorder::Clear();
        MENU_DrawSpellsPanel();
        ASSERT_FALSE(hud_recorder::Drawings().empty());
        const Drawn &last = hud_recorder::Drawings().back();
        ASSERT_EQ(last.kind, Kind::Colour);
        fades.push_back(last.frame);
    }
    // The recorded fade levels halve with integer division from 20 (20, 10, 5, 2, 1) and then hold
    // at 1. The description is always the last thing drawn.
    EXPECT_EQ(fades, (std::vector<int32_t>{20, 10, 5, 2, 1, 1}));

    // While the ring has the focus the menu draws each panel with its entry set aside: nothing lit,
    // no description, and the countdown left for the panel's own turn; the entry comes back after.
    MENU_InitObjectsPanel();
    MENU_State.fade = 20;
    MENU_State.focus = 0;
    // Mode 0 draws the spells panel and mode 1 the objects panel, while focus 0 gives the ring the
    // focus.
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        MENU_State.mode = mode;
        hud_recorder::Clear();
        MENU_Draw();
        const std::vector<Drawn> grid = grid_draws();
        ASSERT_EQ(grid.size(), 16u);
        for (const Drawn &d : grid) {
            EXPECT_EQ(d.kind, Kind::Dark);
        }
        for (const Drawn &d : hud_recorder::Drawings()) {
            EXPECT_NE(d.kind, Kind::Colour);
        }
        EXPECT_EQ(MENU_State.fade, 20);
        // After the draw, the panel's entry is back at 0, where the init left it.
        EXPECT_EQ(mode == 0 ? MENU_SpellsEntry : MENU_ObjectsEntry, 0);
    }
}

// The whole program on the demo with the hero beside the gem: Ctrl picks it up into hand slot 0, Tab
// opens the menu inside the spells panel on it, 2 puts it into hand slot 1 as well, Escape closes the
// menu, and the hero's first spell slot holds it.
TEST(MenuPanelsInGame, TheGemPickedUpGoesIntoASecondHandSlotFromTheSpellsPanel)
{
    kalder_test::ResetCore();
    ResetPanels();
    // The demo is installed on a temporary drive; the drive is dropped only at the end, after the
    // run.
    auto drives = std::make_unique<kalder_test::TempDrives>("CD");
    kalder_test::DemoOptions demo;
    demo.beside_gem = true;
    ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives, demo));
    kalder_test::PlayOptions options;
    // Ctrl is held from frame 5 to 7 to pick up the gem, and Tab is tapped at frame 60 to open the
    // menu. An empty result means the script parsed.
    ASSERT_EQ(kalder_test::ParseKeyScript("5 down Ctrl\n7 up Ctrl\n60 down Tab\n61 up Tab\n", options.keys), "");
    options.frames = 80;
    struct Seen {
        // The sentinels differ from every value the checks expect, so a snapshot that never
        // happened fails.
        int32_t mode = -1, focus = -1, entry = -2, count = -1;
        int passes = 0;
    } seen;
    menu_recorder::Clear();
    // Called on each menu update with its pass count. Pass 2 snapshots the open menu, pass 30 taps
    // the 2 key and pass 60 taps Escape.
    menu_recorder::OnUpdate() = [&seen](int32_t pass) {
        seen.passes = pass;
        if (pass == 2) {
            seen.mode = MENU_State.mode;
            seen.focus = MENU_State.focus;
            seen.entry = MENU_SpellsEntry;
            seen.count = MENU_SpellsList.count;
        }
        if (pass == 30) {
            test::KeyTap('2');
        }
        if (pass == 60) {
            test::KeyTap(0x1B);
        }
    };
    MENJ_HandSlot hands[3] = {};
    int32_t quick[3] = {};
    int32_t first_slot[2] = {};
    options.after_frame = [&](int frame, const std::string &) {
        // Only the last frame's hands, quick slots and first spell slot are kept, after the menu
        // has closed.
        if (frame == options.frames - 1) {
            std::memcpy(hands, MENJ_Hands, sizeof hands);
            std::memcpy(quick, INV_Data.quick, sizeof quick);
            std::memcpy(first_slot, hero().spell_slots[0], sizeof first_slot);
        }
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    menu_recorder::Clear();
    EXPECT_EQ(result.exit_code, 0);
    // At least 60 passes means the Escape tap was sent while the menu was open.
    EXPECT_GE(seen.passes, 60);
    EXPECT_EQ(seen.mode, 0);
    EXPECT_EQ(seen.focus, 1);
    EXPECT_EQ(seen.entry, 0);
    EXPECT_EQ(seen.count, 1);
    const int32_t id = ICO_IndexOf("feu");
    ASSERT_GE(id, 0);
    // Both hand slot 0, from the pickup, and hand slot 1, from the menu, hold feu, and both quick
    // slots name inventory place 0.
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(hands[k].set, ICO_Table[id].set) << k;
        EXPECT_EQ(hands[k].sprite, ICO_Table[id].sprite) << k;
        EXPECT_EQ(quick[k], 0) << k;
    }
    EXPECT_EQ(hands[2].set, -1);
    EXPECT_EQ(first_slot[0], 1);
    EXPECT_EQ(first_slot[1], ICO_Table[id].value);
    // Keys, panels and core are reset before the drive is dropped, so later tests start clean.
    test::KeysReset();
    ResetPanels();
    kalder_test::ResetCore();
    drives.reset();
}

TEST(MenuPanelsPictures, GoldenPictures)
{
    kalder_test::ResetCore();
    test::SetExitHook(test::ThrowOnExit);
    {
        // The HUD lives only inside this block, and is destroyed before files are closed and the
        // core reset.
        const kalder_test::DemoHud hud;
        for (const kalder_test::PanelGolden &p : kalder_test::PanelGoldens()) {
            SCOPED_TRACE(p.name);
            // Each golden scene is rendered at its own size and compared with its stored picture
            // by name.
            const kalder_test::Picture16 picture = kalder_test::PanelPicture(p.scene, p.width, p.height);
            EXPECT_TRUE(kalder_test::MatchesGolden(p.name, picture.pixels.data(), p.width, p.height, false));
        }
    }
    test::CloseAllFiles();
    kalder_test::ResetCore();
}

} // namespace
