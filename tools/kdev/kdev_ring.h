// kdev's ring and ripple commands: the two menu effects that nothing in play reaches.
#pragma once

// kdev ring <folder> [--commands C,C,...] [--frames N] [--status] [--png OUT.png]: loads Project0 of the
// installation as kdev level does, opens the ring menu around the hero and runs N frames (each the scene
// composed with the menu's update over it), writing the next command word of the list every 20 frames;
// prints each command with the ring then open and its selected entry (and the value of an entry chosen
// in a sub-ring), and writes the last frame, with the status page over it when asked. 1 when the run
// stops, 2 for bad arguments.
int KdevRing(int argc, char **argv);

// kdev ripple <folder> [--steps N] [--seed S] [--keys K,K,...] [--png OUT.png]: the ripple over the
// installation's menu picture for N steps (60) with the random numbers seeded with S (1), the keys
// (letters, digits, or "esc") pressed one a step from the first; prints the settings at the end and
// writes the last frame. 1 when the run stops, 2 for bad arguments.
int KdevRipple(int argc, char **argv);
