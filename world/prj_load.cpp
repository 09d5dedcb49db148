// The level load: the 3D library restarted for the current project, its hero, characters and scene
// loaded into the object slots, its colours and settings copied, and every character at its start.
#include "world/prj_load.h"

#include <cstdio>
#include <cstring>

#include "core/dsk.h"
#include "core/edt_words.h"
#include "core/fconv.h"
#include "core/mgm.h"
#include "core/opt.h"
#include "core/scr.h"
#include "engine3d/gfx_tint.h"
#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "engine3d/matcache.h"
#include "engine3d/object.h"
#include "engine3d/render.h"
#include "engine3d/view.h"
#include "world/actor.h"
#include "world/ai.h"
#include "world/anim.h"
#include "world/cam.h"
#include "world/col.h"
#include "world/dan.h"
#include "world/dsn.h"
#include "world/fgt.h"
#include "world/fgt_moves.h"
#include "world/flick.h"
#include "world/fx.h"
#include "world/game.h"
#include "world/inv.h"
#include "world/mdl.h"
#include "world/phy.h"
#include "world/plt.h"
#include "world/prj.h"
#include "world/ptc.h"
#include "world/shadow.h"
#include "world/spc.h"
#include "world/sym.h"
#include "world/tex.h"
#include "world/trg.h"
#include "world/wpn.h"
#include "world/zon.h"

// Read only by PRJ_LoadPending. At 0 the sixteen elements are not loaded, but the sky search,
// zones, weapons and actor set-up still run on whatever the slots hold.
int32_t PRJ_LoadCharacters = 1;

namespace {

// Set twice below with the same value; the far clip is set before it.
constexpr int32_t Near_Clip = 140;
// The same angle serves both the full and the cinemascope viewport; only the viewport's height and
// offset change.
constexpr float Field_Of_View = 76.36f;

// Truncates the actor's double position to the integers the 3D object takes. The node only follows
// the actor when this is called after the position changes.
void Place_Node(const ActorRecord *a)
{
    int32_t position[3];
    for (int i = 0; i < 3; i++) {
        position[i] = trunc_i32(a->position[i]);
    }
    Set_Obj_Pos(a->node, position);
}

// Flags A bit 0 loads an element at the project start, flags B bit 0 keeps it for later.
bool Loaded_At_Start(const ElementRecord &e) { return (e.flags_a & 0x01) && !(e.flags_b & 0x01); }

} // namespace

