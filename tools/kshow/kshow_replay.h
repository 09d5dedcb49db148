// kshow replay: a replay played back, or recorded from the real keys, in the game's window.
#pragma once

// The arguments after "replay": "<folder>" plays the installation's replay from frame 0 until it
// stops; "<folder> --record [--frames N]" records the player's keys from frame 0 and writes the replay
// after N frames (600). 0 when done, 1 when the replay cannot be read or written, 2 for a bad command
// line.
int KshowReplay(int argc, char **argv);
