// kdev ring and ripple: the ring menu over the demo level with scripted command words, and the ripple
// over the menu picture with scripted keys.
#include "tools/kdev/kdev_ring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "core/rand.h"
#include "core/scr.h"
#include "interface/rip.h"
#include "interface/ring.h"
#include "plat/test.h"
#include "tests/support/png16.h"
#include "tests/support/ring_pictures.h"
#include "tests/support/screen_target.h"
#include "tools/kdev/kdev_level.h"
#include "world/actor.h"

namespace {

// "a,b,c" into its items; false when an item is empty.
bool Split(const char *text, std::vector<std::string> &out)
{
    // Each character is added to the current item until a comma or the terminator ends it. An
    // empty item returns false at once, as in "a,,b", a trailing comma or an empty text. Items
    // read before it stay in out.
    std::string item;
    for (const char *p = text;; p++) {
        if (*p == ',' || *p == '\0') {
            if (item.empty()) {
                return false;
            }
            out.push_back(item);
            item.clear();
            if (*p == '\0') {
                return true;
            }
        } else {
            item += *p;
        }
    }
}

// Writes the whole 640 by 480 frame buffer, so whatever was drawn last, the status page included,
// ends up in the picture.
bool Write(const char *path)
{
    if (!kalder_test::WritePng16(path, SCR_FrameBuffer, 640, 480, false)) {
        std::fprintf(stderr, "kdev: cannot write %s\n", path);
        return false;
    }
    std::printf("picture %s\n", path);
    return true;
}

// The ring now open: the root, a sub-ring, or none once the menu closed.
const RING_Node *Open_Ring()
{
    // The first flagged node in RING_Nodes order wins, should more than one carry RING_OPEN.
    for (const RING_Node &n : RING_Nodes) {
        if ((n.flags & RING_OPEN) != 0) {
            return &n;
        }
    }
    return nullptr;
}

void Print_Open(int frame)
{
    const RING_Node *open = Open_Ring();
    if (open == nullptr) {
        std::printf("frame %3d: closed\n", frame);
        return;
    }
    // An entry slot can be null; it then prints as an empty label. Labels are cut at 32
    // characters.
    const RING_Node *entry = open->children[open->selected];
    std::printf("frame %3d: ring \"%.32s\" selected %d \"%.32s\"\n", frame, open->label, int(open->selected),
                entry != nullptr ? entry->label : "");
}

} // namespace

int KdevRing(int argc, char **argv)
{
    // argv[0] is taken as the folder without a check, so the caller must pass at least one
    // argument.
    const char *folder = argv[0];
    std::vector<std::string> commands;
    int32_t frames = -1;
    bool status = false;
    const char *png = nullptr;
    // An option given without its value, or any unknown word, falls through to the last branch and
    // returns 2.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--commands") == 0 && i + 1 < argc) {
            if (!Split(argv[++i], commands)) {
                return 2;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // There is no check for trailing characters, so a non-number reads as 0 frames. A
            // negative count keeps the default worked out below.
            frames = int32_t(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--status") == 0) {
            status = true;
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            return 2;
        }
    }
    std::vector<int32_t> words;
    for (const std::string &c : commands) {
        char *end = nullptr;
        // Base 0 accepts hex and octal words as well, e.g. "0x10" is 16. Trailing characters fail
        // the check on end.
        words.push_back(int32_t(std::strtol(c.c_str(), &end, 0)));
        if (*end != '\0') {
            return 2;
        }
    }
    if (frames < 0) {
        // Time for the last command's flights to end.
        frames = 20 * int32_t(words.size() + 1) + 60;
    }
    if (!KdevMapDrives(folder)) {
        return 1;
    }
    kalder_test::ScreenTarget screen(640, 480);
    kalder_test::StartRingDemo();
    Print_Open(0);
    size_t next = 0;
    for (int32_t f = 0; f < frames; f++) {
        // Words go out at frames 20, 40, 60 and so on, never at frame 0. Once the list is used up,
        // every frame is a plain one.
        if (f > 0 && f % 20 == 0 && next < words.size()) {
            // The ring is looked up before RingFrame applies the command, because the command may
            // move to another ring or close the menu.
            const RING_Node *open = Open_Ring();
            RING_Command = words[next++];
            std::printf("frame %3d: command %d\n", int(f), int(RING_Command));
            // A spell chosen in a sub-ring: nothing in the game acts on it; its code is shown here.
            if (open != nullptr && (open->flags & RING_SUB) != 0 && RING_Command == RING_CHOOSE) {
                const RING_Node *entry = open->children[open->selected];
                std::printf("chosen \"%.32s\" value 0x%X\n", entry->label, unsigned(entry->value));
            }
            kalder_test::RingFrame();
            // Printed after the frame, so the line shows the ring as the command left it.
            Print_Open(f);
        } else {
            kalder_test::RingFrame();
        }
    }
    int shown = 0;
    for (const RING_Node &n : RING_Nodes) {
        // Counts the nodes that ended the run with an object assigned.
        shown += n.object > 0;
    }
    std::printf("entries shown %d\n", shown);
    int result = 0;
    if (status) {
        RING_DrawStatus(&ACTOR_Slots[ACTOR_HERO]);
    }
    // A failed write still reaches StopRingDemo, so the demo is always torn down.
    if (png != nullptr && !Write(png)) {
        result = 1;
    }
    kalder_test::StopRingDemo();
    return result;
}

int KdevRipple(int argc, char **argv)
{
    const char *folder = argv[0];
    int32_t steps = 60;
    uint32_t seed = 1;
    std::vector<std::string> keys;
    const char *png = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            // A non-number reads as 0 steps and is refused at the steps check below.
            steps = int32_t(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) {
            if (!Split(argv[++i], keys)) {
                return 2;
            }
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            return 2;
        }
    }
    std::vector<int> codes;
    for (const std::string &k : keys) {
        // "esc" maps to 0x1B. A single letter or digit is upper-cased, so "a" taps 'A'. Anything
        // else returns 2.
        if (k == "esc") {
            codes.push_back(0x1B);
        } else if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) {
            codes.push_back(std::toupper(static_cast<unsigned char>(k[0])));
        } else {
            return 2;
        }
    }
    if (steps <= 0) {
        return 2;
    }
    if (!KdevMapDrives(folder)) {
        return 1;
    }
    kalder_test::ScreenTarget screen(640, 480);
    // Clears the target to 0 so the first step starts from a blank screen.
    screen.Fill(0);
    DSK_Locate(); // the menu picture is on the disc
    // Seeding here makes the ripple's random drops repeat for the same seed.
    SYS_SRand(seed);
    size_t pumps = 0;
    // Each pump taps the next code, so "a,esc" taps 'A' at the first pump and Escape at the
    // second. Later pumps only count. The hook captures locals by reference.
    test::SetPumpHook([&codes, &pumps] {
        if (pumps < codes.size()) {
            test::KeyTap(codes[pumps]);
        }
        pumps++;
    });
    RIP_Run(steps);
    // Cleared before codes and pumps go out of scope, so no later pump reaches them.
    test::SetPumpHook(nullptr);
    std::printf("steps %d: damping %d, drop height %d, radius %d, mode %d\n", int(RIP_StepCount), int(RIP_DampShift),
                int(RIP_DropHeight), int(RIP_DropRadius), int(RIP_DropMode));
    // The exit code is 1 only when the picture cannot be written.
    return png != nullptr && !Write(png) ? 1 : 0;
}