// The steps run in a fixed order. Streams are closed and platforms and spheres are freed before
// the heap is zeroed and handed to Init_3D. Everything loaded afterwards (models, animations,
// effects) is then allocated fresh in that heap.
void PRJ_LoadResources()
{
    // A stream or container still open from the level left would write into the new heap.
    DSN_Reset();
    DAN_Release();
    MGM_SendMessage(31, 0, 0);
    GAME_FadeTimer = 0.0f;
    // Taken before MDL_ResetSlots and the hero's model load rebuild the slot, so that the new hero
    // record gets the same inventory back.
    INV_Record *inventory = ACTOR_Slots[ACTOR_HERO].inventory;

    PLT_Clear();
    COL_FreeSpheres();
    // The heap is created on the first load only; every later load reuses it, zeroed.
    if (GAME_3DHeap == nullptr) {
        GAME_Init3DEngine();
    }
    std::memset(GAME_3DHeap, 0, GAME_3DHeapSize);
    MGM_SendMessage(25, 0, 0);
    Init_3D(GAME_3DHeap, GAME_3DHeapSize);

    const int32_t width = int32_t(SCR_Width), height = int32_t(SCR_Height);
    Set_Screen_Size(width, height);
    if (OPT_Cinemascope != 0) {
        Set_Viewport_Fov(width, height * 3 / 4, 0, height / 8, Field_Of_View);
    } else {
        Set_Viewport_Fov(width, height, 0, 0, Field_Of_View);
    }

    SHADOW_Start();
    TRG_Load();

    // Defaults first, then the project's values: a zero field keeps the default. For example,
    // shading_depth 0 leaves the character shade step at 8.
    const LevelRecord *p = PRJ_Current;
    TEX_Shading.character_shade_step = 8;
    TEX_Shading.scene_shade_step = 2;
    TEX_Shading.flag_a = 0;
    GAME_FarClip = 0xFFFFF;
    TEX_Shading.flag_b = 0;
    Select_Rasteriser(0);
    PHY_WaterHeight = 0;
    CAM_LoadPreset();
    if (p->shading_depth != 0) {
        TEX_Shading.character_shade_step = p->shading_depth;
    }
    if (p->water_height != 0) {
        PHY_WaterHeight = p->water_height;
    }
    if (p->shading_mode != 0) {
        TEX_Shading.scene_shade_step = p->shading_mode;
    }
    if (p->view_distance != 0) {
        GAME_FarClip = p->view_distance;
    }
    Set_Far_Clip(GAME_FarClip);
    Set_Near_Clip(Near_Clip);
    Set_Near_Clip(Near_Clip);

    GFX_BuildSaturateTable();
    MDL_ResetSlots();
    ANIM_InitSlots();
    TEX_Reset();
    FLICK_Reset();

    MDL_LoadModel("", 0x02);
    PART_Init();

    // One byte larger than the field, and %.* reads at most the field's size, so a name filling
    // all of it without a NUL still ends in one.
    char hero_model[sizeof p->hero_model + 1];
    std::snprintf(hero_model, sizeof hero_model, "%.*s", int(sizeof p->hero_model), p->hero_model);
    // An empty field selects a built-in hero, picked by GAME_AltHeroModel. Only built-in heroes
    // get the extended keys flag below.
    const bool built_in = hero_model[0] == '\0';
    if (built_in) {
        std::snprintf(hero_model, sizeof hero_model, "%s", GAME_AltHeroModel != 0 ? "mhe.3dc" : "xh_.3dc");
    }
    ActorRecord *hero = MDL_LoadModel(hero_model, 0xC204);
    // The animation data is held only while the hero's animations are read, then released again.
    DAN_ReadAnimData();
    ANIM_LoadActorAnims(hero, hero_model);
    DAN_Release();
    if (built_in) {
        hero->flags[7] |= ACTOR_F7_EXTENDED_KEYS;
    }

    hero->inventory = inventory;
    // Null means no hero has had an inventory yet, so a fresh one is made. Otherwise the carried
    // one is kept.
    if (inventory == nullptr) {
        INV_Init(hero);
    } else {
        INV_MarkKept(inventory);
    }

    ANIM_DoAction(hero, 0);
    ANIM_ChangeAnim(hero);
    ANIM_ResetAnim(hero);
    FX_LoadModels();
    WPN_LoadThrown();
    FX_LoadShotModels();
    FX_InitEmitters();
    FX_LoadThrownModel();
    FX_LoadManaSpheres();
    FX_LoadGroundElements();
    SYM_Reset();

    // Object 0 is the root the scene hangs from: identity orientation at a fixed position, set
    // before the camera is aimed at the hero.
    int32_t identity[9];
    Mat_Identity(identity);
    const int32_t root_position[3] = {-1028, 116, -1237};
    Set_Obj_Matrix(0, identity);
    Set_Obj_Pos(0, root_position);
    CAM_PostEvent('+', reinterpret_cast<intptr_t>(hero), 0);
    CAM_CompCameraPos();
    MDL_LoadingScene = 0;
}

// Tint and flicker keep the project's order, but colour C is reversed: project colour_c[0] lands
// in TEX_Shading.colour_c[2].
void PRJ_ApplyColours(const LevelRecord *project)
{
    for (int i = 0; i < 3; i++) {
        TEX_Shading.colour_c[2 - i] = project->colour_c[i];
        TEX_Shading.tint[i] = project->colour_a[i];
        TEX_Shading.flicker[i] = project->colour_b[i];
    }
}

