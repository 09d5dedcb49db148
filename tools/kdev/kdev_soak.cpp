// kdev soak: seeded random play of the demo's two levels, headless, with every frame checked: the
// camera inside the level and the hero in its view, the hero answering to Up, no actor hanging in the
// air or standing inside another. A fault prints the seed, the frame and the command that plays it again.
#include "tools/kdev/kdev_soak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/game_frame.h"
#include "core/opt.h"
#include "core/rand.h"
#include "core/sys.h"
#include "engine3d/colltest.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "interface/sym.h"
#include "plat/test.h"
#include "tests/support/camera_pictures.h"
#include "tests/support/key_script.h"
#include "tests/support/play_trace.h"
#include "tools/kdev/kdev_files.h"
#include "tests/support/png16.h"
#include "tools/kdev/kdev_play.h"
#include "world/actor.h"
#include "world/anim.h"
#include "world/cam.h"
#include "world/fgt.h"
#include "world/mdl.h"
#include "world/prj.h"
#include "world/save.h"
#include "world/spc.h"

namespace {

constexpr int kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27, kSpace = 0x20, kEscape = 0x1B, kAlt = 0x12,
              kCtrl = 0x11, kTab = 0x09;
// Project0's exit, where the hero is put to go on to Project1.
constexpr double kExit[3] = {1400, 140, 0};
// Frames of the checks: Up held this long moves a hero free to walk; an actor hangs or stands inside
// another this long before it counts.
constexpr int kWalkFrames = 30;
constexpr int kStuckFrames = 45;
// The camera nearer the subject's node than this stands inside it.
constexpr double kInsideSubject = 200;
// Two actors stand inside each other when their nodes are nearer than this share of the distance at
// which the game's push sets them apart (half of each radius): pressed together they rest a unit or
// two inside it, as the push's fixed-point direction rounds the last units away.
constexpr double kInsideShare = 0.85;

// The soak's own draws (splitmix64): the game's generator stays the game's.
struct Draws {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int in(int low, int high) { return low + int(next() % uint64_t(high - low + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
};

// What one seed plays: its start, its keys, and the saves, loads and the walk into the exit it asks
// for before given frames.
struct Plan {
    std::string project;                      // "" for Project0
    std::vector<kalder_test::KeyEvent> keys;
    std::map<int, std::string> loads;         // frame -> slot name
    std::map<int, std::string> saves;
    std::vector<int> exits;                   // frames the hero is put into Project0's exit
    // Keys tapped one by one inside a window the game runs in its frame (the in-game menu), opened by
    // the key pressed at that frame; frames stand still while it runs.
    std::map<int, std::vector<int>> menus;
};

void press(Plan &plan, int frame, int vk, int length)
{
    plan.keys.push_back({frame, true, vk});
    plan.keys.push_back({frame + std::max(1, length), false, vk});
}

// A run of the things a player does, drawn one after the other until `frames` are filled.
Plan MakePlan(uint32_t seed, int frames)
{
    Draws draw{seed * 0x2545F4914F6CDD1Dull + 1};
    Plan plan;
    plan.project = seed % 3 == 2 ? "Project1" : "";
    int f = 2;
    if (seed % 4 == 1) {
        plan.loads[f] = "Demo items";
        f += 4;
    }
    while (f < frames) {
        const int what = draw.in(0, 99);
        int length = 0;
        if (what < 22) { // a walk, turning now and then
            length = draw.in(15, 160);
            press(plan, f, kUp, length);
            if (draw.chance(50)) {
                press(plan, f + draw.in(0, length / 2), draw.chance(50) ? kLeft : kRight, draw.in(3, 30));
            }
        } else if (what < 32) { // into a wall: a long straight walk
            length = draw.in(120, 320);
            press(plan, f, kUp, length);
        } else if (what < 44) { // a turn about, walking or standing
            length = draw.in(25, 70);
            press(plan, f, draw.chance(50) ? kLeft : kRight, length);
            if (draw.chance(50)) {
                press(plan, f, kUp, length + draw.in(0, 40));
                length += 40;
            }
        } else if (what < 56) { // the stance, kicks and steps back, then out of it again
            press(plan, f, kSpace, 2);
            int g = f + draw.in(4, 12);
            const int moves = draw.in(1, 6);
            for (int i = 0; i < moves; i++) {
                const int kind = draw.in(0, 3);
                const int vk = kind == 0 ? kCtrl : kind == 1 ? kDown : kind == 2 ? kLeft : kRight;
                const int hold = kind == 0 ? 2 : draw.in(4, 25);
                press(plan, g, vk, hold);
                g += hold + draw.in(3, 15);
            }
            press(plan, g, kSpace, 2);
            length = g - f + 4;
        } else if (what < 62) { // a jump, running or standing
            const bool run = draw.chance(50);
            if (run) {
                press(plan, f, kUp, 30);
            }
            press(plan, f + (run ? 10 : 0), kCtrl, 2);
            length = 40;
        } else if (what < 67) { // a strike
            press(plan, f, kAlt, 3);
            length = draw.in(10, 30);
        } else if (what < 77) { // a spell, then Up to steer what it brings
            const int slot = '1' + draw.in(0, 2);
            press(plan, f, slot, draw.in(2, 20));
            length = draw.in(25, 45);
            press(plan, f + length, kUp, draw.in(20, 60));
            length += 60;
        } else if (what < 82) { // the in-game menu: around the ring or into a panel, then closed again
            const int opener = draw.in(0, 2);
            press(plan, f, opener == 0 ? kEscape : opener == 1 ? kTab : 'L', 1);
            std::vector<int> &taps = plan.menus[f];
            if (opener == 2 && draw.chance(60)) {
                // Into "SYSTEM" and its "Load" (L may open on either), then a slot of the list loaded;
                // the taps left over once the game's frames run again are dropped.
                taps.push_back(kSpace);
                taps.push_back(kSpace);
                for (int i = draw.in(0, 3); i > 0; i--) {
                    taps.push_back(kDown);
                }
                taps.push_back(kSpace);
            } else {
                for (int i = draw.in(0, 5); i > 0; i--) {
                    const int key = draw.in(0, opener == 1 ? 6 : 3);
                    taps.push_back(key == 0 ? kUp : key == 1 ? kDown : key == 2 ? kLeft : key == 3 ? kRight : '1' + key - 4);
                }
            }
            length = 4;
        } else if (what < 86) { // a save, or a load of it or of the demo's own save
            if (draw.chance(40)) {
                plan.saves[f] = "Soak";
            } else {
                plan.loads[f] = draw.chance(50) && !plan.saves.empty() ? "Soak" : "Demo items";
            }
            length = 10;
        } else if (what < 88) { // on to Project1 through Project0's exit
            plan.exits.push_back(f);
            length = 90;
        } else { // nothing
            length = draw.in(5, 60);
        }
        f += length + draw.in(1, 10);
    }
    std::stable_sort(plan.keys.begin(), plan.keys.end(),
                     [](const kalder_test::KeyEvent &a, const kalder_test::KeyEvent &b) { return a.frame < b.frame; });
    return plan;
}

std::string ScriptText(const Plan &plan)
{
    std::string text = "# frame  down|up  key\n";
    for (const kalder_test::KeyEvent &e : plan.keys) {
        text += std::to_string(e.frame) + (e.down ? " down " : " up ") + kalder_test::KeyScriptName(e.vk) + "\n";
    }
    return text;
}

bool Crosses_Decor(const int32_t *from, const int32_t *to)
{
    bool crosses = false;
    int32_t cross[3];
    // The query runs to its end, so that the next one starts afresh.
    for (const OBJ_CollTri *tri = Coll_Box_Of_Segment(from, to); tri != nullptr; tri = Coll_Box_Of_Segment(from, to)) {
        if (Seg_Cross_Plane(from, to, tri, cross) != 0) {
            crosses = true;
        }
    }
    return crosses;
}

double Distance(const int32_t *a, const int32_t *b, bool horizontal = false)
{
    const double dx = double(a[0]) - b[0], dy = horizontal ? 0.0 : double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The checks of one seed's run, frame by frame.
struct Checker {
    uint32_t seed = 0;
    int faults = 0;
    bool reported[4] = {false, false, false, false};
    int walk_frames = 0;
    int32_t walk_from[3] = {0, 0, 0};
    bool walk_blocked = false;
    // Up went up in play since the last load, film or window: a key held through them is not seen
    // as held again until it is pressed again, as the game's keyboard table is cleared.
    bool up_fresh = false;
    std::map<const ActorRecord *, std::pair<int, int32_t>> still; // actor -> frames hanging, its height
    std::map<std::pair<const ActorRecord *, const ActorRecord *>, int> overlaps;
    std::vector<std::string> lines;

    void fault(int check, int frame, const std::string &what)
    {
        faults++;
        if (reported[check]) {
            return;
        }
        reported[check] = true;
        char text[512];
        std::snprintf(text, sizeof text, "seed %u frame %d: (%c) %s", unsigned(seed), frame, "abcd"[check], what.c_str());
        lines.push_back(text);
    }

    // The game is in play: the level loaded, no film, no fade, the follow camera on.
    static bool in_play()
    {
        return PRJ_PendingFlag == 0 && GAME_FilmHold == 0 && GAME_FadeTimer <= 0.0f && CAM_Mode == CAM_FOLLOW &&
               CAM_Follow.subject != nullptr && MDL_SceneCollReady != 0;
    }

    // A load, a film or a window the game ran in its frame.
    void interrupted()
    {
        walk_frames = 0;
        up_fresh = false;
    }

    void check(int frame, const std::string &held)
    {
        if (!in_play()) {
            interrupted();
            still.clear();
            overlaps.clear();
            return;
        }
        up_fresh = up_fresh || held.find("Up") == std::string::npos;
        const ActorRecord *subject = CAM_Follow.subject;
        int32_t camera[3] = {0, 0, 0};
        Get_Obj_Pos(0, camera);
        char text[256];
        // (a) the camera inside the level, seen from the node where the camera's placement found it (the
        // actors' step moves it on after the camera's in the same frame).
        if (CAM_Follow.camera_distance > 0 && Crosses_Decor(CAM_Follow.subject_node, camera)) {
            const int32_t *from = CAM_Follow.subject_node;
            std::snprintf(text, sizeof text, "the camera (%d, %d, %d) stands behind a wall seen from the node (%d, %d, %d)",
                          camera[0], camera[1], camera[2], from[0], from[1], from[2]);
            fault(0, frame, text);
        }
        // (b) the subject in the view, the camera not inside it: the node where the camera's placement
        // found it, as in (a). A blow that throws the subject a body length after the placement shows it
        // one frame off the view's edge; the next frame's placement looks at it again.
        int32_t x = 0, y = 0;
        const int32_t *placed = CAM_Follow.subject_node;
        const double at[3] = {double(placed[0]), double(placed[1]), double(placed[2])};
        const bool seen = kalder_test::RootCameraScreen(at, &x, &y) && x >= OBJ_View.view_x && x < OBJ_View.view_x + OBJ_View.view_width &&
                          y >= OBJ_View.view_y && y < OBJ_View.view_y + OBJ_View.view_height;
        const double near = Distance(placed, camera);
        if (CAM_Follow.camera_distance > 0 && (!seen || near < kInsideSubject)) {
            std::snprintf(text, sizeof text, "the node (%d, %d, %d) %s, the camera %.0f from it", placed[0], placed[1], placed[2],
                          seen ? "in view" : "out of view", near);
            fault(1, frame, text);
        }
        // (c) Up held moves a hero free to walk: steering itself, on the ground, alive, not falling, not
        // the partner of a conversation, whose list takes the arrows, and not in an animation that keeps
        // the controls until it ends (a blow taken throws him back whatever is held).
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        const bool locking = hero.anim_set >= 0 && hero.anim_set < ANIM_SET_COUNT && hero.current_anim >= 0 &&
                             hero.current_anim < ANIM_NUMBER_COUNT &&
                             (ANIM_Slots[hero.anim_set][hero.current_anim].flags & ANIM_SLOT_LOCKING) != 0;
        const bool free = subject == &hero && hero.coupled == nullptr && SPC_ActiveVid() == nullptr && !locking &&
                          hero.physics_mode == 1 && hero.life > 0 &&
                          hero.current_anim != 50 && (hero.coll_flags[0] & ACTOR_C0_CONTACT_A) == 0 && held == "Up" && up_fresh &&
                          SYM_MenuIsOpen(&hero) == 0;
        if (!free) {
            walk_frames = 0;
        } else {
            int32_t at[3];
            Get_Obj_Pos(hero.node, at);
            if (walk_frames == 0) {
                std::memcpy(walk_from, at, sizeof walk_from);
                walk_blocked = false;
            }
            walk_blocked = walk_blocked || (hero.coll_flags[0] & (ACTOR_C0_DECOR | ACTOR_C0_SPHERE)) != 0;
            if (++walk_frames == kWalkFrames) {
                const double moved = Distance(at, walk_from, true);
                if (moved < 30 && !walk_blocked) {
                    std::snprintf(text, sizeof text, "Up held %d frames moved the hero %.0f (anim %d, flags %02x %02x %02x)",
                                  kWalkFrames, moved, int(hero.current_anim), hero.flags[2], hero.flags[4],
                                  hero.coll_flags[0]);
                    fault(2, frame, text);
                }
                walk_frames = 0;
            }
        }
        // (d) no actor hangs in the air or stands inside another.
        std::vector<const ActorRecord *> bodies;
        for (int32_t i = 0; i < ACTOR_SLOT_COUNT; i++) {
            const ActorRecord &a = ACTOR_Slots[i];
            if ((a.flags[0] & ACTOR_F0_IN_USE) == 0 || (a.flags[3] & ACTOR_F3_DISABLED) != 0 || a.coll_body == nullptr ||
                a.physics_mode != 1 || i == ACTOR_SCENE || a.life <= 0) {
                continue;
            }
            bodies.push_back(&a);
        }
        std::map<const ActorRecord *, std::pair<int, int32_t>> now_still;
        for (const ActorRecord *a : bodies) {
            int32_t p[3], below[3];
            Get_Obj_Pos(a->node, p);
            int32_t depth = a->radius;
            if (a->marker_node != 0) {
                int32_t marker[3];
                Get_Obj_Pos(a->marker_node, marker);
                depth = std::max(depth, marker[1]);
            }
            std::memcpy(below, p, sizeof below);
            below[1] += depth + 100;
            const bool standing = (a->coll_flags[0] & (ACTOR_C0_CONTACT_A | ACTOR_C0_ON_PLATFORM)) == 0;
            if (standing && !Crosses_Decor(p, below)) {
                auto it = still.find(a);
                int frames = it != still.end() && it->second.second == p[1] ? it->second.first + 1 : 1;
                now_still[a] = {frames, p[1]};
                if (frames == kStuckFrames) {
                    std::snprintf(text, sizeof text, "slot %d stands in the air at (%d, %d, %d), nothing %d below it",
                                  int(a - ACTOR_Slots), p[0], p[1], p[2], depth + 100);
                    fault(3, frame, text);
                }
            }
        }
        still.swap(now_still);
        std::map<std::pair<const ActorRecord *, const ActorRecord *>, int> now_overlaps;
        // The spirit's see-through copy comes out of the hero's body (50 and 50 from his place): where
        // the decor leaves room for one, in a corner, the decor's push brings it back to his very place,
        // where the push between two actors has no direction, and both rest there until the copy is
        // steered out. That pair at one place is no fault; anywhere else it is checked as any other.
        const ActorRecord *spirit = SPC_ActiveVid();
        for (size_t i = 0; i < bodies.size(); i++) {
            for (size_t j = i + 1; j < bodies.size(); j++) {
                int32_t p[3], q[3];
                Get_Obj_Pos(bodies[i]->node, p);
                Get_Obj_Pos(bodies[j]->node, q);
                const bool spirit_pair = spirit != nullptr && ((bodies[i] == spirit && bodies[j] == &hero) ||
                                                               (bodies[j] == spirit && bodies[i] == &hero));
                if (spirit_pair && std::equal(p, p + 3, q)) {
                    continue;
                }
                const double contact = bodies[i]->radius / 2 + bodies[j]->radius / 2;
                if (Distance(p, q) < contact * kInsideShare) {
                    const auto key = std::make_pair(bodies[i], bodies[j]);
                    const int frames = overlaps.count(key) != 0 ? overlaps[key] + 1 : 1;
                    now_overlaps[key] = frames;
                    if (frames == kStuckFrames) {
                        std::snprintf(text, sizeof text,
                                      "slots %d (%.15s) and %d (%.15s) stand inside each other at (%d, %d, %d) and (%d, %d, %d)",
                                      int(bodies[i] - ACTOR_Slots), bodies[i]->node_name, int(bodies[j] - ACTOR_Slots),
                                      bodies[j]->node_name, p[0], p[1], p[2], q[0], q[1], q[2]);
                        fault(3, frame, text);
                    }
                }
            }
        }
        overlaps.swap(now_overlaps);
    }
};

struct SoakArgs {
    const char *folder = nullptr;
    uint32_t seed = 1;
    int seeds = 1;
    int frames = 3000;
    int until = -1;             // --until F: stop after frame F and write its picture
    const char *png = nullptr;  // with --until
    const char *keys_out = nullptr; // --keys-out DIR: each failing seed's key script
    bool trace = false;         // --trace: the run's lines and the hero's state a frame
};


bool number(const char *text, long low, long high, long &value)
{
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

// One seed: 0 when every frame held, 1 when a check failed, 2 when the game stopped.
int SoakSeed(const SoakArgs &args, uint32_t seed, long long &frames_run)
{
    const Plan plan = MakePlan(seed, args.frames);
    const int last = args.until >= 0 ? std::min(args.until + 1, args.frames) : args.frames;
    KdevPlayArgs play;
    play.folder = args.folder;
    play.options.project = plan.project;
    std::string trace;
    kalder_test::ScriptedRun(play.options, plan.keys, last, &trace);
    // A developer's look at a seed: every line the run writes and the hero's state a frame.
    const bool trace_frames = args.trace;
    if (trace_frames) {
        play.options.print = [](const std::string &line) { std::printf("%s\n", line.c_str()); };
    }
    // Half the seeds play with the automatic fight, the option a new player has; the draws start
    // from the seed.
    const bool manual = ((seed >> 1) & 1) != 0;
    play.options.at_first_frame = [seed, manual] {
        FGT_FightOption = manual ? 1 : 0;
        SYS_SRand(seed);
    };
    Checker checker;
    checker.seed = seed;
    int next_frame = 0;
    int ran = 0;
    // The window's taps, and the presents it has run since the last one.
    std::vector<int> taps;
    size_t next_tap = 0;
    int window_presents = 0;
    bool playing = false;
    play.options.other_present = [&] {
        if (!playing || GAME_FilmHold != 0) {
            return;
        }
        if (window_presents == 0) {
            // The keys held into it are let go: the game's own keys ask for fresh presses.
            test::KeysReset();
            checker.interrupted();
        }
        if (++window_presents % 8 != 0) {
            return;
        }
        // Its own keys, then Escape until the game's frames run again (a dialogue leaves by Escape too).
        test::KeyTap(next_tap < taps.size() ? taps[next_tap++] : kEscape);
    };
    play.options.after_frame = [&](int frame, const std::string &held) {
        playing = true;
        window_presents = 0;
        taps.clear();
        checker.check(frame, held);
        if (trace_frames) {
            std::fputs(kalder_test::PlayTraceLine(frame, held).c_str(), stdout);
        }
        next_frame = frame + 1;
        ran = frame + 1;
    };
    play.options.before_round = [&](int round) {
        if (auto it = plan.menus.find(next_frame); it != plan.menus.end()) {
            taps = it->second;
            next_tap = 0;
        }
        if (PRJ_PendingFlag != 0) {
            return;
        }
        if (auto it = plan.saves.find(next_frame); it != plan.saves.end()) {
            KdevSaveGame(it->second, round, false);
        }
        if (auto it = plan.loads.find(next_frame); it != plan.loads.end()) {
            SAVE_ReadGame(it->second.c_str());
        }
        if (std::find(plan.exits.begin(), plan.exits.end(), next_frame) != plan.exits.end() && PRJ_Current != nullptr &&
            std::strncmp(PRJ_Current->name, "Project0", sizeof PRJ_Current->name) == 0) {
            ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
            std::copy(std::begin(kExit), std::end(kExit), hero.position);
        }
    };
    kalder_test::PlayResult result;
    if (KdevPlayFolder("soak", play, result) != 0) {
        std::printf("seed %u: the game stopped at frame %d\n", unsigned(seed), ran);
        return 2;
    }
    frames_run += ran;
    for (const std::string &line : checker.lines) {
        std::printf("%s\n", line.c_str());
    }
    if (checker.faults > 0) {
        std::printf("seed %u: %d faulty frames; again: kdev soak %s --seed %u --frames %d --until <frame> --png out.png\n",
                    unsigned(seed), checker.faults, args.folder, unsigned(seed), args.frames);
        if (args.keys_out != nullptr) {
            const std::string path = std::string(args.keys_out) + "/soak-" + std::to_string(seed) + ".keys";
            std::ofstream out(path, std::ios::binary);
            out << ScriptText(plan);
            std::printf("seed %u: keys %s (its saves, loads and exits are the soak's own)\n", unsigned(seed), path.c_str());
        }
    }
    if (args.png != nullptr && KdevWriteLastFrame(args.png, result) != 0) {
        return 2;
    }
    return checker.faults > 0 ? 1 : 0;
}

} // namespace

int KdevSoak(int argc, char **argv)
{
    if (argc < 1) {
        return KdevUsage();
    }
    SoakArgs args;
    args.folder = argv[0];
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            args.trace = true;
            i--;
            continue;
        }
        if (i + 1 >= argc) {
            return KdevUsage();
        }
        const char *option = argv[i], *value = argv[i + 1];
        long n = 0;
        if (std::strcmp(option, "--seed") == 0 && number(value, 0, 0xFFFFFFFFL, n)) {
            args.seed = uint32_t(n);
        } else if (std::strcmp(option, "--seeds") == 0 && number(value, 1, 100000, n)) {
            args.seeds = int(n);
        } else if (std::strcmp(option, "--frames") == 0 && number(value, 1, 1000000, n)) {
            args.frames = int(n);
        } else if (std::strcmp(option, "--until") == 0 && number(value, 0, 1000000, n)) {
            args.until = int(n);
        } else if (std::strcmp(option, "--png") == 0) {
            args.png = value;
        } else if (std::strcmp(option, "--keys-out") == 0) {
            args.keys_out = value;
        } else {
            return KdevUsage();
        }
    }
    if (args.png != nullptr && args.until < 0) {
        return KdevUsage();
    }
    long long frames = 0;
    int worst = 0;
    for (int s = 0; s < args.seeds; s++) {
        // Each seed plays in a process of its own, as the game starts: a run leaves state behind (a game
        // that reached its end ends every run after it in the same process).
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            std::perror("kdev soak: pipe");
            return 2;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_ends[0]);
            long long ran = 0;
            const int result = SoakSeed(args, args.seed + uint32_t(s), ran);
            std::fflush(stdout);
            const ssize_t written = write(pipe_ends[1], &ran, sizeof ran);
            _exit(written == ssize_t(sizeof ran) ? result : 2);
        }
        close(pipe_ends[1]);
        long long ran = 0;
        const bool told = child > 0 && read(pipe_ends[0], &ran, sizeof ran) == ssize_t(sizeof ran);
        close(pipe_ends[0]);
        int status = 0;
        const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
        if (!told || !ended) {
            std::printf("seed %u: the run stopped without its result\n", unsigned(args.seed + uint32_t(s)));
            worst = 2;
            continue;
        }
        frames += ran;
        worst = std::max(worst, WEXITSTATUS(status));
    }
    std::printf("soak: %d seeds from %u, %lld frames, %s\n", args.seeds, unsigned(args.seed), frames,
                worst == 0 ? "every check held" : "faults found");
    return worst;
}
