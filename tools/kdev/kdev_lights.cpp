// kdev lights: the flickering lights and the glow balls of a project, tick by tick.
#include "tools/kdev/kdev_lights.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"
#include "world/actor.h"
#include "world/flick.h"
#include "world/fx.h"

namespace {

// Returns the owner's node name, or "-" for a slot with no owner, so the printf never receives a
// null pointer for %s.
const char *Owner_Name(const ActorRecord *a) { return a != nullptr ? a->node_name : "-"; }

// Prints one block labelled `when`: the two light flags, then every flickering-light slot and
// every glow ball with its owner, time, spin and visibility.
void Print_State(const char *when)
{
    std::printf("%s: lights present %d created %d\n", when, int(FLICK_LightsPresent), int(FLICK_LightsCreated));
    for (int32_t i = 0; i < FLICK_SLOT_COUNT; i++) {
        const FLICK_Slot &s = FLICK_Slots[i];
        // %-15.16s reads at most 16 characters of the owner's name and pads it to 15, so the
        // columns stay aligned.
        std::printf("  light slot %d: light %3d %-6s owner %-15.16s at %d %d %d\n", int(i), int(s.light),
                    (s.flags & FLICK_IN_USE) != 0 ? "in use" : "free", Owner_Name(s.owner), int(s.pos[0]),
                    int(s.pos[1]), int(s.pos[2]));
    }
    for (int32_t i = 0; i < FX_BALL_COUNT; i++) {
        const FX_Ball &b = FX_Balls[i];
        // A free ball prints its owner as "-" whatever its owner pointer holds, but its time and
        // spin print either way.
        const bool used = (b.flags & FX_BALL_IN_USE) != 0;
        std::printf("  ball %d: owner %-15.16s time %6.2f spin %4d %s\n", int(i), used ? Owner_Name(b.owner) : "-",
                    double(b.time), int(b.spin), (b.flags & FX_BALL_HIDDEN) != 0 ? "hidden" : "shown");
    }
}


} // namespace

// Plays the folder with two hooks: the state is printed once at the first frame and again after
// every frame. Exit code 1 means the run stopped, and an unwritable picture also gives 1.
int KdevLights(int argc, char **argv)
{
    KdevPlayArgs args;
    if (!KdevReadPlayArgs(argc, argv, KDEV_TAKES_PNG | KDEV_TAKES_TICKS, args)) {
        return KdevUsage();
    }
    args.options.at_first_frame = [] { Print_State("load"); };
    args.options.after_frame = [](int frame, const std::string &) {
        // The temporary label string lives until the end of this full expression, so its c_str()
        // stays valid for the whole Print_State call.
        Print_State(("tick " + std::to_string(frame)).c_str());
    };
    kalder_test::PlayResult result;
    if (KdevPlayFolder("lights", args, result) != 0) {
        return 1;
    }
    return args.png != nullptr ? KdevWriteLastFrame(args.png, result) : 0;
}
