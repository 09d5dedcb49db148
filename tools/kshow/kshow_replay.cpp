// kshow replay (see kshow_replay.h), on kshow's game runner.
#include "tools/kshow/kshow_replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dsk.h"
#include "core/sys.h"
#include "plat/window.h"
#include "tools/kshow/kshow_game.h"
#include "world/replay.h"

namespace {

// Rebuilt on each call from the installation path, which is only read from inside the frame
// routine, once the game is running.
std::string replay_path() { return std::string(DSK_InstallPath()) + "data\\replay.bin"; }

} // namespace

int KshowReplay(int argc, char **argv)
{
    if (argc < 1) {
        return 2;
    }
    const char *folder = argv[0];
    bool record = false;
    // Recording length when --frames is not given; --frames must be followed by digits only, in
    // 1..1000000, so "--frames 12x" or "--frames 0" returns 2, and a trailing "--frames" with no
    // value falls to the else branch.
    long frames = 600;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--record") == 0) {
            record = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char *end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 1000000) {
                return 2;
            }
        } else {
            return 2;
        }
    }
    // Extra arguments are accepted only with --record; "<folder> --frames 5" alone returns 2.
    if (!record && argc > 1) {
        return 2;
    }
    int status = 0;
    bool started = false;
    bool done = false;
    // Frames may still arrive after the quit is posted, so done makes every later call return at
    // once and keeps the first result.
    auto finish = [&](int result) {
        status = result;
        done = true;
        PLAT_PostQuit(0);
    };
    const int game = KshowRunGame(folder, [&](int frame) {
        if (done) {
            return;
        }
        if (record) {
            if (frame == 0) {
                REPLAY_StartRecording();
                std::printf("recording %ld frames\n", frames);
                std::fflush(stdout);
            } else if (REPLAY_State != 0) {
                // A full table was written by the recorder itself.
                finish(0);
            } else if (frame == frames) {
                // The record count is taken before REPLAY_Write; only GAME_EndRequest equal to 1
                // afterwards is reported as saved.
                const int32_t records = REPLAY_Index;
                REPLAY_Write();
                if (GAME_EndRequest != 1) {
                    std::fprintf(stderr, "kshow: replay not saved to %s\n", replay_path().c_str());
                    finish(1);
                    return;
                }
                std::printf("replay %s: %d records for %ld frames\n", replay_path().c_str(), int(records), frames);
                finish(0);
            }
            return;
        }
        // Playback reads the file on frame 0, the first reported frame; after that, any
        // REPLAY_State other than 1 ends it.
        if (!started) {
            if (REPLAY_Read() == 0) {
                std::fprintf(stderr, "cannot read %s\n", replay_path().c_str());
                finish(1);
                return;
            }
            started = true;
            std::printf("replay %s: %d records\n", replay_path().c_str(), int(REPLAY_Count));
            std::fflush(stdout);
        } else if (REPLAY_State != 1) {
            std::printf("replay stopped at frame %d\n", frame);
            finish(0);
        }
    });
    std::fflush(stdout);
    // A result from finish wins; otherwise the game's result maps to 0 or 1, so 3 becomes 1.
    return done ? status : game == 0 ? 0 : 1;
}
