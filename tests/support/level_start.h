// The programs' start-up as far as a level load needs it, for the level tests, kdev and the
// benchmark: on the drive map in force, the data location, the project database, the 3D engine, the
// memory arena, the streaming buffer, the scene stream and the container. The screen is the caller's
// (a ScreenTarget): its size sets the view.
#pragma once
#include <cstdint>

namespace kalder_test {

// The memory arena and streaming buffer of the start-up (when not made yet), the scene stream bound
// to the buffer and the container cleared.
void StartStreams();
// The game's progress as a new game has it: no slot in use, no level remembered, an empty inventory
// and no weapon drawn from a level left. A fresh process starts so; a level test run after another in
// the same process would otherwise load its level with what the earlier one played.
void NewGameState();
// No video actor's stand-in and no winged form, as before any level load (NewGameState does it).
void ResetSpecialActors();
// NewGameState, then the start-up. A missing disc or database stops as the game does (through the exit hook in force).
void StartLevelCore();
// StartLevelCore, the camera made as start-up makes it, and the pending project (Project0) loaded with
// its scene stream run `frames` frames, as the level pictures show it. StopLevelCore and CAM_Exit end it.
void StartLevelCoreWithProject(int frames = 31);
// Closes the stream and the container and gives back the 3D heap, the arena and the streaming buffer.
void StopLevelCore();
// Frees the particle pool the program's start-up made and its shutdown keeps: a fresh process has
// none, so a level loaded after a whole-program run would otherwise field particles it does not.
void FreeParticles();
// The benchmarks' demo level, on the demo installation's drives already mapped: the level core
// started, the menus' queue made, the letterbox on (or off), the opening film skipped, and `ticks`
// ticks run, which load Project0 and read its scene stream to the end.
void StartDemoLevel(int ticks = 40, bool letterbox = true);
// Puts the root camera at `eye`, looking at `at`: the frame composed next is seen from there.
void LookAt(const int32_t *at, const int32_t *eye);

} // namespace kalder_test
