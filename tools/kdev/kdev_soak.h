// kdev soak: seeded random play over the demo's levels with every frame checked.
#pragma once

// kdev soak <folder> [--seed S] [--seeds N] [--frames F] [--until F --png OUT] [--keys-out DIR]: 0 when
// every check held on every frame, 1 after printing each fault found, 2 on bad arguments or a fatal stop.
int KdevSoak(int argc, char **argv);
