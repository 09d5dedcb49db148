// The language file: its path, and the loading hook that keeps the built-in English texts.
#include "interface/lang.h"

#include <cstdio>

const char *LANG_FilePath()
{
    static char path[64];
    std::snprintf(path, sizeof path, "%s\\%s\\%s", LANG_Folder, LANG_Language, LANG_FileName);
    return path;
}

// The game ships its texts built in; the file is never read, even where one is installed.
void LANG_LoadTexts() {}
