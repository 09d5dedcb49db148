// The editor's mode words that the rest of the game reads (the frame handler, the input poll, the world,
// the level load), on the core's floor so that every floor may read them without the editor.
#include "core/edt_words.h"

int32_t EDT_CaptureContinuous;
int32_t EDT_CaptureOnce;
int32_t EDT_Active;
int32_t EDT_Modified;
