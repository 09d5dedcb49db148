// The editor's file tools (see edt_tools.h). The capture writes nothing yet.
#include "editor/edt_tools.h"

void EDT_CaptureScreen() {}
