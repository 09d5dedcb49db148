// The programs' start-up as far as a level load needs it (see level_start.h).
#include "tests/support/level_start.h"

#include <cstring>

#include "core/dpr.h"
#include "core/dsk.h"
#include "core/mem.h"
#include "core/mgm.h"
#include "core/opt.h"
#include "core/sys.h"
#include "engine3d/coll.h"
#include "engine3d/maths.h"
#include "world/ptc.h"
#include "engine3d/object.h"
#include "interface/menj.h"
#include "world/actor.h"
#include "world/dan.h"
#include "world/dsn.h"
#include "world/flick.h"
#include "world/game.h"
#include "world/prj.h"
#include "world/prj_load.h"
#include "world/spc.h"
#include "world/cam.h"
#include "world/inv.h"
#include "world/visited.h"
#include "world/wpn.h"

namespace kalder_test {

void StartStreams()
{
    if (MEM_Arena == nullptr) {
        MEM_Arena = MEM_CreateStack(0x172000);
    }
    if (DPR_Main == nullptr) {
        DPR_Main = DPR_Create(0x57800, 0x57800, 0x8000);
    }
    DSN_Create();
    DAN_Init();
}

void NewGameState()
{
    for (ActorRecord &slot : ACTOR_Slots) {
        std::memset(static_cast<void *>(&slot), 0, sizeof slot);
    }
    for (ActorRecord &projectile : ACTOR_Projectiles) {
        std::memset(static_cast<void *>(&projectile), 0, sizeof projectile);
    }
    ACTOR_ActiveCount1 = ACTOR_ActiveCount2 = 0;
    // The light slots keep their owners from level to level, as the game's do: a fresh process has none,
    // and a slot still naming an actor of an earlier case would draw for it.
    for (FLICK_Slot &light : FLICK_Slots) {
        light = FLICK_Slot{};
    }
    FLICK_LightsPresent = FLICK_LightsCreated = 0;
    PRJ_ClearVisited();
    PRJ_SkipNextVisited = 0;
    INV_Reset();
    WPN_BowWasDrawn = WPN_SwordWasDrawn = 0;
    ResetSpecialActors();
}

void ResetSpecialActors()
{
    SPC_Vid = nullptr;
    SPC_F27 = nullptr;
    SPC_Steering = 0.0f;
}

void StartLevelCore()
{
    NewGameState();
    DSK_Locate();
    PRJ_LoadDatabase();
    GAME_Init3DEngine();
    StartStreams();
    Coll_Init();
}

void StartLevelCoreWithProject(int frames)
{
    StartLevelCore();
    CAM_Init();
    PRJ_PendingFlag = 1;
    PRJ_LoadPending();
    for (int i = 0; i < frames; i++) {
        DSN_UpdateFrame();
    }
}

void StopLevelCore()
{
    // A film the level left open (its texture film) closes while the buffers it reads still live, so
    // that the next level load in this process does not close it again into freed memory.
    MGM_SendMessage(25, 0, 0);
    DSN_Reset();
    DAN_Release();
    Coll_Free();
    GAME_Exit3DEngine();
    DPR_Destroy(DPR_Main);
    DPR_Main = nullptr;
    MEM_DestroyStack(MEM_Arena);
    MEM_Arena = nullptr;
}

void FreeParticles()
{
    MEM_FreePtr(&PART_Pool);
    MEM_FreePtr(&PART_Table);
    PART_Count = 0;
    PART_LiveCount = 0;
    PART_Head = nullptr;
    PART_On = 0;
    PART_Initialised = 0;
}

void StartDemoLevel(int ticks, bool letterbox)
{
    StartLevelCore();
    MENJ_Init();
    OPT_Cinemascope = letterbox ? 1 : 0;
    GAME_OpeningFilmFlag = 0;
    for (int i = 0; i < ticks; i++) {
        GAME_Tick(0);
    }
}

void LookAt(const int32_t *at, const int32_t *eye)
{
    int32_t d[3], unit[3], m[9];
    Vec_Sub(at, eye, d);
    Vec_Normalise(d, unit);
    Mat_From_Dir(unit, 0, m);
    Set_Obj_Matrix(0, m);
    Set_Obj_Pos(0, eye);
}

} // namespace kalder_test
