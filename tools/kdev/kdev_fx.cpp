// kdev fx: the effect rings, mana spheres, ground elements and vents of a project, tick by tick.
#include "tools/kdev/kdev_fx.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"
#include "world/actor.h"
#include "world/fx.h"

namespace {

// Entries between read and write in a ring of count slots; adding count keeps a wrapped write
// positive. Example: count 64, read 60, write 4 gives (4 - 60 + 64) % 64 = 8; read equal to write
// gives 0.
int Live(int32_t read, int32_t write, int32_t count) { return int((write - read + count) % count); }

// Walks the sphere, ground element and vent tables, each FX_TABLE_COUNT long, and prints only the
// entries in use.
void Print_Tables()
{
    for (int32_t i = 0; i < FX_TABLE_COUNT; i++) {
        const FX_ManaSphere &s = FX_ManaSpheres[i];
        // A sphere with either flag is shown; when both are set it is labelled "taken".
        if ((s.flags & (FX_SPHERE_PRESENT | FX_SPHERE_TAKEN)) != 0) {
            std::printf("sphere %2d at %7.1f %7.1f %7.1f value %5.1f %s\n", int(i), double(s.pos[0]), double(s.pos[1]),
                        double(s.pos[2]), double(s.value), (s.flags & FX_SPHERE_TAKEN) != 0 ? "taken" : "present");
        }
    }
    for (int32_t i = 0; i < FX_TABLE_COUNT; i++) {
        const FX_GroundElement &g = FX_GroundElements[i];
        if ((g.flags & FX_GROUND_ACTIVE) != 0) {
            // The leader is printed as its index, taken by pointer difference into
            // FX_GroundElements, or -1 when the element has none.
            std::printf("element %2d at %7.1f %7.1f %7.1f target %7.1f %7.1f %7.1f speed %4.1f leader %2d flags %02x\n",
                        int(i), double(g.pos[0]), double(g.pos[1]), double(g.pos[2]), double(g.target[0]),
                        double(g.target[1]), double(g.target[2]), double(g.speed),
                        g.leader != nullptr ? int(g.leader - FX_GroundElements) : -1, unsigned(g.flags));
        }
    }
    for (int32_t i = 0; i < FX_TABLE_COUNT; i++) {
        const FX_Emitter &e = FX_Emitters[i];
        if (e.in_use != 0) {
            std::printf("vent %2d at %7.1f %7.1f %7.1f rate %4.1f\n", int(i), double(e.pos[0]), double(e.pos[1]),
                        double(e.pos[2]), double(e.rate));
        }
    }
}


} // namespace

int KdevFx(int argc, char **argv)
{
    // --burst is ours; the rest is the play command's.
    bool burst = false;
    // Every --burst, wherever it stands, is removed; the other words keep their order for the play
    // command's reader.
    std::vector<char *> rest;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--burst") == 0) {
            burst = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    KdevPlayArgs args;
    if (!KdevReadPlayArgs(int(rest.size()), rest.data(), KDEV_TAKES_PNG | KDEV_TAKES_TICKS, args)) {
        return KdevUsage();
    }
    if (burst) {
        args.options.at_first_frame = [] {
            // 300 units the way the hero faces, as a projectile it launched would fly.
            const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
            // Headings run 4096 to a turn, measured the other way round. Example: heading 1024
            // gives a = 3072 * 2π / 4096 = 3π/2, so cos is 0 and sin is -1, and the burst lands
            // 300 units along -z at the hero's height.
            const double a = double(4096 - hero.heading) * 6.2831853071794 / 4096.0;
            const float centre[3] = {float(hero.position[0] + 300.0 * std::cos(a)), float(hero.position[1]),
                                     float(hero.position[2] + 300.0 * std::sin(a))};
            FX_RingBurst(centre);
        };
    }
    // Runs after each tick and prints the particle and spark ring indexes with their live counts.
    args.options.after_frame = [](int frame, const std::string &) {
        std::printf("tick %d: particles %d..%d live %d, sparks %d..%d live %d\n", frame, int(FX_ParticleRead),
                    int(FX_ParticleWrite), Live(FX_ParticleRead, FX_ParticleWrite, FX_PARTICLE_COUNT), int(FX_SparkRead),
                    int(FX_SparkWrite), Live(FX_SparkRead, FX_SparkWrite, FX_SPARK_COUNT));
    };
    kalder_test::PlayResult result;
    // A failed run returns 1 without printing the tables.
    if (KdevPlayFolder("fx", args, result) != 0) {
        return 1;
    }
    // The tables are printed once, in their state after the last tick.
    Print_Tables();
    return args.png != nullptr ? KdevWriteLastFrame(args.png, result) : 0;
}
