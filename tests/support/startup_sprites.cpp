// Fonts 0..3 and the cursor set as start-up loads them (declared in text_pictures.h), apart from the
// pictures so that the programs on the SDL back-end can load them without the headless drives.
#include "interface/spr.h"
#include "interface/txt.h"
#include "tests/support/text_pictures.h"

namespace kalder_test {

void LoadStartUpSprites()
{
    TXT_ClearAll();
    TXT_LoadFont("data\\font\\hi640.spr", 0, 0);
    TXT_LoadFont("data\\font\\hi480.spr", 1, 0);
    TXT_LoadFont("data\\font\\hi320.spr", 2, 0);
    TXT_LoadFont("data\\font\\hi320.spr", 3, 0);
    SPR_LoadSet("data\\objet\\sour.alp", 10);
}

} // namespace kalder_test
