// kdev edit: the level editor entered on an installation's first level, headless, and driven by a
// script of keys and pointer events.
#pragma once

// "<folder> --script FILE [--png-at F,F,...]". 0 when done; 1 when the game stopped or a picture or
// the database could not be written; 2 for a bad command line or script.
int KdevEdit(int argc, char **argv);
