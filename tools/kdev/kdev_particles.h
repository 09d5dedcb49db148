// kdev's particles command.
#pragma once

// kdev particles <folder> [--project NAME] [--ticks N] [--png OUT.png]: plays the project headless and
// prints the particle field's parameters as read (offset, word, value used, whether a default applied),
// then each tick the live count, births, deaths and the emission box. 1 when the run stops (no drives,
// no such project, a fatal stop), 2 for bad arguments.
int KdevParticles(int argc, char **argv);
