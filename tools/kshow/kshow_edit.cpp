// kshow edit (see kshow_edit.h), on kshow's game runner.
#include "tools/kshow/kshow_edit.h"

#include <cstdio>

#include "core/game_frame.h"
#include "editor/edt.h"
#include "tests/support/editor_keys.h"
#include "tools/kshow/kshow_game.h"

int KshowEdit(const char *folder)
{
    const int game = KshowRunGame(folder, [](int frame) {
        if (frame == 0) {
            EDT_Enter();
            EDT_Active = 1;
            std::printf("editor entered\n");
            std::fflush(stdout);
        }
        // The clipboard codes no key of the window sends come from keys of their own.
        GAME_LastKey = kalder_test::EditorKeyFromWindow(GAME_LastKey);
        EDT_Frame();
    });
    // Closed before the level was there: nothing was edited.
    if (EDT_Active == 0) {
        return game;
    }
    // The window is gone: the report is printed.
    const int32_t saved = EDT_SaveDatabase();
    EDT_Active = 0;
    const char *message = EDT_SaveMessage(saved);
    if (message != nullptr) {
        std::printf("%s\n", message);
    }
    return saved == 0 ? 1 : game;
}
