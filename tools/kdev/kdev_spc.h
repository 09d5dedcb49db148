// kdev's special command.
#pragma once

// kdev special <folder> [--project NAME] [--charge C] [--ticks N] [--png OUT.png]: plays the project
// headless; after the load prints the hero's stand-in (slot, state) and the flying form (slot, node
// name), sets the hero's transformation charge to C when given, and prints after each tick the charge,
// the steering value, the hero's coupled actor and the actor steered. 1 when the run stops (no drives,
// no such project, a fatal stop), 2 for bad arguments.
int KdevSpecial(int argc, char **argv);
