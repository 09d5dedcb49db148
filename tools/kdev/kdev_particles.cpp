// kdev particles: the particle field of a project, its parameters as read and its life tick by tick.
#include "tools/kdev/kdev_particles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/ptc.h"

namespace {

// Prints one row: the name, the byte offset, the raw word as read and the value in use. "
// (default)" appears only when the row is flagged has_default and the word read is zero.
void Print_Word(const char *name, int offset, int32_t word, int32_t used, bool has_default)
{
    std::printf("%-16s %3d %11d -> %11d%s\n", name, offset, int(word), int(used),
                has_default && word == 0 ? " (default)" : "");
}

// Does nothing without a current project. Word i of particle_params prints at byte offset 328 +
// 4*i, so word 19 (force x) shows at 404.
void Print_Params()
{
    if (PRJ_Current == nullptr) {
        return;
    }
    const int32_t *w = PRJ_Current->particle_params;
    std::printf("particles %s\n", PART_On != 0 ? "on" : "off");
    static const char *const axes[3] = {"x", "y", "z"};
    const struct {
        const char *name;
        int first;
        // Each entry points at the three values in use for words first..first+2. Words 0-11,
        // 19-21, 22-24 and 26-28 are covered this way.
        const int32_t *used;
    } triples[] = {{"corner a", 0, PART_EmissionA},          {"point b", 3, PART_EmissionB},
                   {"velocity a", 6, PART_Param.vel_a},     {"velocity b", 9, PART_Param.vel_b},
                   {"force", 19, PART_Param.force},          {"attractor 1", 22, PART_Attractors[1]},
                   {"attractor 2", 26, PART_Attractors[2]}};
    for (const auto &t : triples) {
        for (int i = 0; i < 3; i++) {
            const std::string name = std::string(t.name) + " " + axes[i];
            // Worked example: "velocity b z" is word 9 + 2 = 11, printed at offset 328 + 44 = 372.
            Print_Word(name.c_str(), 328 + 4 * (t.first + i), w[t.first + i], t.used[i], false);
        }
    }
    // Attractor 1 spans words 22-25 with its pull in word 25 (offset 428), and attractor 2 spans
    // 26-29 with its pull in word 29 (offset 444). Each pull is the fourth value of its attractor
    // entry.
    Print_Word("attractor 1 pull", 328 + 4 * 25, w[25], PART_Attractors[1][3], false);
    Print_Word("attractor 2 pull", 328 + 4 * 29, w[29], PART_Attractors[2][3], false);
    // Words 12 to 18 are printed with literal offsets that match 328 + 4*i: word 12 is at 376 and
    // word 18 at 400.
    Print_Word("spawn shift", 376, w[12], PART_Param.spawn_shift, true);
    Print_Word("jitter shift", 380, w[13], PART_Param.jitter_shift, true);
    Print_Word("life a", 384, w[14], PART_Param.life_a, true);
    Print_Word("life b", 388, w[15], PART_Param.life_b, true);
    Print_Word("decay", 392, w[16], PART_Param.decay, false);
    Print_Word("life jitter", 396, w[17], PART_Param.life_jitter, false);
    Print_Word("mode", 400, w[18], PART_Param.mode, true);
    // The count, the scale and the on flag are separate project fields at 464, 468 and 480,
    // outside the params words.
    Print_Word("birth count", 464, PRJ_Current->particle_count, PART_Param.birth_count, true);
    // The gain in use is printed with two decimals, so it cannot go through Print_Word's integer
    // format.
    std::printf("%-16s %3d %11d -> %11.2f\n", "gain", 468, int(PRJ_Current->particle_scale), double(PART_Param.gain));
    Print_Word("on", 480, PRJ_Current->particles_on, PART_On, false);
}


} // namespace

// Prints the parameters at the first frame, one line per tick, and after the run the particle list
// the last tick left.
int KdevParticles(int argc, char **argv)
{
    KdevPlayArgs args;
    if (!KdevReadPlayArgs(argc, argv, KDEV_TAKES_PNG | KDEV_TAKES_TICKS, args)) {
        return KdevUsage();
    }
    // These hold the running totals at the previous print, so each tick line shows only that
    // tick's births and deaths. The first tick's figures count from the load.
    int32_t births = 0, deaths = 0;
    args.options.at_first_frame = [&] {
        Print_Params();
        births = PART_Births;
        deaths = PART_Deaths;
    };
    args.options.after_frame = [&](int frame, const std::string &) {
        std::printf("tick %d: live %d births %d deaths %d box %d %d %d .. %d %d %d\n", frame, int(PART_LiveCount),
                    int(PART_Births - births), int(PART_Deaths - deaths), int(PART_EmissionA[0]),
                    int(PART_EmissionA[1]), int(PART_EmissionA[2]), int(PART_EmissionB[0]), int(PART_EmissionB[1]),
                    int(PART_EmissionB[2]));
        births = PART_Births;
        deaths = PART_Deaths;
    };
    kalder_test::PlayResult result;
    if (KdevPlayFolder("particles", args, result) != 0) {
        return 1;
    }
    // The field as the last tick left it, from the head.
    for (const PART_Record *p = PART_On != 0 ? PART_Head : nullptr; p != nullptr; p = p->next) {
        // The shift drops each position's low 8 bits, so a stored 4736 prints as 18, while
        // velocities print as stored. The list is walked from PART_Head only while particles are
        // on.
        std::printf("particle %3d at %6d %6d %6d speed %6d %6d %6d life %4d%s\n", int(p->index), int(p->pos[0] >> 8),
                    int(p->pos[1] >> 8), int(p->pos[2] >> 8), int(p->vel[0]), int(p->vel[1]), int(p->vel[2]),
                    int(p->life), p->hidden != 0 ? " hidden" : "");
    }
    // A picture is written only when --png was given, and a failed write turns the exit code into
    // 1.
    if (args.png != nullptr && KdevWriteLastFrame(args.png, result) != 0) {
        return 1;
    }
    return 0;
}