// Runs only when the flag is exactly 1 and clears it as its last step, so each switch loads once.
// The hero's life and second gauge are saved before PRJ_LoadResources rebuilds the slot and are
// put back after it. A saved life of 0 comes back as 5.
void PRJ_LoadPending()
{
    if (PRJ_PendingFlag != 1) {
        return;
    }
    DSK_PrepareProject();
    MDL_SceneCollReady = 0;

    // The hero carries its gauges from level to level. A slot that never held a hero has none to
    // carry: the new hero keeps its defaults.
    ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    const bool carried = (hero->flags[0] & ACTOR_F0_IN_USE) != 0;
    const float life = hero->life == 0.0f ? 5.0f : hero->life;
    const float gauge = hero->second_gauge;
    FGT_TakeOffTimer = 0;
    PRJ_LoadResources();
    if (carried) {
        hero->life = life;
        hero->second_gauge = gauge;
    }
    FGT_StanceHoldTime = 0.0f;

    LevelRecord *p = PRJ_Current;
    TEX_Shading.fade_seconds = p->shade_value;
    for (int i = 0; i < 3; i++) {
        TEX_Shading.fade_target[i] = p->colour_d[i];
        TEX_Shading.water_offset[i] = p->shade_table_values[i];
    }
    PRJ_ApplyColours(p);
    TEX_Shading.water_extra = p->shade_table_values[3];

    // Elements 1 to 15 load first. Element 0, the scene, loads last with MDL_LoadingScene raised
    // around it, and the sky is then searched in the scene slot.
    if (PRJ_LoadCharacters != 0) {
        for (int32_t e = 1; e < 16; e++) {
            if (Loaded_At_Start(p->elements[e])) {
                MDL_LoadCharacter(&p->elements[e]);
            }
        }
        if (Loaded_At_Start(p->elements[0])) {
            MDL_LoadingScene = 1;
            MDL_LoadCharacter(&p->elements[0]);
            MDL_LoadingScene = 0;
        }
    }

    MDL_FindSky(&ACTOR_Slots[ACTOR_SCENE]);
    ZON_Load();
    DSN_UpdateFrame();

    // Kinds 0 and 1 differ only in sign; kind 1 gives steps of -64 and smoothed values of -128.
    // Any other kind leaves the previous values.
    if (p->fade_kind == 0 || p->fade_kind == 1) {
        const int32_t sign = p->fade_kind == 0 ? 1 : -1;
        for (int i = 0; i < 3; i++) {
            TEX_Shading.shade_steps[i] = 64 * sign;
            TEX_Shading.smoothed[i] = 128 * sign;
        }
    }
    TEX_SceneStarted = 0;

    // One past the last entry, as the game always did: that entry is empty and registers nothing.
    for (int32_t i = 0; i <= Get_Cache_Count(); i++) {
        TEX_Register(Get_Cache_Name_Field(i));
    }

    SPC_MakeVid(hero);
    SPC_FindF27();
    WPN_LoadGun();
    WPN_LoadSword();
    WPN_LoadBow();

    // Only AI actors and those with flags[5] bit 3 are prepared. The model flag 3 test comes after
    // the other checks, so a physics mode 3 actor with that flag gets no 0x05 bits but is still
    // switched to mode 1.
    for (ActorRecord &a : ACTOR_Slots) {
        if (!(a.flags[1] & ACTOR_F1_AI) && !(a.flags[5] & 0x08)) {
            continue;
        }
        PHY_ResetBody(&a);
        TEX_BindShaded(&a);
        if (!(a.flags[8] & ACTOR_F8_MODEL_FLAG3) && a.physics_mode == 3) {
            a.coll_flags[0] |= 0x05;
        }
        if (a.physics_mode == 2) {
            a.coll_flags[0] |= 0x08;
            a.flags[2] &= uint8_t(~ACTOR_F2_ACTION_HELD);
            ANIM_DoAction(&a, 1);
        }
        if (a.flags[8] & ACTOR_F8_MODEL_FLAG3) {
            a.physics_mode = 1;
        }
    }

    // Every slot in use from ACTOR_SCENE up to 15 is put at its start once the scene and zones
    // exist, which the random respawn point needs.
    for (int32_t s = ACTOR_SCENE; s < 16; s++) {
        if (ACTOR_Slots[s].flags[0] & ACTOR_F0_IN_USE) {
            ACTOR_ResetToStart(&ACTOR_Slots[s]);
        }
    }

    ACTOR_BuildActiveLists();
    TEX_Prepare();
    AI_BuildGroups();
    PRJ_EmptyHook();
    PRJ_PendingFlag = 0;
}

