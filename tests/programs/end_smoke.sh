#!/bin/sh
# A program started on the SDL back-end in a quick-end demo installation (Project0's exit leads at
# once to the end scene) leaves the title on "NEW GAME" and then ends by itself, through its normal
# shutdown, with status 0 (end_smoke.sh <program> <mkdemo>). The title waits for
# keys, which reach a program only through a real X server: the test starts its own Xvfb and presses
# Space and Return with xdotool. Without them it reports itself skipped (status 77).
set -u
program=$1
mkdemo=$2
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "Xvfb or xdotool is not installed (tools/install-deps.sh installs them): skipped"
    exit 77
fi
dir=$(mktemp -d)
cd "$dir" || exit 1
"$mkdemo" --quick-end . >/dev/null || exit 1

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
waited=0
while [ ! -s display.txt ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
if [ ! -s display.txt ]; then
    echo "Xvfb did not start"
    cat xvfb.log
    kill "$xvfb" 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
DISPLAY=:$(cat display.txt)
export DISPLAY
finish() { # status
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
    exit "$1"
}

# Under a real X server SDL loads the X and message-bus client libraries, which keep blocks to the end
# of the process and are unloaded before a sanitized build's leak check can name them: that check is
# off here. The same end of the game is leak-checked headless (demo_run_tests), and the program's own
# shutdown under the dummy driver (quit_smoke.sh).
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" SDL_AUDIODRIVER=dummy \
    "$program" >stdout.txt 2>stderr.txt &
pid=$!
# A search dies on an X error when a window it looks at goes away meanwhile (SDL makes and drops one
# while it starts): it is asked again until the window is there (a sanitized start on a loaded machine
# may take long; the bound of two minutes only keeps a broken run from hanging).
window=
tries=0
while [ -z "$window" ] && [ "$tries" -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
    window=$(xdotool search --name '^Kalder$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || sleep 0.1
    tries=$((tries + 1))
done
# What a run that did not get on shows, so that a rare stop can be traced from the test's log: the
# windows the server holds, where the program waits, its output, and its threads' stacks where gdb is.
report_stuck() {
    echo "windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    echo "state: $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null), waiting in $(cat "/proc/$pid/wchan" 2>/dev/null)"
    echo "standard output (end):"; tail -c 600 stdout.txt
    echo; echo "standard error (end):"; tail -c 2000 stderr.txt
    if command -v gdb >/dev/null 2>&1; then
        gdb -batch -p "$pid" -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)' | head -n 80
    fi
}
if [ -z "$window" ]; then
    echo "$program opened no window titled Kalder"
    report_stuck
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    finish 1
fi
# The window may not be mapped yet when it is found: the focus is asked for again until it is given.
tries=0
until timeout 2 xdotool windowfocus --sync "$window" 2>/dev/null || [ "$tries" -ge 20 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
# Space leaves the intro and Return chooses "NEW GAME". A key pressed while the program still loads
# may be lost: the pair is pressed again every second and a half until the program has ended (Return
# does nothing in the intro, neither key anything in the quick-end level). The bound of two minutes
# only keeps a program that never ends from hanging the run.
waited=0
while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 1200 ]; do
    if [ $((waited % 15)) -eq 5 ]; then
        xdotool key space
        sleep 0.4
        xdotool key Return
    fi
    sleep 0.1
    waited=$((waited + 1))
done
if kill -0 "$pid" 2>/dev/null; then
    echo "$program did not end by itself within two minutes"
    report_stuck
    kill -TERM "$pid"
    wait "$pid"
    finish 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "$program ended with status $status"
    cat stderr.txt
    finish 1
fi
if [ "$(tail -c 18 stdout.txt)" != "desinit 3Dengine " ]; then
    echo "$program did not shut its 3D engine down last:"
    tail -c 200 stdout.txt
    finish 1
fi
finish 0
