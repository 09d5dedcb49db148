#!/bin/sh
# The fatal box in a real X server: a program started in a demo installation without its dialogue file
# shows the game's "Error" box, and names the file on the standard error. Asked to end by SIGTERM or
# SIGINT, or losing its display, while the box is up, it ends with the game's code 999
# (231 to the parent) and leaves no process of its own behind (fatal_box_smoke.sh <program> <mkdemo>).
# Without Xvfb or xwininfo it reports itself skipped (status 77).
set -u
program=$1
mkdemo=$2
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xwininfo >/dev/null 2>&1; then
    echo "Xvfb or xwininfo is not installed (tools/install-deps.sh installs them): skipped"
    exit 77
fi
dir=$(mktemp -d)
cd "$dir" || exit 1
"$mkdemo" demo >/dev/null || exit 1
rm demo/drives/C/VORN/KALDER/DATA/3DC/DIALOG.DRD || exit 1
fails=0
xvfb=

start_xvfb() {
    rm -f display.txt
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
    xvfb=$!
    waited=0
    while [ ! -s display.txt ] && [ "$waited" -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -s display.txt ] || { echo "Xvfb did not start"; cat xvfb.log; return 1; }
    DISPLAY=:$(cat display.txt)
    export DISPLAY
}
stop_xvfb() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
# Every process below pid, its children first listed.
descendants() {
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}

# One way of ending the box: TERM, INT (signals to the program) or DISPLAY (the X server goes).
check() {
    how=$1
    start_xvfb || exit 1
    (cd demo && ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" SDL_AUDIODRIVER=dummy \
        exec "$program" >../stdout.txt 2>../stderr.txt) &
    pid=$!
    # The state waited for: the box's window is shown (a sanitized start-up may take long on a loaded
    # machine; the bound only keeps a broken run from hanging).
    tries=0
    until xwininfo -root -tree 2>/dev/null | grep -q '"Error": ' || [ "$tries" -ge 1200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if ! xwininfo -root -tree 2>/dev/null | grep -q '"Error": '; then
        echo "FAIL ($how): no box titled Error was shown"
        cat stderr.txt
        kill -KILL "$pid" 2>/dev/null
        stop_xvfb
        fails=$((fails + 1))
        return
    fi
    family=$(descendants "$pid")
    # The display goes first; the program is then waited for as after a signal.
    [ "$how" = DISPLAY ] && stop_xvfb
    case $how in
    TERM) kill -TERM "$pid" ;;
    INT) kill -INT "$pid" ;;
    esac
    # The state waited for: the program has ended (a zombie until the wait below reaps it). The bound
    # only keeps a box that ignores the signal (it stayed for minutes) from hanging the run; a sanitized
    # program's teardown on a loaded machine may take seconds, which is no fault.
    tries=0
    while [ "$(cut -d' ' -f3 /proc/"$pid"/stat 2>/dev/null || echo Z)" != Z ] && [ "$tries" -lt 1200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ "$(cut -d' ' -f3 /proc/"$pid"/stat 2>/dev/null || echo Z)" != Z ]; then
        echo "FAIL ($how): the program had not ended two minutes after it was asked to"
        kill -KILL "$pid" 2>/dev/null
        fails=$((fails + 1))
    fi
    wait "$pid"
    status=$?
    [ "$how" = DISPLAY ] || stop_xvfb
    if [ "$status" -ne 231 ]; then
        echo "FAIL ($how): status $status, expected 231"
        fails=$((fails + 1))
    fi
    for p in $family; do
        if kill -0 "$p" 2>/dev/null && [ "$(cat /proc/"$p"/stat 2>/dev/null | cut -d' ' -f3)" != Z ]; then
            echo "FAIL ($how): the box's process $p is still there"
            kill -KILL "$p" 2>/dev/null
            fails=$((fails + 1))
        fi
    done
    if ! grep -qxF "[Error] Kalder Internal Error : can't create DLG" stderr.txt ||
        ! grep -qxF 'kalder: the file that failed: data\3dc\dialog.drd (not found)' stderr.txt; then
        echo "FAIL ($how): the standard error does not give the text and the file:"
        cat stderr.txt
        fails=$((fails + 1))
    fi
}

check TERM
check INT
check DISPLAY
rm -rf "$dir"
[ "$fails" -eq 0 ] && echo "the box ended with the program every way"
[ "$fails" -eq 0 ]
