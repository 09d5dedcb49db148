// The editor's words that the rest of the game reads (the frame handler, the input poll, the level
// load), in a file of their own so that the core links without the editor's screens.
#include "editor/edt.h"

int32_t EDT_CaptureContinuous;
int32_t EDT_CaptureOnce;
int32_t EDT_Active;
int32_t EDT_Modified;
