// Replays: the recorder, the replay file and the player.
#include "world/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dsk.h"
#include "core/fconv.h"
#include "core/file.h"
#include "core/game_frame.h"
#include "core/inp.h"
#include "core/opt.h"
#include "core/scr.h"
#include "core/sys.h"
#include "world/actor.h"
#include "world/ctrl.h"
#include "world/prj.h"

ReplayRecord REPLAY_Table[REPLAY_TABLE_SIZE];
int32_t REPLAY_State = 2;
int32_t REPLAY_Active;
int32_t REPLAY_Index;
int32_t REPLAY_Repeat;
int32_t REPLAY_Count;
int32_t REPLAY_LastApplied = -1;
int32_t REPLAY_TableFull;

namespace {

// The time of the frames too short to consume a record of their own, added up during a playback.
double Short_Frames_Time;

// The bytes of the file being written or read.
uint8_t file_bytes[REPLAY_FILE_MAX];

// Two records stand for the same frame when their controls, angles, physics mode and animation
// agree: the position (which moves on every frame) and the repeat count are left out.
constexpr size_t kComparedBytes = offsetof(ReplayRecord, reserved1);

void replay_path(char *path, size_t size, const char *name)
{
    std::snprintf(path, size, "%sdata\\%s", DSK_InstallPath(), name);
}

// The current project again as the next level, with the fade in.
void restart_project()
{
    if (PRJ_Current != nullptr) {
        char name[sizeof PRJ_Current->name + 1] = {};
        std::memcpy(name, PRJ_Current->name, sizeof PRJ_Current->name);
        PRJ_Next = PRJ_SwitchTo(name, sizeof name);
    }
    GAME_FadeTimer = 15.0f;
    GAME_FilmFrozen = 0;
}

void hero_values(ReplayRecord &r)
{
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    std::memcpy(r.controls, CTRL_Controls, sizeof r.controls);
    const int32_t angles[6] = {hero.heading, hero.heading_speed, hero.tilt, hero.tilt_speed, hero.pitch, hero.pitch_speed};
    std::memcpy(r.angles, angles, sizeof angles);
    r.physics_mode = hero.physics_mode;
    r.anim = hero.current_anim;
}

void end_recording()
{
    REPLAY_State = 2;
    REPLAY_Active = 0;
    REPLAY_Index = 0;
}

} // namespace

void REPLAY_StartRecording()
{
    REPLAY_Index = 0;
    REPLAY_LastApplied = -1;
    REPLAY_State = 0;
    REPLAY_Repeat = 0;
    REPLAY_Active = 1;
    restart_project();
}

void REPLAY_RecordFrame()
{
    if (REPLAY_State != 0) {
        return;
    }
    if (REPLAY_Index >= REPLAY_TABLE_SIZE) {
        REPLAY_Write();
        REPLAY_TableFull ^= 1;
        return;
    }
    ReplayRecord &r = REPLAY_Table[REPLAY_Index];
    r = ReplayRecord{};
    hero_values(r);
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    if (REPLAY_Index > 0) {
        ReplayRecord &previous = REPLAY_Table[REPLAY_Index - 1];
        if (std::memcmp(&r, &previous, kComparedBytes) == 0) {
            REPLAY_Repeat++;
            return;
        }
        previous.repeat = REPLAY_Repeat;
        REPLAY_Repeat = 0;
    }
    std::memcpy(r.position, hero.position, sizeof r.position);
    REPLAY_Index++;
}

void REPLAY_Write()
{
    // The last record's frames are counted, but only stored when the next record starts.
    const int32_t count = REPLAY_Index < 0 ? 0 : REPLAY_Index > REPLAY_TABLE_SIZE ? REPLAY_TABLE_SIZE : REPLAY_Index;
    if (count > 0) {
        REPLAY_Table[count - 1].repeat = REPLAY_Repeat;
    }
    std::memcpy(file_bytes, &count, 4);
    std::memcpy(file_bytes + 4, REPLAY_Table, size_t(count) * sizeof(ReplayRecord));
    char path[300];
    char temporary[300];
    replay_path(path, sizeof path, "replay.bin");
    replay_path(temporary, sizeof temporary, "replay.tmp");
    const int32_t result = FILE_WriteReplacing(path, temporary, file_bytes, uint32_t(4 + size_t(count) * sizeof(ReplayRecord)));
    end_recording();
    if (result != 0) {
        // The recording ends without the game: the old replay stays and the player is told.
        REPLAY_Repeat = 0;
        SCR_SetMessage("Replay not saved", 90.0f);
        return;
    }
    GAME_EndRequest = 1;
    GAME_ReturnToTitle = 1;
}

int32_t REPLAY_Decode(const uint8_t *bytes, size_t size)
{
    if (bytes == nullptr || size < 4) {
        return 0;
    }
    int32_t count;
    std::memcpy(&count, bytes, 4);
    const size_t present = (size - 4) / sizeof(ReplayRecord);
    size_t taken = count < 0 ? 0 : size_t(count);
    taken = taken < size_t(REPLAY_TABLE_SIZE) ? taken : size_t(REPLAY_TABLE_SIZE);
    taken = taken < present ? taken : present;
    // Each record puts the hero where it says: a position that is no number would carry into the
    // physics and the camera, so such a file is refused as a damaged save is.
    for (size_t i = 0; i < taken; i++) {
        for (int k = 0; k < 3; k++) {
            double value;
            std::memcpy(&value, bytes + 4 + i * sizeof(ReplayRecord) + offsetof(ReplayRecord, position) + k * sizeof value,
                        sizeof value);
            if (!std::isfinite(value)) {
                return 0;
            }
        }
    }
    std::memset(REPLAY_Table, 0, sizeof REPLAY_Table);
    std::memcpy(REPLAY_Table, bytes + 4, taken * sizeof(ReplayRecord));
    REPLAY_Count = int32_t(taken);
    return 1;
}

