// kdev special: the hero's stand-in and the flying form of a project, and the transformation charge
// tick by tick.
#include "tools/kdev/kdev_spc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"
#include "world/actor.h"
#include "world/spc.h"

namespace {

// A null actor prints as "-", so the tick line still has a name in each column when the hero has
// no coupled actor.
const char *Name(const ActorRecord *a) { return a != nullptr ? a->node_name : "-"; }

// The slot is the pointer's distance from ACTOR_Slots, so the pointer must point into that array;
// null gives -1.
int Slot(const ActorRecord *a) { return a != nullptr ? int(a - ACTOR_Slots) : -1; }

const char *State(const ActorRecord *a)
{
    if (a == nullptr) {
        return "none";
    }
    // The state comes only from the ACTOR_F3_DISABLED bit in flags[3]: set reads "hidden", clear
    // reads "shown".
    return (a->flags[3] & ACTOR_F3_DISABLED) != 0 ? "hidden" : "shown";
}

// The actor the tick steers, as it chooses it.
const ActorRecord *Steered()
{
    const ActorRecord *hero = &ACTOR_Slots[ACTOR_HERO];
    if (SPC_ActiveVid() != nullptr) {
        return SPC_ActiveVid();
    }
    return hero->coupled != nullptr ? hero->coupled : hero;
}


} // namespace

int KdevSpecial(int argc, char **argv)
{
    // --charge is ours; the rest is the play command's.
    const char *charge = nullptr;
    std::vector<char *> rest;
    for (int i = 0; i < argc; i++) {
        // A trailing "--charge" with no value after it is not taken here and goes on to the play
        // reader with the other arguments.
        if (std::strcmp(argv[i], "--charge") == 0 && i + 1 < argc) {
            charge = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    char *end = nullptr;
    const float set_charge = charge != nullptr ? std::strtof(charge, &end) : 0.0f;
    // The whole value must parse as a float: "0.5" passes, while "" or "0.5x" leaves end short of
    // the terminator and gives the usage.
    if (charge != nullptr && (end == charge || *end != '\0')) {
        return KdevUsage();
    }
    KdevPlayArgs args;
    if (!KdevReadPlayArgs(int(rest.size()), rest.data(), KDEV_TAKES_PNG | KDEV_TAKES_TICKS, args)) {
        return KdevUsage();
    }
    args.options.at_first_frame = [charge, set_charge] {
        std::printf("stand-in: slot %d %s\n", Slot(SPC_Vid), State(SPC_Vid));
        std::printf("form: slot %d %s %s\n", Slot(SPC_F27), Name(SPC_F27), State(SPC_F27));
        if (charge != nullptr) {
            ACTOR_Slots[ACTOR_HERO].transform_charge = set_charge;
        }
    };
    args.options.after_frame = [](int frame, const std::string &) {
        const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        // The coupled name is padded to 15 characters and cut at 16, which keeps the steered
        // column aligned.
        std::printf("tick %d: charge %.2f steering %.2f coupled %-15.16s steered %.16s\n", frame,
                    double(hero.transform_charge), double(SPC_Steering), Name(hero.coupled), Name(Steered()));
    };
    kalder_test::PlayResult result;
    // Any nonzero status from the play run is returned as 1.
    if (KdevPlayFolder("special", args, result) != 0) {
        return 1;
    }
    // A frame is written only when --png was given, and the write's own status becomes the
    // command's.
    return args.png != nullptr ? KdevWriteLastFrame(args.png, result) : 0;
}
