// The ring menu on the demo level (see ring_pictures.h).
#include "tests/support/ring_pictures.h"

#include "core/game_frame.h"
#include "core/scr.h"
#include "interface/ring.h"
#include "interface/txt.h"
#include "tests/support/level_start.h"
#include "tests/support/text_pictures.h"
#include "world/actor.h"
#include "world/cam.h"
#include "world/screen.h"

namespace kalder_test {

void StartRingDemo()
{
    StartLevelCoreWithProject(31);
    TXT_LoadStartUpSets();
    GAME_TimeFactor = 1.0;
    // Clearing before opening drops any ring a run before left, so the menu opens from empty
    // around the hero.
    RING_Clear();
    RING_Open(&ACTOR_Slots[ACTOR_HERO]);
}

int32_t RingFrame()
{
    // Composed first, so the update draws the ring's labels over the scene and not under it.
    SCR_ComposeFrame();
    return RING_Update(RING_Root);
}

void StopRingDemo()
{
    RING_Clear();
    TXT_FreeAll();
    StopLevelCore();
    CAM_Exit();
}

} // namespace kalder_test
