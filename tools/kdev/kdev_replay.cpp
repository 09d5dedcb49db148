// kdev replay: the replay recorder and player driven from the developer's side, since nothing in the
// game starts them. Both runs start the game as kdev play does, hold the time factor at 1.0 and count
// frames from the end of the first level load; frame 0 starts the recording or the playback.
#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/dsk.h"
#include "core/game_frame.h"
#include "core/sys.h"
#include "plat/test.h"
#include "tests/support/frame_digest.h"
#include "tests/support/key_script.h"
#include "tests/support/play_trace.h"
#include "tests/support/png16.h"
#include "tools/kdev/kdev_files.h"
#include "tools/kdev/kdev_play.h"
#include "world/replay.h"

namespace {

// Where the HUD draws the record and replay indicators on a 640 x 480 screen: left out of the second
// checksum, since the two runs show different ones.
constexpr kalder_test::FrameRect kIndicator = {560, 0, 80, 100};

// Reads up to 2^26 bytes, decodes them into REPLAY_Table, then prints one row per record and the
// total frame count. A decode that returns 0 is refused.
int show(const char *file)
{
    // The game reads no more than a full table of records; a longer file shows as much.
    std::vector<uint8_t> bytes;
    if (!KdevReadHostFile("replay show", file, size_t(1) << 26, bytes)) {
        return 1;
    }
    if (REPLAY_Decode(bytes.data(), bytes.size()) == 0) {
        std::fprintf(stderr, "kdev replay show: %s: not a replay the game plays\n", file);
        return 1;
    }
    int32_t word;
    // The first four bytes are read as a count in host byte order. When that differs from the
    // number of records decoded, both are shown.
    std::memcpy(&word, bytes.data(), 4);
    std::printf("%d records", int(REPLAY_Count));
    if (word != REPLAY_Count) {
        std::printf(" (the count says %d)", int(word));
    }
    std::printf("\n");
    long long frames = 0;
    for (int32_t i = 0; i < REPLAY_Count; i++) {
        const ReplayRecord &r = REPLAY_Table[i];
        std::printf("%5d ", int(i));
        for (int32_t c : r.controls) {
            // Each control value prints as the two hex digits of its low byte.
            std::printf("%02x", unsigned(c) & 0xFFu);
        }
        std::printf(" angles %d %d %d %d %d %d mode %d anim %d at (%.3f, %.3f, %.3f) repeat %d\n", int(r.angles[0]),
                    int(r.angles[1]), int(r.angles[2]), int(r.angles[3]), int(r.angles[4]), int(r.angles[5]),
                    int(r.physics_mode), int(r.anim), r.position[0], r.position[1], r.position[2], int(r.repeat));
        // A record covers 1 + repeat frames, and a negative repeat counts as one. For example,
        // repeat 3 gives 4 frames and repeat -1 gives 1.
        frames += r.repeat < 0 ? 1 : 1LL + r.repeat;
    }
    std::printf("%lld frames\n", frames);
    return 0;
}

// The options of record and play that kdev play does not know, taken out of the command line.
struct ReplayArgs {
    // These are pointers into argv, kept in their original order for KdevReadPlayArgs.
    std::vector<char *> rest;
    const char *sums = nullptr;
    // Frame numbers whose presented picture play_back writes as replay-N.png.
    std::set<int> png_at;
};

// Takes out --sums PATH and, for play only, --png-at LIST. A trailing --sums with no value, or
// --png-at under record, stays in rest, and KdevReadPlayArgs then refuses it.
bool split_args(int argc, char **argv, bool play, ReplayArgs &args)
{
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--sums") == 0 && i + 1 < argc) {
            args.sums = argv[++i];
        } else if (play && std::strcmp(argv[i], "--png-at") == 0 && i + 1 < argc) {
            if (!KdevParseFrameList(argv[++i], args.png_at)) {
                return false;
            }
        } else {
            args.rest.push_back(argv[i]);
        }
    }
    return true;
}

// One line of --sums: the frame just presented and the world after its tick.
std::string sums_line(int frame)
{
    // With no present yet, both CRCs stay 0. The second CRC leaves out kIndicator's rectangle, and
    // the world digest follows. Each line is the frame number and three 8-digit hex words.
    const std::vector<test::Present> &presents = test::Presents();
    uint32_t whole = 0;
    uint32_t outside = 0;
    if (!presents.empty()) {
        const test::Present &p = presents.back();
        whole = kalder_test::FrameCrc(p.pixels.data(), p.width, p.height);
        outside = kalder_test::FrameCrc(p.pixels.data(), p.width, p.height, &kIndicator);
    }
    char line[80];
    std::snprintf(line, sizeof line, "%d %08x %08x %08x\n", frame, unsigned(whole), unsigned(outside),
                  unsigned(kalder_test::WorldDigest()));
    return line;
}

bool write_text(const char *path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    if (!(out << text)) {
        std::fprintf(stderr, "kdev: cannot write %s\n", path);
        return false;
    }
    return true;
}

// The message path is built by appending directly to DSK_InstallPath().
std::string replay_game_path() { return std::string(DSK_InstallPath()) + "data\\replay.bin"; }

// GAME_FixedStep is set only for the run and cleared even when the run fails. `sums` is the
// caller's string, which the frame hooks appended to by reference, so it is complete by the time
// it is written; it is written only on success.
int run(const char *command, KdevPlayArgs &play, const ReplayArgs &args, const std::string &sums)
{
    GAME_FixedStep = 1;
    kalder_test::PlayResult result;
    const int status = KdevPlayFolder(command, play, result);
    GAME_FixedStep = 0;
    if (status != 0) {
        return status;
    }
    if (args.sums != nullptr && !write_text(args.sums, sums)) {
        return 1;
    }
    return 0;
}

