// Replays: the controls and the hero's course recorded frame by frame into a table, written to
// "data\replay.bin", and played back by feeding the controls and pulling the hero along its path.
//
// The game's frame handler calls REPLAY_RecordFrame in state 0 and REPLAY_PlayFrame in state 1; the
// game itself never starts either: the developer tools (kdev replay, kshow replay) call
// REPLAY_StartRecording, REPLAY_Write and REPLAY_Read.
#pragma once
#include <cstddef>
#include <cstdint>

// One record, the same 112 bytes in memory and in the file (little-endian).
struct ReplayRecord {
    int32_t controls[11];  // the CTRL_Controls words, up .. bt1
    int32_t angles[6];     // the hero's heading, heading speed, tilt, tilt speed, pitch, pitch speed
    int32_t physics_mode;
    int32_t anim;          // the hero's current animation
    int32_t reserved1;
    double position[3];    // the hero's position as the record starts
    int32_t repeat;        // further frames the record stands for (0: one frame)
    int32_t reserved2;
};
static_assert(sizeof(ReplayRecord) == 112);
static_assert(offsetof(ReplayRecord, controls) == 0);
static_assert(offsetof(ReplayRecord, angles) == 44);
static_assert(offsetof(ReplayRecord, physics_mode) == 68);
static_assert(offsetof(ReplayRecord, anim) == 72);
static_assert(offsetof(ReplayRecord, reserved1) == 76);
static_assert(offsetof(ReplayRecord, position) == 80);
static_assert(offsetof(ReplayRecord, repeat) == 104);
static_assert(offsetof(ReplayRecord, reserved2) == 108);

inline constexpr int32_t REPLAY_TABLE_SIZE = 6144;
// The file: a record count, then the records.
inline constexpr size_t REPLAY_FILE_MAX = 4 + size_t(REPLAY_TABLE_SIZE) * sizeof(ReplayRecord);

extern ReplayRecord REPLAY_Table[REPLAY_TABLE_SIZE];
extern int32_t REPLAY_State;       // 0 recording, 1 playing, 2 idle
extern int32_t REPLAY_Active;      // 1 while a replay runs: the HUD shows the controller
extern int32_t REPLAY_Index;       // the record being recorded or played
extern int32_t REPLAY_Repeat;      // frames the current record still stands for (recording: has stood for)
extern int32_t REPLAY_Count;       // records read from the file
extern int32_t REPLAY_LastApplied; // the last record whose hero values were applied; -1 after a start
extern int32_t REPLAY_TableFull;   // toggled each time a full table is written

// Developer tools: records from the next frame on; the current project starts again.
void REPLAY_StartRecording();
// From the frame handler, before the tick, while recording.
void REPLAY_RecordFrame();
// Writes the recorded table to the installation's "data\replay.bin" and ends the recording (and the
// game, back to the menu); a failed write leaves the old file, ends only the recording and says so.
// The recorder calls it at a full table, the developer tools after their frame count.
void REPLAY_Write();
// Developer tools: reads "data\replay.bin" and starts its playback; 0 when it read nothing.
int32_t REPLAY_Read();
// The table and REPLAY_Count from a replay file's bytes: 0, nothing changed, when the bytes hold no
// count or a record's position is not a finite number. REPLAY_Read calls it, as do the tools and the
// fuzzer.
int32_t REPLAY_Decode(const uint8_t *bytes, size_t size);
// Starts the playback of the table's REPLAY_Count records; the current project starts again.
void REPLAY_StartPlayback();
// From the frame handler, before the tick, while playing.
void REPLAY_PlayFrame();
// Moves the playback on by that many frames.
void REPLAY_ConsumeTime(int32_t frames);
// Ends a playback: the device and the controls go back, the game returns to the menu.
void REPLAY_Stop();
// The nearest integer, halves upward.
int32_t REPLAY_Round(double x);
