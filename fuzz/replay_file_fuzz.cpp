// Fuzzes the replay file: the input's bytes are decoded as "data\replay.bin" would be, played on a
// stub hero for up to 200 frames, with time factors (0.2..5.0) taken from the input's last bytes. A
// refused file leaves the table as it was; an accepted one holds only finite positions.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/game_frame.h"
#include "core/inp.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/prj.h"
#include "world/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No project: the restart a playback asks for is not the harness's business.
    PRJ_Current = nullptr;
    std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
    ACTOR_Slots[ACTOR_HERO] = ActorRecord{};
    REPLAY_State = 2;
    const int32_t count_before = REPLAY_Count;
    const ReplayRecord first_before = REPLAY_Table[0];
    if (REPLAY_Decode(data, size) == 0) {
        if (REPLAY_Count != count_before || std::memcmp(&REPLAY_Table[0], &first_before, sizeof first_before) != 0) {
            std::abort();
        }
        return 0;
    }
    for (int32_t i = 0; i < REPLAY_Count; i++) {
        for (double value : REPLAY_Table[i].position) {
            if (!std::isfinite(value)) {
                std::abort();
            }
        }
    }
    REPLAY_StartPlayback();
    ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    for (int frame = 0; frame < 200 && REPLAY_State == 1; frame++) {
        const uint8_t pick = size > 0 ? data[size - 1 - size_t(frame) % size] : 0;
        GAME_TimeFactor = 0.2 + double(pick) * (4.8 / 255.0);
        REPLAY_PlayFrame();
        // The hero's mode and animation follow the records, as the tick would make them.
        if (REPLAY_State == 1 && REPLAY_Index >= 0 && REPLAY_Index < REPLAY_TABLE_SIZE) {
            hero.physics_mode = REPLAY_Table[REPLAY_Index].physics_mode;
            hero.current_anim = REPLAY_Table[REPLAY_Index].anim;
        }
    }
    if (REPLAY_State == 1) {
        REPLAY_Stop();
    }
    return 0;
}
