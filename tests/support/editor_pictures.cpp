// The editor's pictures (see editor_pictures.h).
#include "tests/support/editor_pictures.h"

#include <algorithm>
#include <cstring>

#include "core/game_frame.h"
#include "core/opt.h"
#include "core/rand.h"
#include "core/scr.h"
#include "editor/edt_draw.h"
#include "editor/edt_panel.h"
#include "editor/edt_records.h"
#include "engine3d/object.h"
#include "interface/menj.h"
#include "interface/txt.h"
#include "tests/support/level_start.h"
#include "tests/support/text_pictures.h"
#include "world/actor.h"
#include "world/game.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/ptc.h"
#include "world/screen.h"

namespace kalder_test {

namespace {

void clear_frame() { std::fill(SCR_FrameBuffer, SCR_FrameBuffer + size_t(SCR_Width) * SCR_Height, uint16_t(0)); }

} // namespace

void DrawGraphPicture()
{
    clear_frame();
    EDT_GraphRecord graph;
    EDT_InitGraph(&graph, 40, 100, 400, 20, 15);
    EDT_SetGraphValue(&graph, 9);
    EDT_DrawGraph(&graph);
    EDT_InitGraph(&graph, 40, 200, 560, 8, 8);
    EDT_SetGraphValue(&graph, 8);
    EDT_DrawGraph(&graph);
    EDT_InitGraph(&graph, 40, 300, 300, 0, 4);
    EDT_DrawGraph(&graph);
}

void StartEditorLevel(const char *project)
{
    // The vents' motes draw on the generator, and a particle pool a whole-program run left would add
    // its own: the same picture whatever ran before.
    SYS_SRand(1);
    FreeParticles();
    StartLevelCore();
    MENJ_Init();
    OPT_Cinemascope = 1;
    GAME_OpeningFilmFlag = 0;
    char name[32] = {};
    std::strncpy(name, project, sizeof name - 1);
    PRJ_MakeCurrent(PRJ_SwitchTo(name, sizeof name));
    PRJ_PendingFlag = 1;
    for (int i = 0; i < 40; i++) {
        GAME_Tick(0);
    }
}

void DrawEditBoxPicture()
{
    // From behind and above the hero's left, whatever the follow camera did.
    const ActorRecord &figure = ACTOR_Slots[ACTOR_HERO];
    const int32_t at[3] = {int32_t(figure.position[0]), int32_t(figure.position[1]) - 150, int32_t(figure.position[2])};
    const int32_t eye[3] = {at[0] - 500, at[1] - 500, at[2] - 900};
    LookAt(at, eye);
    SCR_ComposeFrame();
    int32_t hero[3], heading;
    EDT_StoreHeroOffset(hero, &heading);
    ZoneRecord box{};
    std::memcpy(box.name, "BOX0", 4);
    box.flags = 1;
    const int32_t half[3] = {250, 300, 250};
    for (int k = 0; k < 3; k++) {
        box.box_min[k] = hero[k] - half[k];
        box.box_max[k] = hero[k] + half[k];
    }
    box.box_max[1] = hero[1] + 100;
    // Five points climbing away from the hero to its right: y-down, so up is negative y.
    for (int i = 0; i < 5; i++) {
        box.points[i][0] = hero[0] + 60 * i;
        box.points[i][1] = hero[1] - 50 * i;
        box.points[i][2] = hero[2] + (i % 2 == 0 ? 0 : 100);
    }
    box.point_count = 5;
    EDT_EditedBox = box;
    EDT_DrawEditBox();
}

void DrawLinkPicture()
{
    // The exits lie along x on both sides of the start: from high above their middle, looking down.
    const int32_t at[3] = {int32_t(ACTOR_Slots[2].position[0]) - 500, int32_t(ACTOR_Slots[2].position[1]),
                           int32_t(ACTOR_Slots[2].position[2])};
    const int32_t eye[3] = {at[0], at[1] - 2600, at[2] - 3600};
    LookAt(at, eye);
    // The vents' motes hidden: the field keeps running state that a level start does not reset.
    Hide_Obj_Tree(PART_Model);
    SCR_ComposeFrame();
    EDT_DrawLinkBoxes();
}

void DrawPanelPicture()
{
    clear_frame();
    TXT_LoadStartUpSets();
    static int32_t plain = 40, centred = -20, bits = 0x10;
    static PanelItem plain_item = {"Plain 0..128", {}, &plain, 0, 128, 0, 0};
    static PanelItem centred_item = {"Centred -64..64", {}, &centred, -64, 64, 0, 0};
    static PanelItem bits_item = {"Bit 0x10", {}, &bits, 0, 1, 0x10, PANEL_BITFIELD};
    static PanelItem sliders = {"", {&plain_item, &centred_item, &bits_item}, nullptr, 0, 0, 0, 0};
    GAME_RawInput.buttons = 0;
    GAME_RawInput.click = 0;
    GAME_LastKey = 0;
    EDT_PanelRoot.flags |= PANEL_OPEN;
    EDT_PanelDraw(&EDT_PanelTop, 10, 30);
    EDT_PanelDraw(&sliders, 10, 120);
    EDT_PanelRoot.flags &= ~PANEL_OPEN;
}

} // namespace kalder_test
