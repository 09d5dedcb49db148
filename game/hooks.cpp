// The services the lower floors call upward (the film player, the disc prompts' text and a record's
// disc, a sound's place, the model files), pointed at the floors that give them once, when the program
// starts: every program that links the game gets them before its main runs.
#include "game/hooks.h"

#include "core/dsk.h"
#include "core/mgm.h"
#include "core/snd.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "films/hnm.h"
#include "interface/txt.h"
#include "world/actor.h"
#include "world/mdl.h"
#include "world/prj.h"

static int32_t sound_place(const ActorRecord *owner, int32_t *v) { return Get_Obj_View_Pos(owner->node, v); }

static void print_prompt(int32_t x, int32_t y, int32_t font, const char *text)
{
    TXT_PrintCentred(x, y, font, "%s", text);
}

void SYS_InstallHooks()
{
    MGM_Films = MGM_FilmService{HNM_Open, HNM_Close, HNM_FrameDue, HNM_FillStream};
    DSK_PrintHook = print_prompt;
    DSK_DataPartHook = PRJ_GetDataPart;
    SND_PlaceHook = sound_place;
    Set_Game_File_Source(MDL_FileHook);
}

[[maybe_unused]] static const bool installed = (SYS_InstallHooks(), true);
