// kshow's game runner (see kshow_game.h).
#include "tools/kshow/kshow_game.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "core/dsp.h"
#include "core/game_frame.h"
#include "core/sys.h"
#include "game/sys.h"
#include "plat/files.h"
#include "tools/kdev/kdev_files.h"
#include "world/prj.h"

namespace {

KshowFrameRoutine routine_of_run;
int next_frame = -1; // the number of the frame the hook sees next; -1 until the first load is done

// The frame handler's developer hook.
void each_game_frame()
{
    if (next_frame < 0) {
        // The first level load is done once no project waits for it.
        if (PRJ_PendingFlag != 0) {
            return;
        }
        next_frame = 0;
    }
    routine_of_run(next_frame++);
}

} // namespace

int KshowRunGame(const char *folder, KshowFrameRoutine routine)
{
    std::error_code error;
    const std::string base = std::filesystem::absolute(folder, error).string();
    if (!KdevHostFound(folder, base)) {
        return 1;
    }
    if (!std::filesystem::is_directory(base + "/drives", error) || PLAT_LoadDriveMap(nullptr, base.c_str()) == 0) {
        std::fprintf(stderr, "kshow: %s holds no drives folder\n", folder);
        return 1;
    }
    routine_of_run = std::move(routine);
    next_frame = -1;
    GAME_DeveloperHook = each_game_frame;
    DSP_BackEnd = 1;
    const int result = WinMain(nullptr, nullptr, "", 1);
    GAME_DeveloperHook = nullptr;
    routine_of_run = nullptr;
    return result;
}
