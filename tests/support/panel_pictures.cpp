// The spells and objects panels' pictures (see panel_pictures.h).
#include "tests/support/panel_pictures.h"

#include <cstring>

#include "interface/menj.h"
#include "interface/menu.h"
#include "tests/support/save_writer.h"
#include "tests/support/screen_target.h"
#include "tests/support/testcard.h"
#include "world/inv.h"

namespace kalder_test {

namespace {

// The words a picture changes, put back when it goes.
struct KeptPanelWords {
    // Each member copies its global when made; the destructor puts them all back after the picture
    // is taken.
    MENU_LayoutRecord layout = MENU_Layout;
    MENU_StateRecord state = MENU_State;
    int32_t entries[2] = {MENU_SpellsEntry, MENU_ObjectsEntry};
    MENU_SpellsPanelState spells = MENU_Spells;
    MENU_ObjectsPanelState objects = MENU_Objects;
    INV_Record inventory = INV_Data;
    MENJ_HandSlot hands[3] = {MENJ_Hands[0], MENJ_Hands[1], MENJ_Hands[2]};
    ~KeptPanelWords()
    {
        MENU_Layout = layout;
        MENU_State = state;
        MENU_SpellsEntry = entries[0];
        MENU_ObjectsEntry = entries[1];
        MENU_Spells = spells;
        MENU_Objects = objects;
        INV_Data = inventory;
        // The three saved hands are copied back byte for byte.
        std::memcpy(MENJ_Hands, hands, sizeof hands);
    }
};

} // namespace

Picture16 PanelPicture(PanelScene scene, int width, int height)
{
    const KeptPanelWords kept;
    ScreenTarget target(width, height);
    DrawTestCard(target.pixels(), width, height, false);
    // Darkened to a quarter, as the menu darkens the scene under it, so that the texts read.
    for (int i = 0; i < width * height; i++) {
        target.pixels()[i] = uint16_t((target.pixels()[i] & 0xE79C) >> 2);
    }
    // The layout is computed before the panels are set up and drawn.
    MENU_ComputeLayout();

    const GameFileWriter game = DemoGameFile();
    // The inventory and hands are cleared first, so SpellsEmpty draws with nothing and the other
    // scenes hold only what the demo game file gives.
    INV_Data = {};
    MENJ_ClearHands();
    if (scene != PanelScene::SpellsEmpty) {
        const std::vector<uint8_t> image = game.inventory.Image();
        INV_FromImage(&INV_Data, image.data());
        for (int k = 0; k < 3; k++) {
            // Each hand takes its set and sprite from the demo game file, with its third field
            // zero.
            MENJ_Hands[k] = {game.hand_sets[k], game.hand_sprites[k], 0};
        }
    }
    MENU_SpellsEntry = 1;
    MENU_ObjectsEntry = 1;
    // The animation frames start at 0, so each picture shows the same frame.
    MENU_Spells.anim_frame = 0;
    MENU_Objects.anim_frame = 0;
    // Full strength: the description's countdown has run down.
    MENU_State.fade = 1;
    // SpellsEmpty takes the spells path too; only its cleared inventory and hands set it apart.
    if (scene == PanelScene::Objects) {
        MENU_InitObjectsPanel();
        MENU_DrawObjectsPanel();
    } else {
        MENU_InitSpellsPanel();
        MENU_DrawSpellsPanel();
    }
    return {width, height, false, target.Frame()};
}

const std::vector<PanelGolden> &PanelGoldens()
{
    // Built on the first call and then shared; the pictures themselves are made by PanelPicture.
    static const std::vector<PanelGolden> goldens = {
        {"menu-spells-640x480", PanelScene::Spells, 640, 480},
        {"menu-spells-empty-640x480", PanelScene::SpellsEmpty, 640, 480},
        {"menu-objects-640x480", PanelScene::Objects, 640, 480},
        {"menu-spells-320x200", PanelScene::Spells, 320, 200},
    };
    return goldens;
}

} // namespace kalder_test
