// The main loop's words and the fatal-error stop that every module may call.
#include "core/sys.h"

#include <string>

#include "core/win.h"
#include "plat/dialog.h"
#include "plat/files.h"
#include "plat/system.h"

int32_t SYS_ExitWord;
int32_t GAME_EndRequest;
int32_t GAME_ReturnToTitle;
int32_t GAME_FilmHold;
int32_t GAME_FilmFrozen;

MEM_Stack *MEM_Arena;
MGM_Queue *GAME_EventQueue;
float GAME_Tuning[3];

static std::string Failed_File;

void SYS_NoteFailedFile(const char *path) { Failed_File = path; }

void SYS_FatalError(const char *text, int code, int)
{
    // The game's text seldom says which file it could not use: the standard error does.
    if (!Failed_File.empty()) {
        std::string host;
        const bool found = PLAT_ResolvePath(Failed_File.c_str(), PLAT_RESOLVE_EXISTING, &host) != 0;
        const std::string note = "kalder: the file that failed: " + Failed_File +
                                 (found ? " (" + host + ")" : " (not found)") + "\n";
        PLAT_WriteStderr(note.c_str());
        Failed_File.clear();
    }
    PLAT_FatalBox(WIN_MainWindow, text, "Error", int16_t(code));
}
