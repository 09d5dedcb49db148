// The flickering lights and glow balls on the demo level (see flick_pictures.h).
#include "tests/support/flick_pictures.h"

#include <cstring>

#include "tests/support/demo_level.h"
#include "tests/support/level_start.h"
#include "world/actor.h"
#include "world/phy.h"
#include "world/prj.h"

namespace kalder_test {

ActorRecord *DemoActor(const char *name)
{
    for (ActorRecord &a : ACTOR_Slots) {
        if ((a.flags[0] & ACTOR_F0_IN_USE) != 0 && a.definition != nullptr &&
            std::strncmp(a.definition->name, name, sizeof a.definition->name) == 0) {
            return &a;
        }
    }
    return nullptr;
}

ActorRecord *PutDemoCreature(double x, double y, double z)
{
    ActorRecord *c = DemoActor("CREA");
    if (c != nullptr) {
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        PHY_ResetBody(c);
    }
    return c;
}

void LookAtLantern()
{
    // Between the lantern and the spawn point, seen from the hero's side of the floor.
    const int32_t at[3] = {700, demo::kFloorY - 80, 2450};
    const int32_t eye[3] = {at[0] - 900, at[1] - 500, at[2] - 700};
    LookAt(at, eye);
}

} // namespace kalder_test
