// The editor's debug drawing (see edt_draw.h). The wireframes are not drawn yet: both draw nothing.
#include "editor/edt_draw.h"

void EDT_DrawEditBox() {}
void EDT_DrawLinkBoxes() {}