int32_t REPLAY_Read()
{
    char path[300];
    replay_path(path, sizeof path, "replay.bin");
    const int32_t handle = FILE_TryOpen(path, O_RDONLY | O_BINARY);
    if (handle < 0) {
        return 0;
    }
    size_t got = 0;
    while (got < sizeof file_bytes) {
        const int32_t n = FILE_TryRead(handle, file_bytes + got, uint32_t(sizeof file_bytes - got));
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    FILE_TryClose(handle);
    if (REPLAY_Decode(file_bytes, got) == 0) {
        return 0;
    }
    REPLAY_StartPlayback();
    return 1;
}

void REPLAY_StartPlayback()
{
    CTRL_SaveDevice();
    REPLAY_Index = 0;
    REPLAY_LastApplied = -1;
    CTRL_SetDevice(4);
    REPLAY_State = 1;
    REPLAY_Active = 1;
    REPLAY_Repeat = REPLAY_Table[0].repeat;
    Short_Frames_Time = 0.0;
    std::memcpy(ACTOR_Slots[ACTOR_HERO].position, REPLAY_Table[0].position, sizeof REPLAY_Table[0].position);
    restart_project();
}

void REPLAY_PlayFrame()
{
    if (REPLAY_Index < 0) {
        REPLAY_Index++;
        REPLAY_Repeat = 0;
        return;
    }
    if (REPLAY_State != 1) {
        return;
    }
    if (REPLAY_Index >= REPLAY_Count || REPLAY_Repeat < 0 || (INP_KeyTable[0x20] & INP_KEY_HELD) != 0) {
        REPLAY_Stop();
        return;
    }
    const ReplayRecord &r = REPLAY_Table[REPLAY_Index];
    std::memcpy(CTRL_Controls, r.controls, sizeof r.controls);
    if (REPLAY_LastApplied < REPLAY_Index) {
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        int32_t *angles[6] = {&hero.heading, &hero.heading_speed, &hero.tilt, &hero.tilt_speed, &hero.pitch, &hero.pitch_speed};
        for (int i = 0; i < 6; i++) {
            *angles[i] = r.angles[i];
        }
        for (int i = 0; i < 3; i++) {
            if (i == 1 && hero.physics_mode == 1) {
                continue; // on the ground the hero keeps its own height
            }
            hero.position[i] = (hero.position[i] + r.position[i]) * 0.5;
        }
        REPLAY_LastApplied = REPLAY_Index;
    }
    int32_t frames = REPLAY_Round(GAME_TimeFactor);
    if (frames == 0) {
        // A frame under half a recorded one (over 60 frames a second) rounds to none: taken alone,
        // such frames would hold the playback on its record for ever. Their time adds up instead, and
        // each whole recorded frame it makes is consumed.
        Short_Frames_Time += GAME_TimeFactor;
        if (Short_Frames_Time >= 1.0) {
            Short_Frames_Time -= 1.0;
            frames = 1;
        }
    }
    REPLAY_ConsumeTime(frames);
}

void REPLAY_ConsumeTime(int32_t frames)
{
    // During a playback the records end at those read; a record count taken from the file never
    // reaches past them into stale entries.
    const int32_t end = REPLAY_State == 1 ? REPLAY_Count : REPLAY_TABLE_SIZE;
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    int64_t n = frames;
    for (;;) {
        if (n <= REPLAY_Repeat) {
            const int64_t left = int64_t(REPLAY_Repeat) - n;
            REPLAY_Repeat = left > INT32_MAX ? INT32_MAX : int32_t(left);
            return;
        }
        n -= int64_t(REPLAY_Repeat) + 1;
        REPLAY_Index++;
        if (REPLAY_Index >= end || n < 0) {
            return;
        }
        const ReplayRecord &r = REPLAY_Table[REPLAY_Index];
        REPLAY_Repeat = r.repeat;
        // A negative count ends the playback at this record (on the next frame), not skipped over.
        if (REPLAY_Repeat < 0 || r.physics_mode != hero.physics_mode || r.anim != hero.current_anim) {
            return;
        }
        // The presses of a record this frame passes over whole are kept. A record that the next
        // frame still plays brings its own presses then: lent to this frame as well, they would come
        // a frame early, and a playback at the recording's pace would no longer repeat it.
        if (n > REPLAY_Repeat) {
            for (int i = 0; i < CTRL_COUNT; i++) {
                CTRL_Controls[i] |= r.controls[i];
            }
        }
    }
}

void REPLAY_Stop()
{
    CTRL_RestoreDevice();
    REPLAY_Index = 0;
    REPLAY_LastApplied = -1;
    REPLAY_State = 2;
    REPLAY_Active = 0;
    REPLAY_Repeat = 0;
    GAME_EndRequest = 1;
    GAME_ReturnToTitle = 1;
    std::memset(CTRL_Controls, 0, sizeof CTRL_Controls);
}

// Halves go up (2.5 gives 3, -2.5 gives -2), not to even: the frames a playback consumes on a slow
// frame are the game's own count.
int32_t REPLAY_Round(double x)
{
    const double below = std::floor(x);
    const double above = std::ceil(x);
    return trunc_i32(above - x > x - below ? below : above);
}
