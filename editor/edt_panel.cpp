// The editor's panel and the hero's offset (see edt_panel.h).
#include "editor/edt_panel.h"

#include "core/fconv.h"
#include "world/actor.h"

void EDT_StoreHeroOffset(int32_t offset[3], int32_t *heading)
{
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    const ActorRecord &reference = ACTOR_Slots[2];
    for (int i = 0; i < 3; i++) {
        offset[i] = round_i32(hero.position[i] - reference.position[i]);
    }
    *heading = hero.heading;
}

// The panel's rows come later; until then it draws nothing.
void EDT_PanelDraw(int32_t, int32_t) {}