// An actor without a definition is left untouched. The scene slot only has its position zeroed;
// its heading, life and node are not touched.
void ACTOR_ResetToStart(ActorRecord *actor)
{
    const ElementRecord *e = actor->definition;
    if (e == nullptr) {
        return;
    }
    if (actor == &ACTOR_Slots[ACTOR_SCENE]) {
        for (double &p : actor->position) {
            p = 0.0;
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        actor->position[i] = e->start_position[i];
    }
    // Outside the editor, a random respawn replaces the start position with a zone point.
    // previous_position is then copied from whichever position won.
    if (EDT_Active == 0 && (actor->flags[5] & ACTOR_F5_RANDOM_RESPAWN)) {
        ZON_RandomPoint(actor);
    }
    for (int i = 0; i < 3; i++) {
        actor->previous_position[i] = actor->position[i];
    }
    actor->heading = e->start_heading;
    int32_t m[9];
    Mat_Rotate(0, actor->heading, 0, m);
    Set_Obj_Matrix(actor->node, m);
    if (EDT_Active == 0 && !(actor->flags[3] & ACTOR_F3_DISABLED) && !(actor->flags[7] & ACTOR_F7_UNSTRUCK)) {
        // Skipped in the editor and for disabled or unstruck actors. A zero field gives life 100
        // and range 1000; otherwise range is a fifth of the field, so 5000 gives 1000.
        actor->life = e->life != 0 ? float(e->life) : 100.0f;
        actor->range = e->range != 0 ? trunc_i32(e->range * 0.2) : 1000;
    }
    Place_Node(actor);
}

void PRJ_EmptyHook() {}

// Takes the first free slot from ACTOR_SCENE upward. The copy stands 100 units off in x and z, and
// its node is a clone of the source's node, linked to the root object 0.
ActorRecord *ACTOR_CloneActor(ActorRecord *source)
{
    ActorRecord *a = nullptr;
    for (int32_t s = ACTOR_SCENE; s < ACTOR_SLOT_COUNT && a == nullptr; s++) {
        if (!(ACTOR_Slots[s].flags[0] & ACTOR_F0_IN_USE)) {
            a = &ACTOR_Slots[s];
        }
    }
    if (a == nullptr) {
        return nullptr;
    }
    ACTOR_InitRecord(a);
    a->flags[0] |= ACTOR_F0_IN_USE;
    a->flags[1] |= ACTOR_F1_AI;
    a->position[0] = source->position[0] + 100.0;
    a->position[1] = source->position[1];
    a->position[2] = source->position[2] + 100.0;
    a->node = Clone_Obj(source->node);
    Link_Obj(a->node, 0);
    Show_Obj_Tree(a->node);
    ANIM_CopyState(a, source);
    Place_Node(a);
    return a;
}

// The frame count is the value Get_Obj_Name_Unchecked returns for the node, plus one; playback
// starts at frame 0.
void ACTOR_SetAnimation(int32_t node, ActorRecord *actor)
{
    actor->anim_handles[0] = node;
    actor->frame_position = 0.0f;
    actor->frame_count = Get_Obj_Name_Unchecked(node) + 1;
    actor->anim_speed = 1.5f;
}
