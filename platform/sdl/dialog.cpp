// SDL message boxes; the text also goes to standard error, where it survives a missing display.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

#include "internal.h"
#include "plat/dialog.h"
#include "plat/system.h"

namespace {

// The code the fatal box ends the process with, whichever way it ends.
volatile sig_atomic_t Fatal_Code;
volatile sig_atomic_t Fatal_Box_Up;

// The box may run in a child process of its own (SDL shows it from a fork on X11), which a signal that
// only reaches this process would leave on the screen: every child of the main thread goes first.
// Called from a signal handler and at exit: only async-signal-safe calls.
void End_Children()
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", int(getpid()), int(getpid()));
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return;
    }
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    long pid = 0;
    for (ssize_t i = 0; i < n; i++) {
        if (buffer[i] >= '0' && buffer[i] <= '9') {
            pid = pid * 10 + (buffer[i] - '0');
        } else {
            if (pid > 0) {
                kill(pid_t(pid), SIGKILL);
            }
            pid = 0;
        }
    }
    if (pid > 0) {
        kill(pid_t(pid), SIGKILL);
    }
}

// SIGTERM, SIGINT or SIGHUP while the fatal box is up: the box goes and the game's code is the status.
void On_Signal(int)
{
    End_Children();
    _exit(Fatal_Code);
}

// A display lost while the box is up, or during the exit after it, ends the process through the X
// library's exit(1): the status is still the game's.
void On_Exit()
{
    if (Fatal_Box_Up != 0) {
        End_Children();
        _exit(Fatal_Code);
    }
}

} // namespace

void PLAT_MessageBox(PLAT_Window *, const char *text, const char *title, int icon)
{
    std::fprintf(stderr, "[%s] %s\n", title, text);
    std::fflush(stderr);
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == PLAT_ICON_ERROR) {
        flags = SDL_MESSAGEBOX_ERROR;
    } else if (icon == PLAT_ICON_WARNING || icon == PLAT_ICON_EXCLAMATION) {
        flags = SDL_MESSAGEBOX_WARNING;
    }
    // Without an owner the box stays on its own, as it would over a released full-screen display.
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

void PLAT_FatalBox(PLAT_Window *owner, const char *text, const char *title, int code)
{
    Fatal_Code = code;
    Fatal_Box_Up = 1;
    SDLB_LostDisplayStatus = code;
    std::atexit(On_Exit);
    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    const int ends[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : ends) {
        sigaction(sig, &action, nullptr);
    }
    PLAT_MessageBox(owner, text, title, PLAT_ICON_ERROR);
    // Fatal_Box_Up stays set: a display lost under the box makes the shutdown's own calls end the
    // process through exit(1), which must still give the game's code.
    PLAT_Exit(code);
}

// There is no system beep to stand in for: the box itself tells the player.
void PLAT_Beep(int) {}
