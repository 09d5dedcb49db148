// kdev's lights command.
#pragma once

// kdev lights <folder> [--project NAME] [--ticks N] [--png OUT.png]: plays the project headless and
// prints, after the load and each tick, the four flickering-light slots, the two light flags and the two
// glow balls. 1 when the run stops (no drives, no such project, a fatal stop), 2 for bad arguments.
int KdevLights(int argc, char **argv);