int record(int argc, char **argv)
{
    ReplayArgs args;
    KdevPlayArgs play;
    // Record requires --keys and refuses --trace. Ticks are not taken, so --frames sets the frame
    // count.
    if (!split_args(argc, argv, false, args) ||
        !KdevReadPlayArgs(int(args.rest.size()), args.rest.data(), KDEV_TAKES_SCRIPT, play) || play.keys == nullptr ||
        play.trace != nullptr) {
        return KdevUsage();
    }
    std::vector<kalder_test::KeyEvent> events;
    const std::string refusal = kalder_test::LoadKeyScript(play.keys, events);
    if (!refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        return 1;
    }
    const int frames = play.options.rounds;
    std::string trace;
    std::string sums;
    kalder_test::ScriptedRun(play.options, std::move(events), frames, &trace);
    // The hook ScriptedRun set up runs first, then recording starts, so the first frame is the
    // recording's frame 0.
    const std::function<void()> first = play.options.at_first_frame;
    play.options.at_first_frame = [first] {
        first();
        REPLAY_StartRecording();
    };
    bool written = false;
    int32_t records = 0;
    play.options.after_frame = [&](int frame, const std::string &) {
        sums += sums_line(frame);
        // On the last counted frame, with the recorder still in state 0, the index is the record
        // count. The replay counts as saved only if REPLAY_Write leaves an end request of 1.
        if (frame == frames - 1 && REPLAY_State == 0) {
            records = REPLAY_Index;
            REPLAY_Write();
            written = GAME_EndRequest == 1;
        } else if (REPLAY_State != 0 && !written && GAME_EndRequest == 1) {
            // A full table was written by the recorder itself.
            records = REPLAY_TABLE_SIZE;
            written = true;
        }
    };
    const int status = run("replay", play, args, sums);
    if (status != 0) {
        return status;
    }
    // Fails when neither branch ever saw an end request after a write.
    if (!written) {
        std::fprintf(stderr, "kdev: replay not saved to %s\n", replay_game_path().c_str());
        return 1;
    }
    std::printf("replay %s: %d records for %d frames\n", replay_game_path().c_str(), int(records), frames);
    return 0;
}

int play_back(int argc, char **argv)
{
    ReplayArgs args;
    KdevPlayArgs play;
    if (!split_args(argc, argv, true, args) || !KdevReadPlayArgs(int(args.rest.size()), args.rest.data(), 0, play)) {
        return KdevUsage();
    }
    std::string trace;
    std::string sums;
    // The playback ends the game by itself; the frame count is only a bound for a replay that never ends.
    play.options.rounds = 1000000;
    // ScriptedRun is given no events and 0 frames: play_back uses it for its hooks and trace
    // without any key input.
    kalder_test::ScriptedRun(play.options, {}, 0, &trace);
    bool missing = false;
    bool started = false;
    bool quit = false;
    const std::function<void()> first = play.options.at_first_frame;
    // The hooks capture locals by reference; this works because run() finishes before this
    // function returns.
    play.options.at_first_frame = [&] {
        first();
        if (REPLAY_Read() == 0) {
            missing = true;
            quit = true;
            test::PostQuit();
            return;
        }
        started = true;
    };
    bool png_failed = false;
    // Once playback has started, any state other than 1 posts a single quit. It is checked after
    // each counted frame and on other presents too, so an end between counted frames also stops
    // the run.
    auto watch_end = [&] {
        if (started && !quit && REPLAY_State != 1) {
            quit = true;
            test::PostQuit();
        }
    };
    play.options.after_frame = [&](int frame, const std::string &) {
        if (missing) {
            return;
        }
        sums += sums_line(frame);
        // The picture is written to the working directory; frame 120, for example, becomes
        // replay-120.png.
        if (args.png_at.count(frame) != 0 && !test::Presents().empty()) {
            const test::Present &p = test::Presents().back();
            const std::string name = "replay-" + std::to_string(frame) + ".png";
            if (kalder_test::WritePng16(name, p.pixels.data(), p.width, p.height, false)) {
                std::printf("picture %s\n", name.c_str());
            } else {
                png_failed = true;
            }
        }
        watch_end();
    };
    play.options.other_present = watch_end;
    const int status = run("replay", play, args, sums);
    // Checked before status so that an unreadable replay file is the reason reported.
    if (missing) {
        std::fprintf(stderr, "cannot read %s\n", replay_game_path().c_str());
        return 1;
    }
    if (status != 0) {
        return status;
    }
    if (png_failed) {
        std::fprintf(stderr, "kdev: cannot write the pictures\n");
        return 1;
    }
    std::printf("replay %s: %d records played\n", replay_game_path().c_str(), int(REPLAY_Count));
    return 0;
}

} // namespace

// "show" takes exactly one file. "record" and "play" need at least one argument after the verb,
// the folder, and anything else prints the usage.
int KdevReplay(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[0], "show") == 0) {
        return show(argv[1]);
    }
    if (argc >= 2 && std::strcmp(argv[0], "record") == 0) {
        return record(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::strcmp(argv[0], "play") == 0) {
        return play_back(argc - 1, argv + 1);
    }
    return KdevUsage();
}
