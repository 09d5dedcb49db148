// The current project's texture film path, apart from the texture slots so that the frame handler's
// film end needs nothing more of the world.
#include <cstdio>
#include <cstring>

#include "core/dsk.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/tex.h"

int32_t GAME_AnimFilmPath(char *path, size_t size)
{
    const LevelRecord *p = PRJ_Current;
    if (p == nullptr) {
        return 0;
    }
    // The record's name field is not always terminated.
    const int n = std::snprintf(path, size, "%sdata\\anim\\%.*s", DSK_InstallPath(),
                                int(strnlen(p->anim_film, sizeof p->anim_film)), p->anim_film);
    return n >= 0 && size_t(n) < size ? 1 : 0;
}
