// kdev replay: lists a replay file, records a key script's play into the installation's replay, and
// plays that replay back, headless and with a fixed time step.
#pragma once

// "show FILE", "record <folder> --keys SCRIPT --frames N [--sums OUT]" or "play <folder> [--sums OUT]
// [--png-at F,F,...]". 0 when done; 1 when the replay cannot be read or written or the game stopped;
// 2 for a bad command line or key script.
int KdevReplay(int argc, char **argv);
