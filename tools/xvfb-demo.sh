#!/bin/sh
# Starts a program in a real X server (Xvfb) on the demo installation, checks that its window
# "Kalder" opens, closes the window as a user would and checks that the program
# ends with status 0.
#
#   xvfb-run -a tools/xvfb-demo.sh [kalder|kalderdx]      (after `make release`)
#
# With `input` it starts `kshow echo` instead, types keys into its window with xdotool, one step per
# scan, and checks the key events it printed. With `controls` it starts `kshow controls`, presses Up,
# holds Left for a second, presses Space and Escape, and checks the control words it printed.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-kalder}

# Scenarios that start their own X server (1280x720) and check what reaches the screen:
#   tools/xvfb-demo.sh display      (after `make release`; `make demo-display` does both)
#   tools/xvfb-demo.sh frame        the game's hot keys on its frame (`make demo-frame`)
#   tools/xvfb-demo.sh prof         the profiler's bars and frame rate over the cubes (`make demo-prof`)
#   tools/xvfb-demo.sh film-picture the intro's picture between its black bands (`make demo-film-picture`)
#   tools/xvfb-demo.sh title        the intro, the main menu's ring and its choices (`make demo-title`)
#   tools/xvfb-demo.sh moves        the hero walked, turned and jumped by real keys (`make demo-moves`)
#   tools/xvfb-demo.sh lost-display the game's X server ended under it (`make demo-lost-display`)
#   tools/xvfb-demo.sh ripple       the ripple over the menu picture under its keys (`make demo-ripple`)
#   tools/xvfb-demo.sh replay       a recorded replay played back in the game's window (`make demo-replay`)
#   tools/xvfb-demo.sh saves        a new game saves itself at its scene start (`make demo-saves`)
#   tools/xvfb-demo.sh options      the title's options screen and the in-game menu (`make demo-options`)
#   tools/xvfb-demo.sh editor       the level editor in kshow's window, by real keys and mouse (`make demo-editor`)
#   tools/xvfb-demo.sh menu         the in-game menu's ring, system rows, options and Quit (`make demo-menu`)
#   tools/xvfb-demo.sh panels       a spell picked up, then put into a hand slot from the spells panel (`make demo-panels`)
#   tools/xvfb-demo.sh special      the spirit's stand-in steered, then the winged form taken by kicks (`make demo-special`)
# Each prints one line per check and exits non-zero when any check failed.

fails=0
# The scenarios wait for what the game shows, never for a time: a loaded machine only makes them
# slower. Each wait gives up after wait_limit seconds, so that a state that never comes fails its check
# instead of hanging the run.
wait_limit=60
check() { # what, expected, actual
    if [ "$2" = "$3" ]; then
        echo "ok    $1"
    else
        echo "FAIL  $1: expected $2, got $3"
        fails=$((fails + 1))
    fi
}

# The colour at (x, y) of a PNG as r,g,b, each rounded to a multiple of 16 so that the renderer's
# way of widening 5- and 6-bit channels does not matter. A screenshot without colour is stored grey.
colour() { # file x y
    convert "$1" -format "%[pixel:p{$2,$3}]" info: |
        sed -e 's/^srgba\{0,1\}(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/' \
            -e 's/^graya\{0,1\}(\([0-9]*\)[,)].*/\1 \1 \1/' |
        { read -r r g b; echo "$(((r + 8) / 16 * 16)),$(((g + 8) / 16 * 16)),$(((b + 8) / 16 * 16))"; }
}

# The card's bars, left to right, as colour() gives them.
bars="256,256,256 256,256,0 0,256,256 0,256,0 256,0,256 256,0,0 0,0,256 0,0,0"

# Waits for the window "Kalder" and gives it the focus (no window manager does); prints its id. A
# window found before it is mapped refuses the focus: it is asked for again. The window is the one of
# the program just started ($pid) when there is one: the window of a run that is still closing must
# not take the keys and the screenshots.
focus_kalder() {
    window=$(timeout 10 xdotool search --sync ${pid:+--pid "$pid"} --name '^Kalder$' | head -n 1)
    if [ -n "$window" ]; then
        tries=0
        until timeout 2 xdotool windowfocus --sync "$window" 2>/dev/null || [ "$tries" -ge 20 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
    fi
    echo "$window"
}

# Ends a program as the session would and checks that it ended with status 0.
stop_program() { # pid, what
    kill -TERM "$1" 2>/dev/null
    wait "$1"
    check "$2 ends with status 0 after SIGTERM" 0 "$?"
}

# Shows the test card with kshow and takes a screenshot: of the window, or of the whole screen.
card_shot() { # back-end, size, png, window|root, [environment]
    env ${5:-} "$top/build/release/tools/kshow/kshow" card "$1" "$2" >"$out/$3.log" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kshow card $1 $2 opens its window" yes no
        kill "$pid" 2>/dev/null
        return
    fi
    sleep 0.5
    if [ "$4" = root ]; then
        import -window root "$out/$3.png"
    else
        import -window "$window" "$out/$3.png"
    fi
    stop_program "$pid" "kshow card $1 $2"
}

# Checks the bar centres of a card shown at (x0, y0) with a scale of num/den from a card w wide.
check_bars() { # png, card width, x0, y row in the screenshot, num, den
    i=0
    for expected in $bars; do
        x=$(($3 + ($2 / 16 + i * $2 / 8) * $5 / $6))
        check "$1 bar $i at ($x, $4)" "$expected" "$(colour "$out/$1.png" "$x" "$4")"
        i=$((i + 1))
    done
}

display_scenario() {
    out=$top/build/demo
    mkdir -p "$out"

    card_shot window 640x480 display-window-640x480 window
    check "window 640x480 screenshot size" 640x480 "$(identify -format %wx%h "$out/display-window-640x480.png")"
    check_bars display-window-640x480 640 0 150 1 1

    card_shot window 320x200 display-window-320x200 window
    check "window 320x200 stretched to" 640x480 "$(identify -format %wx%h "$out/display-window-320x200.png")"
    check_bars display-window-320x200 320 0 150 2 1
    check "window 320x200 log" "mode 320x200 rgb555=0" "$(cat "$out/display-window-320x200.log")"

    # 640x480 at 4:3 on a 1280x720 screen: 960x720 at x 160, black pillars either side.
    card_shot fullscreen 640x480 display-fullscreen-640x480 root
    check_bars display-fullscreen-640x480 640 160 225 3 2
    check "left pillar" 0,0,0 "$(colour "$out/display-fullscreen-640x480.png" 80 360)"
    check "right pillar" 0,0,0 "$(colour "$out/display-fullscreen-640x480.png" 1200 360)"

    card_shot fullscreen 400x300 display-fullscreen-555-400x300 root KALDER_RGB555=1
    check "RGB555 display log" "mode 400x300 rgb555=1" "$(cat "$out/display-fullscreen-555-400x300.log")"
    check_bars display-fullscreen-555-400x300 400 160 240 12 5
    check "555 left pillar" 0,0,0 "$(colour "$out/display-fullscreen-555-400x300.png" 80 360)"

    refused=$("$top/build/release/tools/kshow/kshow" card window 800x600 2>&1)
    check "kshow card window 800x600" refused "$refused"

    # The game itself: its window, then its full screen.
    "$top/build/release/tools/mkdemo/mkdemo" "$out" >/dev/null || return 1
    for game in kalder kalderdx; do
        (cd "$out" && exec "$top/build/release/programs/$game") >"$out/$game.out" 2>&1 &
        pid=$!
        window=$(focus_kalder)
        size=none
        if [ -n "$window" ]; then
            size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        fi
        if [ "$game" = kalder ]; then
            check "kalder window Kalder with a 640x480 client area" 640x480 "$size"
        else
            check "kalderdx window Kalder covers the screen" 1280x720 "$size"
        fi
        stop_program "$pid" "$game"
    done

    echo "pictures in $out: display-*.png"
    [ "$fails" -eq 0 ]
}

# The bar centres of a frame shown w pixels wide from x0, in one row of the screenshot: one check.
check_row() { # png, what, x0, w, y, expected colours[, samples (8)[, first sample (0)]]
    seen=""
    i=${8:-0}
    while [ "$i" -lt "${7:-8}" ]; do
        seen="$seen $(colour "$out/$1.png" $(($3 + $4 / 16 + i * $4 / 8)) "$5")"
        i=$((i + 1))
    done
    check "$1 $2 row $5" "$6" "${seen# }"
}
black="0,0,0 0,0,0 0,0,0 0,0,0 0,0,0 0,0,0 0,0,0 0,0,0"

# The bar centres of one row, each of which must show something other than black: one check.
check_row_lit() { # png, what, x0, w, y
    dark=""
    i=0
    while [ "$i" -lt 8 ]; do
        c=$(colour "$out/$1.png" $(($3 + $4 / 16 + i * $4 / 8)) "$5")
        if [ "$c" = 0,0,0 ]; then
            dark="$dark $i"
        fi
        i=$((i + 1))
    done
    check "$1 $2 row $5 lit" "" "${dark# }"
}

# What the game's frame shows: the demo level seen from the root camera, black above its horizon
# (just below the middle) and the floor's checker across the whole width below it, down to the
# bottom of the picture.
#
# A screenshot of the game's frame shown w x h from x0: the floor across a row near the bottom of the
# picture, and either a black row in the middle of each letterbox band (an eighth of the height) or
# the black sky at the top edge and the floor right down to the bottom edge. frame_shot waits until
# the hot key just struck shows (at most wait_limit seconds), then checks the last screenshot.
frame_shot() { # png, window|root, x0, w, h, bands|full
    frame_png=$1 frame_x0=$3 frame_w=$4 frame_h=$5 frame_kind=$6
    shot_of=$2 shot_until "$1" frame_quiet_checks
    frame_checks "$@"
}

# The checks of frame_shot, quietly: whether they all hold for the picture.
frame_quiet_checks() { # png
    before=$fails
    frame_checks "$frame_png" "$shot_of" "$frame_x0" "$frame_w" "$frame_h" "$frame_kind" >/dev/null
    held=$((fails == before))
    fails=$before
    [ "$held" -eq 1 ]
}

frame_checks() { # png, window|root, x0, w, h, bands|full
    check_row_lit "$1" floor "$3" "$4" $(($5 * 13 / 16))
    if [ "$6" = bands ]; then
        # The HUD's fight sign lies over the last eighth of the top band while the hero holds its
        # stance: it is read before it.
        check_row "$1" "top band" "$3" "$4" $(($5 / 16)) "${black% 0,0,0}" 7
        # The HUD's pyramids lie over the first eighth of the bottom band and its hand slots over the
        # last quarter: it is read between them.
        check_row "$1" "bottom band" "$3" "$4" $(($5 - 1 - $5 / 16)) "${black% 0,0,0 0,0,0 0,0,0}" 6 1
    else
        check_row "$1" "top edge" "$3" "$4" $(($5 / 48)) "$black"
        check_row_lit "$1" "bottom edge" "$3" "$4" $(($5 - 1 - $5 / 48))
    fi
    if [ "$2" = root ]; then
        check "$1 left pillar" 0,0,0 "$(colour "$out/$1.png" $(($3 / 2)) $(($5 / 2)))"
        check "$1 right pillar" 0,0,0 "$(colour "$out/$1.png" $((1280 - $3 / 2)) $(($5 / 2)))"
    else
        check "$1 size" "${4}x$5" "$(identify -format %wx%h "$out/$1.png")"
    fi
}

# kalder in its 640x480 window, then kalderdx over the 1280x720 screen (its 4:3 picture 960x720 at
# x 160): the start in cinemascope, F11, F6 then F12, F2, and Alt+X to end.
frame_scenario() {
    write_demo --no-creature || return 1
    for game in kalder kalderdx; do
        if [ "$game" = kalder ]; then
            shot=window x0=0 w=640 h=480 num=1 den=1
        else
            shot=root x0=160 w=960 h=720 num=3 den=2
        fi
        (cd "$out" && exec "$top/build/release/programs/$game") >"$out/$game.out" 2>&1 &
        pid=$!
        window=$(focus_kalder)
        if [ -z "$window" ]; then
            check "$game opens its window" yes no
            kill "$pid" 2>/dev/null
            continue
        fi
        # The title first: Space leaves the intro, Return chooses "NEW GAME"; the closing beats, the
        # fade and the load follow.
        leave_intro "frame-$game-title" "$shot" "$x0" "$num" "$den"
        check "$game shows its main menu" 0 "$?"
        xdotool key Return
        shot_of=$shot wait_level "frame-$game-level" "$x0" "$num" "$den"
        check "$game shows the level" 0 "$?"
        frame_shot "frame-$game-start" $shot $x0 $w $h bands
        tap F11
        frame_shot "frame-$game-f11-640x400" $shot $x0 $w $h full
        # F6's message ("Screen Resolution320*200") lights the black sky's top tenth before F12 comes.
        tap F6
        shot_of=$shot shot_until "frame-$game-f6" box_lit "${w}x$((h / 10))+$x0+0"
        check "frame-$game-f6: the screen size's message shows" 0 "$?"
        tap F12
        frame_shot "frame-$game-f6-f12-320x200" $shot $x0 $w $h bands
        tap F2
        frame_shot "frame-$game-f2-640x480" $shot $x0 $w $h bands
        quit_chord "$pid"
        check "$game ends with status 0 on Alt+X" 0 "$status"
    done
    "$top/build/release/tools/kdev/kdev" blend "$out" >/dev/null
    check "kdev blend writes its eight pictures" 8 "$(ls "$out"/blend-565-mode?.png "$out"/blend-555-mode?.png 2>/dev/null | wc -l)"

    echo "pictures in $out: frame-*.png, blend-*.png"
    [ "$fails" -eq 0 ]
}

# The colour at (x, y) of a PNG as "r g b", 8 bits a channel, not rounded.
raw_colour() { # file x y
    convert "$1" -depth 8 -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# kshow prof in its window: after 2 s a screenshot, whose row 1 must open with the render timer's red
# bar and whose frame-rate cells must hold white text; then SIGTERM ends it.
prof_scenario() {
    out=$top/build/demo
    mkdir -p "$out"
    "$top/build/release/tools/kshow/kshow" prof >"$out/prof.log" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kshow prof opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
    sleep 2
    import -window "$window" "$out/prof.png"
    check "pixel (0, 1) is red" yes "$(raw_colour "$out/prof.png" 0 1 |
        awk '{ print ($1 >= 240 && $2 <= 16 && $3 <= 16) ? "yes" : "no" }')"
    white=$(convert "$out/prof.png" -crop 50x14+51+20 +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 240 && $4 >= 240 && $5 >= 240 { n++ } END { print n + 0 }')
    check "the frame rate's cells (x 51..100, y 20..33) hold white pixels" yes "$([ "$white" -gt 0 ] && echo yes || echo no)"
    stop_program "$pid" "kshow prof"
    echo "last figures: $(tail -n 1 "$out/prof.log")"
    echo "picture in $out: prof.png"
    [ "$fails" -eq 0 ]
}

# kalder on the demo installation: about 1.5 s in, the title's intro (a block-transform film, as the
# opening film is) shows its picture between black bands
# (rows 0-87 and 392-479 of the client area) and its middle rows are not one colour; then SIGTERM ends it.
film_picture_scenario() {
    write_demo || return 1
    (cd "$out" && exec "$top/build/release/programs/kalder") >"$out/film-picture.out" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kalder opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
    sleep 1.2
    import -window "$window" "$out/film-picture.png"
    brightest() { convert "$out/film-picture.png" -crop "$1" +repage -format "%[fx:int(255*maxima)]" info:; }
    check "rows 0-87 are black" 0 "$(brightest 640x88+0+0)"
    check "rows 392-479 are black" 0 "$(brightest 640x88+0+392)"
    spread=$(convert "$out/film-picture.png" -crop 640x304+0+88 +repage -format "%[fx:int(1000*standard_deviation)]" info:)
    check "the picture rows are not one colour" yes "$([ "$spread" -gt 0 ] && echo yes || echo no)"
    stop_program "$pid" kalder
    echo "picture in $out: film-picture.png"
    [ "$fails" -eq 0 ]
}

# The hue of a screenshot's pixel: gold (red well above blue), crimson, grey (the channels close
# together), black, or other.
hue() { # file x y
    raw_colour "$1" "$2" "$3" | awk '{
        r = $1; g = $2; b = $3
        if (r < 24 && g < 24 && b < 24) { print "black" }
        else if (r - b > 80 && g - b > 40) { print "gold" }
        else if (r > 150 && g < 80 && b < 110) { print "crimson" }
        else if (r - b < 24 && b - r < 24 && r - g < 24 && g - r < 24) { print "grey" }
        else { print "other" }
    }'
}

# Waits up to 5 s until the intro shows its gold band at (120, 240) and its crimson band at (450, 240)
# of the game's picture (both cover those points for the intro's first 2.7 s), so that the keys that
# follow reach a title that reads them: a key pressed while the program still starts up (and shows
# the opening film's first picture) may be lost. False when the bands never showed.
wait_intro() { # window|root, x0, scale num, scale den
    for _ in $(seq 25); do
        if [ "$1" = root ]; then
            import -window root "$out/intro-wait.png"
        else
            import -window "$window" "$out/intro-wait.png"
        fi
        if [ "$(hue "$out/intro-wait.png" $(($2 + 120 * $3 / $4)) $((240 * $3 / $4)))" = gold ] &&
            [ "$(hue "$out/intro-wait.png" $(($2 + 450 * $3 / $4)) $((240 * $3 / $4)))" = crimson ]; then
            rm -f "$out/intro-wait.png"
            return 0
        fi
        sleep 0.2
    done
    rm -f "$out/intro-wait.png"
    return 1
}

# From the start of a game program to the title's main menu: the intro ends by itself after its 3 s,
# and the wait is for the menu's lit "NEW GAME" cell. No key leaves the intro: on a loaded machine the
# screenshot that shows it may come when it is already over, and the key would choose "NEW GAME". The
# last screenshot is $out/<png>.png; false without the menu.
leave_intro() { # png, window|root, x0, scale num, scale den
    shot_of=$2 shot_until "$1" hue_is gold $(($3 + 82 * $4 / $5)) $((117 * $4 / $5))
}

# The menu's four cells at their centres in the window (item 0 top left, 1 top right, 2 bottom left,
# 3 bottom right): the lit one gold, the others grey.
check_lit_cell() { # png, lit item, x0, y0, scale num, scale den
    i=0
    for centre in "82 117" "146 117" "82 181" "146 181"; do
        x=${centre% *}
        y=${centre#* }
        sx=$(($3 + x * $5 / $6))
        sy=$(($4 + y * $5 / $6))
        if [ "$i" -eq "$2" ]; then expected=gold; else expected=grey; fi
        check "$1 cell $i at ($sx, $sy)" "$expected" "$(hue "$out/$1.png" "$sx" "$sy")"
        i=$((i + 1))
    done
}

# Waits for a program to end (at most wait_limit seconds); sets status to its exit status, or to
# "timeout" after ending it.
wait_end() { # pid
    ended_by=$(($(date +%s) + wait_limit))
    while [ "$(date +%s)" -lt "$ended_by" ]; do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return
        fi
        sleep 0.25
    done
    # A program that does not end leaves its threads' stacks for whoever looks into why.
    if command -v gdb >/dev/null; then
        gdb -batch -p "$1" -ex "thread apply all bt" >"$out/stacks-$1.txt" 2>&1
        echo "      the program did not end: its stacks in $out/stacks-$1.txt"
    fi
    kill -TERM "$1" 2>/dev/null
    wait "$1"
    status=timeout
}

# The demo installation in build/demo, where the game scenarios run and leave their pictures ($out);
# mkdemo's options as given (--no-creature for the scenarios that play something other than the fight:
# the creature's blows take the hero's keys, and a hero it kills leaves the game frame, and its Alt+X,
# for the in-game menu).
write_demo() { # [mkdemo options]
    out=$top/build/demo
    mkdir -p "$out"
    "$top/build/release/tools/mkdemo/mkdemo" "$@" "$out" >/dev/null
}

# Starts a game program in the demo installation (or the one given) and gives its window the focus;
# false without one.
start_game() { # program, log[, installation folder]
    (cd "${3:-$out}" && exec "$top/build/release/programs/$1") >"$out/$2" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "$1 opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
}

# kalder on the demo installation: the intro's bands, the menu's ring under the arrow keys, "NEW GAME"
# into the level, Alt+X; a second run quits from the ring with Escape; kalderdx shows the menu scaled
# over the whole screen and quits with Escape.
title_scenario() {
    write_demo || return 1

    start_game kalder title-kalder.out || return 1
    wait_intro window 0 1 1
    check "kalder shows its intro" 0 "$?"
    import -window "$window" "$out/title-intro.png"
    # The intro's gold band covers x 3n..3n+159 of rows 128..351 at its frame n.
    check "title-intro gold band at (120, 240)" gold "$(hue "$out/title-intro.png" 120 240)"
    xdotool key space
    sleep 0.7
    import -window "$window" "$out/title-menu-new-game.png"
    check_lit_cell title-menu-new-game 0 0 0 1 1
    for step in "Right 1 load" "Right 3 quit" "Left 1 load-again" "Left 0 new-game-again"; do
        set -- $step
        xdotool key "$1"
        sleep 0.4
        import -window "$window" "$out/title-menu-$3.png"
        check_lit_cell "title-menu-$3" "$2" 0 0 1 1
    done
    label() { convert "$out/title-menu-$1.png" -crop 200x36+50+360 +repage "$out/title-label-$1.png"; }
    label new-game
    label load
    differs=$(compare -metric AE "$out/title-label-new-game.png" "$out/title-label-load.png" null: 2>&1)
    check "the label box differs between NEW GAME and LOAD A GAME" yes "$([ "${differs%% *}" != 0 ] && echo yes || echo no)"
    rm -f "$out"/title-label-*.png
    xdotool key Return
    sleep 3
    import -window "$window" "$out/title-new-game-level.png"
    check "title-new-game-level: no cell at (82, 117)" black "$(hue "$out/title-new-game-level.png" 82 117)"
    check "title-new-game-level: no cell at (146, 181)" black "$(hue "$out/title-new-game-level.png" 146 181)"
    xdotool keydown Alt_L keydown x
    sleep 0.2
    xdotool keyup x keyup Alt_L
    wait_end "$pid"
    check "kalder ends with status 0 on Alt+X" 0 "$status"

    start_game kalder title-kalder-quit.out || return 1
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Escape
    wait_end "$pid"
    check "kalder ends with status 0 on Escape in the menu" 0 "$status"

    start_game kalderdx title-kalderdx.out || return 1
    wait_intro root 160 3 2
    check "kalderdx shows its intro" 0 "$?"
    xdotool key space
    sleep 0.7
    import -window root "$out/title-menu-kalderdx.png"
    # 640x480 at 4:3 on 1280x720: scaled 3/2 from x 160.
    check_lit_cell title-menu-kalderdx 0 160 0 3 2
    xdotool key Escape
    wait_end "$pid"
    check "kalderdx ends with status 0 on Escape in the menu" 0 "$status"

    echo "pictures in $out: title-*.png"
    [ "$fails" -eq 0 ]
}

# Pixels that differ between two screenshots.
shot_difference() { # png a, png b
    compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'
}

# The pixels of two screenshots that differ by more than a tenth: what moved. Project1's lights flicker
# over every lit face (in 0.3 s about 145,000 pixels change by a few levels, 1,000 by more).
motion_difference() { # png a, png b
    compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | sed 's/ .*//'
}

# Takes screenshots into $out/<png>.png until the test given holds for the newest one (the test is
# called with its arguments, then the picture's path); false when it never did.
shot_until() { # png, test, [test arguments]
    until_png=$out/$1.png
    shift
    give_up=$(($(date +%s) + wait_limit))
    while :; do
        if [ "${shot_of:-window}" = root ]; then
            import -window root "$until_png"
        else
            import -window "$window" "$until_png"
        fi
        "$@" "$until_png" && return 0
        [ "$(date +%s)" -lt "$give_up" ] || return 1
        sleep 0.1
    done
}

# Like shot_until, for a state that lasts only a second or two on the screen: the screenshots of the
# window follow one another as fast as the X server gives them (three or four a second on a loaded
# machine), each measured by a process of its own while the next ones are taken, so that the time a
# measure takes there (about a second) does not thin out the pictures that fall inside the state. The
# first picture that holds is left as $out/<png>.png (the newest one when none did); false when none
# did within wait_limit seconds.
shot_until_quick() { # png, test, [test arguments]
    quick_png=$out/$1.png
    quick_dir=$out/$1-shots
    shift
    rm -rf "$quick_dir"
    mkdir -p "$quick_dir"
    quick_pids=
    quick_n=0
    give_up=$(($(date +%s) + wait_limit))
    until ls "$quick_dir" | grep -q 'held$' || [ "$(date +%s)" -ge "$give_up" ]; do
        quick_n=$((quick_n + 1))
        import -window "$window" "$quick_dir/$quick_n.png"
        ("$@" "$quick_dir/$quick_n.png" && : >"$quick_dir/$quick_n.held") &
        quick_pids="$quick_pids $!"
        # At most four measures at a time: the oldest is waited for.
        if [ "$(echo $quick_pids | wc -w)" -gt 4 ]; then
            oldest=${quick_pids# }
            oldest=${oldest%% *}
            wait "$oldest"
            quick_pids=${quick_pids#* "$oldest"}
        fi
    done
    for quick_pid in $quick_pids; do
        wait "$quick_pid"
    done
    held=$(ls "$quick_dir" | sed -n 's/\.held$//p' | sort -n | head -n 1)
    cp "$quick_dir/${held:-$quick_n}.png" "$quick_png"
    rm -rf "$quick_dir"
    [ -n "$held" ]
}

# Whether a screenshot shows the game's own frame: the HUD's life pyramid lit in the bottom band (x 18..87,
# y 396..475 of the 640x480 picture, which shows from x0 scaled num/den). The title never draws there
# (its film runs between black bands, rows 88..391, and its label and cells lie above row 392), so
# neither its film nor the list's closing blink can pass for the level; and the HUD is drawn by the game
# frame, which is also what reads the hot keys, Alt+X among them.
hud_shows() { # [x0, scale num, scale den,] png
    if [ "$#" -eq 4 ]; then
        box=$((70 * $2 / $3))x$((80 * $2 / $3))+$(($1 + 18 * $2 / $3))+$((396 * $2 / $3))
        shift 3
    else
        box=70x80+18+396
    fi
    [ "$(convert "$1" -crop "$box" +repage -format "%[fx:int(255*maxima)]" info:)" -gt 16 ]
}

# Waits until the level is on screen (hud_shows), its last screenshot left as $out/<png>.png; false
# when it never came. The picture is taken of the window, or of the whole screen when shot_of is root.
wait_level() { # png[, x0, scale num, scale den]
    if [ "$#" -eq 4 ]; then
        shot_until "$1" hud_shows "$2" "$3" "$4"
    else
        shot_until "$1" hud_shows
    fi
}

# A key struck as a hand strikes it in play: held long enough for a loaded machine's frame to see it
# down (the game frame reads the keys' state once a frame, and a key pressed and released between two
# reads is lost), and short of the X server's key repeat. The title and the menus take their keys as
# they come (xdotool key): a key still held when the next screen opens would act there too.
tap() { # key
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
}

# Alt+X, held as a hand holds a chord, then the end of the program (status as wait_end sets it).
quit_chord() { # pid
    xdotool keydown Alt_L keydown x
    sleep 0.5
    xdotool keyup x keyup Alt_L
    wait_end "$1"
}

# Whether the bright grey of the crate that appears 3 s in fills its place on the start screen, far
# ahead on the hero's left (x 182..245, y 206..261), with the glow ball it appears in gone.
crate_shown() { # png
    convert "$1" -crop 64x56+182+206 +repage -depth 8 txt:- | awk -F'[(),]' 'NR > 1 {
        r = $3; g = $4; b = $5
        if (r >= 170 && g >= 170 && b >= 170 && r - b < 30 && b - r < 30) { grey++ }
        else if (r > 150 && g > 150 && r - b > 40 && g - b > 40) { ball++ }
    } END { exit !(grey > 500 && ball < 100) }'
}

# Whether a box of the screenshot differs from the same box of another picture.
box_differs() { # png a, geometry WxH+X+Y, png b
    [ "$(box_difference "$1" "$3" "$2")" -gt 0 ]
}

# Whether the box of a screenshot is not all black.
box_lit() { # geometry WxH+X+Y, png
    [ "$(convert "$2" -crop "$1" +repage -format "%[fx:int(255*maxima)]" info:)" -gt 16 ]
}

# Whether the screenshot's pixel has the hue given (see hue()).
hue_is() { # hue, x, y, png
    [ "$(hue "$4" "$2" "$3")" = "$1" ]
}

# The pixels of a screenshot's box, one "r g b" line each, row after row. The bytes go through od: the
# same box as ImageMagick's text listing ("x,y: (r,g,b) ...") takes five times as long, about three
# seconds a picture on a loaded machine, which is longer than some of the states the scenarios wait for
# last.
box_pixels() { # png, geometry WxH+X+Y
    convert "$1" -crop "$2" +repage -depth 8 rgb:- | od -An -v -tu1 -w3
}

# The topmost row of the hero's tan outline in the 3D view (rows 0..389), 999 without it.
hero_top() { # png
    box_pixels "$1" 640x390+0+0 | awk '{
        r = $1; g = $2; b = $3
        if (r > 200 && g >= 165 && g <= 215 && b >= 125 && b <= 180 && r - b >= 55 && r - b <= 100) {
            y = int((NR - 1) / 640)
            if (top == "" || y < top) { top = y }
        }
    } END { print (top == "" ? 999 : top) }'
}

# Whether the hero's top row in a screenshot lies within 8 rows of the one given.
hero_top_near() { # row, png
    top=$(hero_top "$2")
    [ "$top" -ge $(($1 - 8)) ] && [ "$top" -le $(($1 + 8)) ]
}

# Whether a screenshot differs from another picture by more than the pixels given.
differs_more() { # png, pixels, screenshot
    [ "$(shot_difference "$1" "$3")" -gt "$2" ]
}

# kalder on the demo installation played by real keys: "NEW GAME" from the title, Up through Project0's
# exit, then in Project1 the hero at rest (the level's own motion I between two shots), jumped with
# Ctrl (his outline rises and comes back), walked with Up and turned with Left, each shot compared with
# the one before; Alt+X ends it.
moves_scenario() {
    write_demo --no-creature || return 1

    start_game kalder moves-kalder.out || return 1
    leave_intro moves-title window 0 1 1
    check "kalder shows its main menu" 0 "$?"
    xdotool key Return
    wait_level moves-level
    check "the level is on screen" 0 "$?"
    # The moves are played in Project1: Up walks the hero through Project0's exit. The installation has
    # no creature: its blows would knock him back, and the keys do nothing while he reels (a jump
    # pressed then is lost), and with "Automatic fight " on he turns to face it.
    walk_to_project1
    check "the hero walks into Project1" 0 "$?"
    view=640x390+0+0
    shot_until moves-project1 hero_outline_shows
    check "moves-project1: the hero shows in Project1" 0 "$?"
    # The camera still eases in behind the hero after his arrival: the rest is measured once two shots
    # 0.3 s apart differ by less than a move (10,000 pixels), at most twenty pairs.
    for _ in $(seq 1 20); do
        import -window "$window" "$out/moves-rest-a.png"
        sleep 0.3
        import -window "$window" "$out/moves-rest-b.png"
        idle=$(motion_difference "$out/moves-rest-a.png" "$out/moves-rest-b.png")
        [ "$idle" -lt 10000 ] && break
    done
    echo "      idle motion I = $idle pixels"

    # The jump lasts about two thirds of a second, shorter than a loaded machine's screenshot:
    # tools/xtop.py reads the top row of the hero's outline straight from the X server, Ctrl is struck
    # once it reads, and the highest row of the next three seconds must lie more than 10 rows above
    # the one at rest.
    rest_top=$(hero_top "$out/moves-rest-b.png")
    rm -f "$out/moves-jump.started"
    python3 "$top/tools/xtop.py" "$(printf '%d' "$window")" 3 "$out/moves-jump.started" >"$out/moves-jump.txt" &
    sampler=$!
    for _ in $(seq 1 100); do
        [ -e "$out/moves-jump.started" ] && break
        sleep 0.1
    done
    tap Control_L
    wait "$sampler"
    rm -f "$out/moves-jump.started"
    read -r jump_top _ samples <"$out/moves-jump.txt"
    import -window "$window" "$out/moves-jump.png"
    check "moves-jump: the hero rises (his top from row $rest_top to ${jump_top:-none} in ${samples:-no} pictures)" yes \
        "$([ "${jump_top:-999}" -lt $((rest_top - 10)) ] && echo yes || echo no)"
    shot_until moves-landed hero_top_near "$rest_top"
    check "moves-landed: the hero stands again (his top at row $(hero_top "$out/moves-landed.png"), $rest_top before)" 0 "$?"

    xdotool keydown Up
    sleep 2
    xdotool keyup Up
    sleep 1
    import -window "$window" "$out/moves-walked.png"
    walked=$(motion_difference "$out/moves-landed.png" "$out/moves-walked.png")
    # The level never rests: its texture film, the turning crystal and the motes move (I), so a move is
    # checked against a multiple of it as well as a floor.
    check "moves-walked differs from moves-landed by more than 10000 and 3 x I ($walked)" yes \
        "$([ "$walked" -gt 10000 ] && [ "$walked" -gt $((3 * idle)) ] && echo yes || echo no)"

    xdotool keydown Left
    sleep 1
    xdotool keyup Left
    sleep 0.5
    import -window "$window" "$out/moves-turned.png"
    turned=$(motion_difference "$out/moves-walked.png" "$out/moves-turned.png")
    check "moves-turned differs from moves-walked by more than 10000 ($turned)" yes \
        "$([ "$turned" -gt 10000 ] && echo yes || echo no)"

    # Every shot shows the floor's checker across a row near the bottom of the 3D view.
    for shot in rest-a rest-b jump landed walked turned; do
        check_row_lit "moves-$shot" floor 0 640 $((480 * 13 / 16))
    done

    quit_chord "$pid"
    check "kalder ends with status 0 on Alt+X" 0 "$status"
    echo "pictures in $out: moves-*.png"
    [ "$fails" -eq 0 ]
}

# A game whose X server goes away ends at once with one line and a non-zero status, never spinning:
# at the title, in the level, and with the error box of a missing file up. Each run starts an X server
# of its own and ends it under the program.
lost_display_scenario() {
    write_demo || return 1
    rm -rf "$out/lost-display"
    "$top/build/release/tools/mkdemo/mkdemo" "$out/lost-display" >/dev/null || return 1
    for step in title level error-box; do
        inst=$out
        if [ "$step" = error-box ]; then
            inst=$out/lost-display
            rm -f "$inst/drives/C/VORN/KALDER/DATA/3DC/DIALOG.DRD"
        fi
        exec 5>"$out/lost-display.fd"
        Xvfb -displayfd 5 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
        xpid=$!
        exec 5>&-
        for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
            [ -s "$out/lost-display.fd" ] && break
            sleep 0.25
        done
        display=:$(cat "$out/lost-display.fd")
        (cd "$inst" && DISPLAY=$display exec "$top/build/release/programs/kalder") \
            >"$out/lost-display-$step.out" 2>"$out/lost-display-$step.err" &
        pid=$!
        case "$step" in
        title)
            DISPLAY=$display timeout 10 xdotool search --sync --name '^Kalder$' >/dev/null
            sleep 1
            ;;
        level)
            window=$(DISPLAY=$display timeout 10 xdotool search --sync --name '^Kalder$' | head -n 1)
            DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
            sleep 1
            DISPLAY=$display xdotool key space
            sleep 0.7
            DISPLAY=$display xdotool key Return
            sleep 3
            ;;
        error-box)
            up=no
            for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
                if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Error": '; then
                    up=yes
                    break
                fi
                sleep 0.5
            done
            check "the error box of the missing file is up" yes "$up"
            ;;
        esac
        kill -9 "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
        # The program has a second to notice and end.
        ended=no
        for _ in 1 2 3 4 5 6 7 8; do
            if ! kill -0 "$pid" 2>/dev/null; then
                ended=yes
                break
            fi
            sleep 0.25
        done
        check "$step: kalder ends within 2 s of losing its display" yes "$ended"
        if [ "$ended" = yes ]; then
            wait "$pid"
            status=$?
        else
            kill -9 "$pid" 2>/dev/null
            wait "$pid"
            status=killed
        fi
        check "$step: kalder's status is 1" 1 "$status"
        # The error box runs in a process of its own, which says it too.
        check "$step: kalder says why" yes \
            "$(grep -qx 'Kalder: the connection to the display was lost' "$out/lost-display-$step.err" && echo yes || echo no)"
    done
    rm -f "$out/lost-display.fd"
    [ "$fails" -eq 0 ]
}

# How many pixels of two screenshots differ.
pixels_differ() { # png, png
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}

# kshow ripple in its window over the demo's menu picture: a screenshot once it shows, one after "5"
# pressed three times (three drops) and one after "7" (drops along a circle); each differs from the one
# before by more than 1,000 pixels. Escape ends kshow with status 0.
ripple_scenario() {
    write_demo || return 1
    "$top/build/release/tools/kshow/kshow" ripple "$out" >"$out/ripple.log" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kshow ripple opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
    sleep 1
    import -window "$window" "$out/ripple-start.png"
    for _ in 1 2 3; do
        xdotool key 5
        sleep 0.15
    done
    sleep 0.3
    import -window "$window" "$out/ripple-drops.png"
    xdotool key 7
    sleep 1.5
    import -window "$window" "$out/ripple-circle.png"
    check "the picture shows (a sky pixel at (100, 50) is blue)" yes "$(raw_colour "$out/ripple-start.png" 100 50 |
        awk '{ print ($3 > $1 + 60) ? "yes" : "no" }')"
    drops=$(pixels_differ "$out/ripple-start.png" "$out/ripple-drops.png")
    circle=$(pixels_differ "$out/ripple-drops.png" "$out/ripple-circle.png")
    echo "pixels changed: $drops by the three drops, $circle by the circle"
    check "three drops change more than 1,000 pixels" yes "$([ "$drops" -gt 1000 ] && echo yes || echo no)"
    check "the circle changes more than 1,000 pixels" yes "$([ "$circle" -gt 1000 ] && echo yes || echo no)"
    xdotool key Escape
    wait_end "$pid"
    check "kshow ripple ends with status 0 on Escape" 0 "$status"
    check "kshow ripple reports the circle's mode" 1 "$(sed -n 's/.*mode \([0-9]*\)$/\1/p' "$out/ripple.log")"
    echo "pictures in $out: ripple-*.png"
    [ "$fails" -eq 0 ]
}

# The replay in kalder's window: the committed key script recorded headless (kdev replay record), then
# played back in the game's window by kshow replay once the title's "NEW GAME" has loaded the level: a
# screenshot of the level with the blinking replay indicator lit at (565, 10), and kshow ending by
# itself with status 0 once the playback has stopped.
replay_scenario() {
    write_demo || return 1
    "$top/build/release/tools/kdev/kdev" replay record "$out" --keys "$top/tests/world/replay-demo.keys" \
        --frames 600 >"$out/replay-record.out" 2>&1
    check "kdev replay record writes the replay" 0 "$?"
    (cd "$out" && exec "$top/build/release/tools/kshow/kshow" replay .) >"$out/replay-kshow.out" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kshow replay opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Return
    # The indicator blinks over the black sky at the top right: shots until one shows it.
    shown=no
    for _ in $(seq 1 100); do
        import -window "$window" "$out/replay-kshow.png"
        lit=$(convert "$out/replay-kshow.png" -crop 60x40+565+10 +repage -format "%[fx:int(255*maxima)]" info:)
        if [ "$lit" -gt 48 ] && [ "$(colour "$out/replay-kshow.png" 320 $((480 * 13 / 16)))" != 0,0,0 ]; then
            shown=yes
            break
        fi
        sleep 0.1
    done
    check "replay-kshow: the level with the replay indicator" yes "$shown"
    check_row_lit replay-kshow floor 0 640 $((480 * 13 / 16))
    # 600 frames at the game's pace, then the way back to the title: at most a minute.
    for _ in $(seq 1 240); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    wait_end "$pid"
    check "kshow replay ends with status 0 once the playback has stopped" 0 "$status"
    check "kshow replay reports the playback's end" yes \
        "$(grep -q '^replay stopped at frame' "$out/replay-kshow.out" && echo yes || echo no)"
    echo "pictures in $out: replay-kshow.png"
    [ "$fails" -eq 0 ]
}

# The first run of the saves scenario, after its automatic save: the hero walks away, L opens the load
# list on "Level 0" and Return brings the level back to its start; then Up to the demo's locked save,
# Tab unlocks it and Return loads it, its spells in the HUD's hand slots and in the spells panel.
saves_load_list() {
    import -window "$window" "$out/saves-start.png"
    xdotool keydown Up
    sleep 2
    xdotool keyup Up
    sleep 1
    import -window "$window" "$out/saves-walked.png"
    walked=$(shot_difference "$out/saves-start.png" "$out/saves-walked.png")
    check "saves-walked differs from saves-start by more than 10000 ($walked)" yes \
        "$([ "$walked" -gt 10000 ] && echo yes || echo no)"

    rows=240x190+390+100
    xdotool key l
    shot_until saves-load-list box_lit "$rows"
    check "saves-load-list: the rows box is not all black" 0 "$?"
    check "saves-load-list: the thumbnail box is not all black" 0 "$(box_lit 64x64+290+362 "$out/saves-load-list.png"; echo $?)"
    xdotool key Return
    # The row blinks for 31 draws, the menu fades out and the level loads again. Where the hero stands
    # shows in the floor's checker below the water (y 320..420), clear of the level's film, water and
    # arrows. The demo's flickering lights shade the whole floor differently from one shot
    # to the next, each pixel by less than a tenth: that is left out.
    shot_until saves-loaded back_at_start
    check "saves-loaded: the level shows again" 0 "$?"
    back=$(floor_difference "$out/saves-start.png" "$out/saves-loaded.png")
    away=$(floor_difference "$out/saves-walked.png" "$out/saves-loaded.png")
    echo "      saves-loaded's floor: $back pixels from saves-start's, $away from saves-walked's"
    check "saves-loaded: the hero back at the start (10 x $back below $away)" yes \
        "$([ $((10 * back)) -lt "$away" ] && echo yes || echo no)"

    xdotool key l
    shot_until saves-list-again box_lit "$rows"
    xdotool key Up
    shot_until saves-demo-items box_differs "$out/saves-list-again.png" "$rows"
    check "saves-demo-items: Up moves to the demo's save" 0 "$?"
    xdotool key Tab
    # "Game not locked " under the rows.
    shot_until saves-unlocked box_differs "$out/saves-demo-items.png" 280x50+354+372
    check "saves-unlocked: the text under the rows changed (\"Game not locked \")" 0 "$?"
    xdotool key Return
    hands=98x48+480+430
    shot_until saves-demo-loaded demo_items_loaded "$hands"
    check "saves-demo-loaded: the level and the hand slots show the demo save's spells" 0 "$?"

    # Tab opens the spells panel on the save's four spells ("feu", "arc", "guerison", "spirit"): Down
    # steps through them, each showing its own description ("Spell 1", "Spell 2", "Spell 4", "Spell 8");
    # a fourth Down finds no fifth spell and leaves the description as it was.
    xdotool key Tab
    shot_until saves-spells hue_is gold 82 117
    check "saves-spells: the MAGIC cell at (82, 117) is lit" 0 "$?"
    description=240x60+300+368
    previous=$out/saves-spells.png
    for step in 2 3 4; do
        xdotool key Down
        shot_until "saves-spells-$step" box_differs "$previous" "$description"
        check "saves-spells: Down shows spell $step's description" 0 "$?"
        previous=$out/saves-spells-$step.png
    done
    # Nothing comes of the last Down: what is checked is that the description, settled, stays over a
    # second.
    sleep 1
    import -window "$window" "$previous"
    xdotool key Down
    sleep 1
    import -window "$window" "$out/saves-spells-5.png"
    check "saves-spells: no fifth spell, the description stays" 0 "$(box_difference "$previous" "$out/saves-spells-5.png" "$description")"
    xdotool key Escape
    shot_until saves-spells-closed menu_closed
}

# The floor's checker below the water (y 320..420) of two screenshots: the pixels that differ by more
# than a tenth.
floor_difference() { # png a, png b
    convert "$1" -crop 640x100+0+320 +repage "$out/floor-a.png"
    convert "$2" -crop 640x100+0+320 +repage "$out/floor-b.png"
    compare -fuzz 10% -metric AE "$out/floor-a.png" "$out/floor-b.png" null: 2>&1 | sed 's/ .*//'
    rm -f "$out/floor-a.png" "$out/floor-b.png"
}

# Whether the load has brought the hero back to where saves-start shows him (the check's own test).
back_at_start() { # png
    menu_closed "$1" && hud_shows "$1" || return 1
    back=$(floor_difference "$out/saves-start.png" "$1")
    away=$(floor_difference "$out/saves-walked.png" "$1")
    [ $((10 * back)) -lt "$away" ]
}

# Whether the in-game menu has closed: its ring's first cell (82, 117) is gone, the level's black sky
# there again.
menu_closed() { # png
    hue_is black 82 117 "$1"
}

# Whether the demo save has loaded: the menu gone, the level with its HUD, and the hand slots other
# than saves-loaded's.
demo_items_loaded() { # hand slots box, png
    menu_closed "$2" && hud_shows "$2" && box_differs "$out/saves-loaded.png" "$1" "$2"
}

# From the intro to the title's save list: the main menu, Right goes to "LOAD A GAME" and Return
# opens the list.
title_load_list() {
    leave_intro title-menu window 0 1 1 || return 1
    xdotool key Right
    shot_until title-load-cell hue_is gold 146 117 || return 1
    xdotool key Return
    shot_until title-list box_lit 240x190+390+100
}

# A run that loads from the title: Right to "LOAD A GAME", Return opens the list, Return loads the
# newest save and the level shows. Alt+X waits for the level: until the game frame runs, the title's
# closing rounds read the keys, and a chord pressed and released in them is gone.
saves_title_load() {
    start_game kalder saves-kalder-title.out "$saves" || return 1
    title_load_list
    check "saves-title-list: the rows box is not all black" 0 "$?"
    cp "$out/title-list.png" "$out/saves-title-list.png"
    xdotool key Return
    wait_level saves-title-loaded
    check "saves-title-loaded: the level and its HUD show" 0 "$?"
    check_row_lit saves-title-loaded floor 0 640 $((480 * 13 / 16))
    quit_chord "$pid"
    check "the title's load run ends with status 0 on Alt+X" 0 "$status"
}

# Whether kdev saves lists the slot line given (its output left in $out/<file>).
saves_list() { # file, slot line pattern
    "$kdev" saves "$saves" >"$out/$1" 2>&1
    grep -q "$2" "$out/$1"
}

# kalder in an installation of its own (build/demo/saves, written afresh, so that a person's saves in
# build/demo stay as they are): a new game saves itself as "Level 0" when its scene starts, beside the
# demo's own locked slot; the first run loads both saves from the in-game menu's list; a second new
# game rewrites that slot instead of adding one; a third run loads from the title.
saves_scenario() {
    out=$top/build/demo
    saves=$out/saves
    mkdir -p "$out"
    rm -rf "$saves"
    # Without the creature: it would reach the hero before a slow screenshot caught the start.
    "$top/build/release/tools/mkdemo/mkdemo" --no-creature "$saves" >/dev/null || return 1
    game=$saves/drives/C/VORN/KALDER/DATA/GAME
    kdev=$top/build/release/tools/kdev/kdev

    for run in 1 2; do
        touch "$out/saves-marker"
        start_game kalder "saves-kalder-$run.out" "$saves" || return 1
        leave_intro "saves-title-$run" window 0 1 1
        check "run $run: kalder shows its main menu" 0 "$?"
        xdotool key Return
        wait_level "saves-level-$run"
        check "run $run: the level is on screen" 0 "$?"
        # The scene start writes the slot: the wait is for the game file written in this run.
        saved=no
        for _ in $(seq 1 "$wait_limit"); do
            if [ "$game/game1.dat" -nt "$out/saves-marker" ] && saves_list "saves-$run.txt" '^slot 1 "Level 0" unlocked stamp 2 '; then
                saved=yes
                break
            fi
            sleep 1
        done
        check "run $run: the scene start saved the game" yes "$saved"
        if [ "$run" = 1 ]; then
            for file in game.dat:340 game1.dat:11388 game1.ico:8192; do
                check "${file%%:*} holds ${file#*:} bytes" "${file#*:}" "$(stat -c %s "$game/${file%%:*}" 2>/dev/null)"
            done
            check "slot 0: Demo items, locked, stamp 1" yes \
                "$(grep -q '^slot 0 "Demo items" locked stamp 1 ' "$out/saves-1.txt" && echo yes || echo no)"
            check "slot 1: Level 0, stamp 2" yes \
                "$(grep -q '^slot 1 "Level 0" unlocked stamp 2 ' "$out/saves-1.txt" && echo yes || echo no)"
            "$kdev" saves "$saves" --png "$out" >/dev/null 2>&1
            check "slot1.png at (32, 32) is not black" yes \
                "$([ "$(colour "$out/slot1.png" 32 32)" != 0,0,0 ] && echo yes || echo no)"
            saves_load_list
        else
            check "run 2: two slots used" 2 "$(grep -c '^slot [0-9] "[^"][^"]*" [a-z]* stamp ' "$out/saves-2.txt")"
            check "run 2: slot 1 Level 0 rewritten, stamp 2 after the sort" yes \
                "$(grep -q '^slot 1 "Level 0" unlocked stamp 2 ' "$out/saves-2.txt" && echo yes || echo no)"
            check "run 2: no third slot" yes \
                "$(grep -q '^slot 2 "" unlocked stamp 0 ' "$out/saves-2.txt" && echo yes || echo no)"
        fi
        quit_chord "$pid"
        check "run $run: kalder ends with status 0 on Alt+X" 0 "$status"
        if [ "$run" = 1 ]; then
            "$kdev" saves "$saves" >"$out/saves-1-after.txt" 2>&1
            check "run 1: Demo items unlocked by Tab in the list" yes \
                "$(grep -q '^slot [0-9] "Demo items" unlocked ' "$out/saves-1-after.txt" && echo yes || echo no)"
        fi
    done
    rm -f "$out/saves-marker"
    saves_title_load

    echo "tables in $out: saves-1.txt, saves-1-after.txt, saves-2.txt; thumbnails slot0.png, slot1.png;"
    echo "pictures saves-start, -walked, -load-list, -loaded, -demo-items, -unlocked, -demo-loaded, -spells,"
    echo "-spells-2..5, -title-list, -title-loaded"
    [ "$fails" -eq 0 ]
}

# Pixels that differ between the same box of two screenshots.
box_difference() { # png a, png b, geometry WxH+X+Y
    convert "$1" -crop "$3" +repage "$out/box-a.png"
    convert "$2" -crop "$3" +repage "$out/box-b.png"
    shot_difference "$out/box-a.png" "$out/box-b.png"
    rm -f "$out/box-a.png" "$out/box-b.png"
}

# kalder on the demo installation: the title's "OPTIONS" opened with Return, its shadow and volume
# rows flipped (the row box changes each time), Escape back to the ring, "NEW GAME" into the level,
# then L opens the in-game menu over the darkened frame and Escape closes it; Alt+X ends it.
options_scenario() {
    write_demo || return 1

    start_game kalder options-kalder.out || return 1
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Left
    sleep 0.4
    xdotool key Return
    sleep 0.5
    rows=200x110+390+90
    import -window "$window" "$out/options-rows.png"
    lit=$(convert "$out/options-rows.png" -crop "$rows" +repage -format "%[fx:int(255*maxima)]" info:)
    check "options-rows: the row box (390..600, 90..200) is not all black" yes "$([ "$lit" -gt 16 ] && echo yes || echo no)"
    xdotool key Return
    sleep 0.4
    import -window "$window" "$out/options-shadow.png"
    shadow=$(box_difference "$out/options-rows.png" "$out/options-shadow.png" "$rows")
    check "options-shadow: the row box differs from options-rows ($shadow)" yes "$([ "$shadow" -gt 0 ] && echo yes || echo no)"
    xdotool key Down
    sleep 0.2
    xdotool key Down
    sleep 0.2
    xdotool key Return
    sleep 0.4
    import -window "$window" "$out/options-volume.png"
    volume=$(box_difference "$out/options-shadow.png" "$out/options-volume.png" "$rows")
    check "options-volume: the row box differs from options-shadow ($volume)" yes "$([ "$volume" -gt 0 ] && echo yes || echo no)"

    xdotool key Escape
    sleep 0.4
    import -window "$window" "$out/options-ring.png"
    check "options-ring: the OPTIONS cell at (82, 181) is lit" gold "$(hue "$out/options-ring.png" 82 181)"
    xdotool key Right
    sleep 0.4
    xdotool key Return
    sleep 1
    wait_level options-game
    check "options-game: the level is on screen" 0 "$?"

    xdotool key l
    sleep 0.5
    import -window "$window" "$out/options-menu-open.png"
    opened=$(shot_difference "$out/options-game.png" "$out/options-menu-open.png")
    check "options-menu-open differs from options-game ($opened)" yes "$([ "$opened" -gt 0 ] && echo yes || echo no)"
    # The first Escape leaves the load list L opens on, the second the menu.
    xdotool key Escape
    sleep 0.4
    xdotool key Escape
    sleep 0.5
    import -window "$window" "$out/options-menu-closed.png"
    closed=$(shot_difference "$out/options-menu-open.png" "$out/options-menu-closed.png")
    check "options-menu-closed differs from options-menu-open ($closed)" yes "$([ "$closed" -gt 0 ] && echo yes || echo no)"

    xdotool keydown Alt_L keydown x
    sleep 0.2
    xdotool keyup x keyup Alt_L
    wait_end "$pid"
    check "kalder ends with status 0 on Alt+X" 0 "$status"
    echo "pictures in $out: options-*.png"
    [ "$fails" -eq 0 ]
}

# The objects, boxes and links in use in Project0 of a kalder.dat ("3 5 1"), decoded from the file's
# layout: the 1024-byte offset table, then each record packed with its zero runs as (0, count) pairs.
project0_in_use() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
start, end = struct.unpack_from("<2i", data, 0)
packed = data[1024 + start:1024 + end]
record = bytearray()
i = 0
while i < len(packed):
    if packed[i] != 0:
        record.append(packed[i])
        i += 1
    elif i + 1 < len(packed):
        record.extend(bytes(packed[i + 1]))
        i += 2
    else:
        break
record.extend(bytes(max(0, 8704 - len(record))))
objects = sum(record[1536 + 192 * e + 52] & 1 for e in range(16))
boxes = sum(record[4608 + 256 * z + 236] & 1 for z in range(12))
links = sum(record[512 + 128 * x + 24] & 1 for x in range(8))
print(objects, boxes, links)
PY
}

# The level editor in kshow's window (kshow edit): once "NEW GAME" has loaded the level and the editor
# is entered, its title "Kalder Editor" lights the corner where the game shows its black sky; a click
# on the panel's row opens its toggle row; S opens
# the object picker (its rows light the region below the title); a click on its second row and one on
# the title line edit that object, X stores it; the clipboards by kshow's own keys for the codes no
# window key sends: Insert and Delete copy the project and paste it over itself, F7 and F8 copy the
# object and paste it as a new one, Left and F9 a box, Page Down and Page Up a link; Shift+P, struck
# three ways, writes three captures of the frame on the disc; closing the window saves the database
# ("Database saved", kalder.dat newer than before, with one more object, box and link in use in
# Project0) and kshow ends with status 0.
editor_scenario() {
    write_demo || return 1
    database=$out/drives/D/kalder.dat
    before=$(stat -c %Y "$database")
    in_use_before=$(project0_in_use "$database")
    sleep 1
    (cd "$out" && exec "$top/build/release/tools/kshow/kshow" edit .) >"$out/editor-kshow.out" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        check "kshow edit opens its window" yes no
        kill "$pid" 2>/dev/null
        return 1
    fi
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Return
    for _ in $(seq 1 100); do
        grep -q '^editor entered' "$out/editor-kshow.out" && break
        sleep 0.1
    done
    check "kshow edit enters the editor" yes "$(grep -q '^editor entered' "$out/editor-kshow.out" && echo yes || echo no)"
    sleep 0.5
    import -window "$window" "$out/editor-idle.png"
    title=$(convert "$out/editor-idle.png" -crop 120x16+20+12 +repage -format "%[fx:int(255*maxima)]" info:)
    echo "title region's brightest channel: $title"
    check "editor-idle: the title lights the sky's corner" yes "$([ "$title" -gt 48 ] && echo yes || echo no)"
    # The panel: a click on its row "Kalder Editor" (y 34..43 of the frame, read 6 lower) opens it, and
    # the toggle row "Exit To DOS" shows under it.
    xdotool mousemove --window "$window" 40 38 mousedown 1
    sleep 0.3
    xdotool mouseup 1 mousemove --window "$window" 400 300
    sleep 0.5
    import -window "$window" "$out/editor-panel.png"
    toggle=$(convert "$out/editor-idle.png" "$out/editor-panel.png" -crop 160x14+20+40 +repage \
        -compose difference -composite -format "%[fx:int(255*maxima)]" info:)
    echo "toggle row region's largest difference: $toggle"
    check "editor-panel: the toggle row shows" yes "$([ "$toggle" -gt 48 ] && echo yes || echo no)"
    xdotool key s
    sleep 0.5
    import -window "$window" "$out/editor-pick-object.png"
    rows=$(convert "$out/editor-idle.png" "$out/editor-pick-object.png" -crop 400x110+0+35 +repage \
        -compose difference -composite -format "%[fx:int(255*maxima)]" info:)
    echo "rows region's largest difference: $rows"
    check "editor-pick-object: the picker's rows show" yes "$([ "$rows" -gt 48 ] && echo yes || echo no)"
    # The second row lies at y 54..63 of the frame, the title line at y 24 and above (the picker reads
    # the pointer 6 lower); each button held over a few frames.
    xdotool mousemove --window "$window" 100 56 mousedown 1
    sleep 0.3
    xdotool mouseup 1 mousemove --window "$window" 100 15 mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
    xdotool key x
    sleep 0.5
    import -window "$window" "$out/editor-stored.png"
    for key in Insert Delete F7 F8 Left F9 Next Prior; do
        xdotool key "$key"
        sleep 0.3
    done
    # Shift+P captures the next frame into the disc's DATA\TGA, numbered from 0000: Shift and P at one
    # instant (one round of the game), at xdotool's own pace (Shift may be let go in P's round), and
    # Shift held while P is tapped. P also pauses the game, as it does in play; nothing checked after
    # this depends on it.
    tga=$out/drives/D/DATA/TGA
    rm -f "$tga"/sc1_*.tga
    n=0
    for how in "at one instant" "at xdotool's pace" "with Shift held"; do
        case "$how" in
        "at one instant") xdotool key --delay 0 shift+p ;;
        "at xdotool's pace") xdotool key shift+p ;;
        *)
            xdotool keydown shift
            sleep 0.2
            xdotool key p
            sleep 0.2
            xdotool keyup shift
            ;;
        esac
        sleep 0.5
        size=$(stat -c %s "$tga/sc1_000$n.tga" 2>/dev/null || echo 0)
        echo "capture sc1_000$n.tga: $size bytes"
        check "Shift+P $how writes sc1_000$n.tga of 18 + 640 x 480 x 3 bytes" $((18 + 640 * 480 * 3)) "$size"
        [ "$size" -gt 0 ] && n=$((n + 1))
    done
    check "the capture reads as a 640x480 picture" 640x480 \
        "$(convert "$tga/sc1_0000.tga" "$out/editor-capture.png" 2>/dev/null && identify -format %wx%h "$out/editor-capture.png")"
    python3 "$top/tools/xclose.py" "$(printf '%d' "$window")"
    wait_end "$pid"
    check "kshow edit ends with status 0" 0 "$status"
    check "kshow edit reports the save" yes "$(grep -q '^Database saved' "$out/editor-kshow.out" && echo yes || echo no)"
    after=$(stat -c %Y "$database")
    check "kalder.dat was written again" yes "$([ "$after" -gt "$before" ] && echo yes || echo no)"
    set -- $in_use_before
    check "the pastes by kshow's keys stored one more object, box and link" \
        "$(($1 + 1)) $(($2 + 1)) $(($3 + 1))" "$(project0_in_use "$database")"
    echo "pictures in $out: editor-*.png"
    [ "$fails" -eq 0 ]
}

# kalder on the demo installation: "NEW GAME" into the level, then the in-game menu under real keys: L
# opens the system rows ("SYSTEM" lit), Down lights "Options", Space opens the options screen, Escape
# goes back to the rows and Escape again closes the menu; Tab opens the ring on "MAGIC", Right twice
# reaches "CONTINUE", whose Space closes the menu; L, Down, Down and Space on "Quit" end the program.
menu_scenario() {
    write_demo || return 1

    start_game kalder menu-kalder.out || return 1
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Return
    sleep 1
    wait_level menu-game
    check "menu-game: the level is on screen" 0 "$?"

    rows=130x85+290+90
    # L opens the system menu on its load list; Escape leaves the list for the rows.
    xdotool key l
    sleep 0.7
    xdotool key Escape
    sleep 0.4
    import -window "$window" "$out/menu-system.png"
    check_lit_cell menu-system 2 0 0 1 1
    lit=$(convert "$out/menu-system.png" -crop "$rows" +repage -format "%[fx:int(255*maxima)]" info:)
    check "menu-system: the row box (290..420, 90..175) is not all black" yes "$([ "$lit" -gt 16 ] && echo yes || echo no)"
    xdotool key Down
    sleep 0.4
    import -window "$window" "$out/menu-options-row.png"
    moved=$(box_difference "$out/menu-system.png" "$out/menu-options-row.png" "$rows")
    check "menu-options-row: the row box differs from menu-system ($moved)" yes "$([ "$moved" -gt 0 ] && echo yes || echo no)"
    xdotool key space
    sleep 0.4
    import -window "$window" "$out/menu-options.png"
    options=$(box_difference "$out/menu-options-row.png" "$out/menu-options.png" 210x110+390+90)
    check "menu-options: the options rows (390..600) differ from menu-options-row ($options)" yes \
        "$([ "$options" -gt 0 ] && echo yes || echo no)"
    xdotool key Escape
    sleep 0.4
    xdotool key Escape
    sleep 0.5
    import -window "$window" "$out/menu-closed.png"
    closed=$(shot_difference "$out/menu-system.png" "$out/menu-closed.png")
    check "menu-closed differs from menu-system ($closed)" yes "$([ "$closed" -gt 0 ] && echo yes || echo no)"

    xdotool key Tab
    sleep 0.7
    import -window "$window" "$out/menu-magic.png"
    check_lit_cell menu-magic 0 0 0 1 1
    xdotool key Right
    sleep 0.3
    xdotool key Right
    sleep 0.4
    import -window "$window" "$out/menu-continue.png"
    check_lit_cell menu-continue 3 0 0 1 1
    xdotool key space
    sleep 0.5
    import -window "$window" "$out/menu-continued.png"
    back=$(shot_difference "$out/menu-continue.png" "$out/menu-continued.png")
    check "menu-continued: the menu closed ($back)" yes "$([ "$back" -gt 0 ] && echo yes || echo no)"

    xdotool key l
    sleep 0.7
    xdotool key Escape
    sleep 0.4
    xdotool key Down
    sleep 0.3
    xdotool key Down
    sleep 0.3
    xdotool key space
    wait_end "$pid"
    check "kalder ends with status 0 on Quit" 0 "$status"
    echo "pictures in $out: menu-*.png"
    [ "$fails" -eq 0 ]
}

# kalder on a demo installation whose hero starts beside the "feu" gem: Ctrl picks it up into hand
# slot 0; Tab opens the in-game menu inside the spells panel, where 2 puts the gem into hand slot 1
# too; Tab back to the ring and Right to "ADVENTURE", whose grid holds no object; Escape closes the
# menu, and the HUD shows the gem in hand slot 1; Alt+X ends it.
# "red" where a pixel is the demo gem's dark red (the middle of its 32 x 32 icon, 148,24,16 as drawn),
# else "other".
gem_red() { # file x y
    raw_colour "$1" "$2" "$3" | awk '{ print ($1 > 100 && $2 < 48 && $3 < 48) ? "red" : "other" }'
}

panels_scenario() {
    out=$top/build/demo/panels
    mkdir -p "$out"
    "$top/build/release/tools/mkdemo/mkdemo" --beside-gem "$out" >/dev/null || return 1

    start_game kalder panels-kalder.out || return 1
    wait_intro window 0 1 1
    xdotool key space
    sleep 0.7
    xdotool key Return
    sleep 1
    wait_level panels-before
    check "panels-before: the level is on screen" 0 "$?"
    xdotool keydown Control_L
    sleep 0.1
    xdotool keyup Control_L
    # The pick-up, then its information on the HUD, end within 4 s.
    sleep 4
    import -window "$window" "$out/panels-game.png"
    slot0=48x48+480+430
    slot1=48x48+530+430
    picked=$(box_difference "$out/panels-before.png" "$out/panels-game.png" "$slot0")
    check "panels-game: hand slot 0 differs from panels-before ($picked)" yes "$([ "$picked" -gt 0 ] && echo yes || echo no)"
    check "panels-game: the gem's red in hand slot 0 at (496, 436)" red "$(gem_red "$out/panels-game.png" 496 436)"

    xdotool key Tab
    sleep 0.7
    import -window "$window" "$out/panels-spells.png"
    check "panels-spells: the MAGIC cell at (82, 117) is lit" gold "$(hue "$out/panels-spells.png" 82 117)"
    described=$(convert "$out/panels-spells.png" -crop 318x65+302+365 +repage -format "%[fx:int(255*maxima)]" info:)
    check "panels-spells: the description box (302..620, 365..430) is not all black" yes \
        "$([ "$described" -gt 16 ] && echo yes || echo no)"

    xdotool key 2
    sleep 0.5
    import -window "$window" "$out/panels-assigned.png"
    assigned=$(box_difference "$out/panels-spells.png" "$out/panels-assigned.png" "$slot1")
    check "panels-assigned: hand slot 1 differs from panels-spells ($assigned)" yes "$([ "$assigned" -gt 0 ] && echo yes || echo no)"
    check "panels-assigned: the gem's red in hand slot 1 at (546, 436)" red "$(gem_red "$out/panels-assigned.png" 546 436)"

    xdotool key Tab
    sleep 0.4
    xdotool key Right
    sleep 0.5
    import -window "$window" "$out/panels-adventure.png"
    check "panels-adventure: the ADVENTURE cell at (146, 117) is lit" gold "$(hue "$out/panels-adventure.png" 146 117)"
    # No object: every grid cell holds the dark "nothing" ring, grey where its rim passes (3 in from
    # the left edge of the icon, halfway down), or dim gold when its turning arc passes there as the
    # picture is taken.
    for cell in "290 65" "370 115" "530 215"; do
        x=${cell% *}
        y=${cell#* }
        rim=$(raw_colour "$out/panels-adventure.png" $((x + 3)) $((y + 16)) | awk '{
            r = $1; g = $2; b = $3
            grey = r >= 24 && r - b < 24 && b - r < 24 && r - g < 24 && g - r < 24
            arc = r - b > 40 && g - b > 30
            print (grey || arc) ? "ring" : "other"
        }')
        check "panels-adventure: a dark ring at entry ($x, $y)" ring "$rim"
    done
    xdotool key Escape
    sleep 0.5
    import -window "$window" "$out/panels-hud.png"
    kept=$(box_difference "$out/panels-game.png" "$out/panels-hud.png" "$slot1")
    check "panels-hud: hand slot 1 differs from panels-game ($kept)" yes "$([ "$kept" -gt 0 ] && echo yes || echo no)"
    check "panels-hud: the gem's red in hand slot 1 at (546, 436)" red "$(gem_red "$out/panels-hud.png" 546 436)"

    xdotool keydown Alt_L keydown x
    sleep 0.2
    xdotool keyup x keyup Alt_L
    wait_end "$pid"
    check "kalder ends with status 0 on Alt+X" 0 "$status"
    echo "pictures in $out: panels-*.png"
    [ "$fails" -eq 0 ]
}

# Pixels of a screenshot's box by colour, as "outline see-through ball": the hero's tan outline, which
# nothing else in the demo level has (the winged form neither); the stand-in's see-through blue faces,
# which take the colour of the floor and the sky behind them (blue above red by 25..80, green not
# below red); and the pale yellow of a glow ball over the scene.
figure_pixels() { # png, geometry WxH+X+Y
    box_pixels "$1" "$2" | awk '{
        r = $1; g = $2; b = $3
        if (r > 200 && g >= 165 && g <= 215 && b >= 125 && b <= 180 && r - b >= 55 && r - b <= 100) { outline++ }
        else if (b > 140 && b - r >= 25 && b - r <= 80 && g >= r) { copy++ }
        else if (r > 150 && g > 150 && r - b > 40 && g - b > 40 && r - g < 40 && g - r < 40) { ball++ }
    } END { print outline + 0, copy + 0, ball + 0 }'
}

# Whether Up has walked the spirit's stand-in away from the hero, the camera after it: its see-through
# blue on more than 1000 pixels and four times as many as before the cast, the hero's tan outline on
# less than a quarter as many (left behind the camera, or small far off), and no glow ball (whose pale
# yellow covers about 20000 pixels after the cast; Project1's mana spheres and motes show up to about
# 2000 of it). A stand-in that stays beside the hero leaves him large in the view (about 2700 pixels of
# outline to its 1200 of blue, for the whole flight); without the stand-in Project1 shows up to about
# 250 pixels of that blue (the water under the lights). At the hundred frames a second the game draws,
# the state comes about 3 s after the cast, once the camera has passed the hero, and lasts the two
# seconds or so left of the flight: shot_until_quick looks for it.
stand_in_ahead() { # see-through pixels before, png
    set -- "$1" $(figure_pixels "$2" "$view")
    [ "$3" -gt 1000 ] && [ "$3" -gt $((4 * $1)) ] && [ $((4 * $2)) -lt "$3" ] && [ "$4" -lt 4000 ]
}

# Whether the hero's tan outline shows in the 3D view (more than 100 pixels of it).
hero_outline_shows() { # png
    set -- $(figure_pixels "$1" "$view")
    [ "$1" -gt 100 ]
}

# The rows the hero's tan outline spans in the 3D view (rows 0..389), 0 without it. Unlike the count
# of its pixels, which halves where a light pales the outline out of its tan, the span only follows
# the hero's size on screen.
hero_height() { # png
    box_pixels "$1" 640x390+0+0 | awk '{
        r = $1; g = $2; b = $3
        if (r > 200 && g >= 165 && g <= 215 && b >= 125 && b <= 180 && r - b >= 55 && r - b <= 100) {
            y = int((NR - 1) / 640)
            if (top == "" || y < top) { top = y }
            if (bottom == "" || y > bottom) { bottom = y }
        }
    } END { print (top == "" ? 0 : bottom - top + 1) }'
}

# Whether the spirit's flight is over: the stand-in's see-through blue down to a quarter of what it
# showed while it walked, no glow ball, and the hero seen as before the cast, from the camera's own
# distance behind him: his outline as tall as it was, within a half and twice (while the camera
# follows the stand-in beside him, he shows far larger, or not at all).
hero_returned() { # outline's height before, see-through while steered, png
    height=$(hero_height "$3")
    set -- "$1" "$2" $(figure_pixels "$3" "$view")
    [ "$4" -lt $(($2 / 4)) ] && [ "$height" -gt $(($1 / 2)) ] && [ "$height" -lt $((2 * $1)) ] && [ "$5" -lt 4000 ]
}

# Holds Up until the hero has walked through Project0's exit into Project1: the HUD goes while the
# screen fades and the way's film plays, and comes back with Project1.
walk_to_project1() {
    # Up held on, Project1's own exit lies ahead of its start and leads back into Project0: the HUD's
    # going and coming back is read straight from the server, since a quick load fell between two
    # screenshots and the hero walked on through Project1 and back (two minutes only bound a hang).
    xdotool keydown Up
    python3 "$top/tools/xtop.py" --level-change "$(printf '%d' "$window")" 120
    walk_status=$?
    xdotool keyup Up
    return "$walk_status"
}

# The special actors in make run's installation without the sage and the creature (build/demo/special,
# written afresh): the demo save "Demo items" loaded from the title holds the spirit power in hand slot
# 2; the hero takes it through Project0's exit, and in Project1 key 3 casts it: a see-through copy of
# the hero appears beside it and Up steers the copy, the camera behind it, while the hero stands. A new
# game then walks into Project1,
# where Space takes the fight stance and a tap of Ctrl after another kicks until the charge is full: the
# hero turns into the winged form for about half a minute, then comes back.
special_scenario() {
    out=$top/build/demo/special
    rm -rf "$out"
    mkdir -p "$out"
    # Both runs are played without the sage and the creature, which follow the hero into Project1 too:
    # once near him the sage talks, its list taking Up, Down and Ctrl for as long as it is up, and the
    # creature's blows knock him back, which takes the keys for their frames (a release of key 3, or a
    # kick, among them).
    "$top/build/release/tools/mkdemo/mkdemo" --lantern --no-creature "$out" >/dev/null || return 1
    # The 3D view above the HUD's band.
    view=640x390+0+0

    start_game kalder special-spirit.out || return 1
    title_load_list
    check "the title's save list shows" 0 "$?"
    xdotool key Return
    wait_level special-level
    check "special-level: Demo items loaded, the level and its HUD show" 0 "$?"
    # The save's spells go with the hero into Project1, where the cast is played.
    walk_to_project1
    check "the hero walks into Project1 with the save's spells" 0 "$?"
    shot_until special-before hero_outline_shows
    check "special-before: the hero shows in Project1" 0 "$?"
    set -- $(figure_pixels "$out/special-before.png" "$view")
    copy_before=$2
    height_before=$(hero_height "$out/special-before.png")
    # Key 3 chooses the hand slot when it goes down and casts when it comes up: held over a frame. The
    # spirit's flight lasts 512 of the game's frames, about five seconds at the hundred frames a second
    # it draws here, loaded or not, so Up goes down at once with the cast, before any picture is taken:
    # the hero plays his cast whatever the arrows say, and the stand-in walks from its first frame, the
    # camera after it, while the hero stands. (Pressed after a picture of the stand-in, Up came after the
    # flight on a loaded machine, and walked the hero.) A glow ball round the two for half a second, then
    # the camera comes up behind the hero and passes him.
    tap 3
    xdotool keydown Up
    shot_until_quick special-steered stand_in_ahead "$copy_before"
    steered=$?
    xdotool keyup Up
    set -- $(figure_pixels "$out/special-steered.png" "$view")
    copy_steered=$2
    check "special-steered: Up walks the stand-in ahead of the hero, the camera after it (see-through $2, $copy_before before the cast; hero's outline $1)" 0 "$steered"
    # Once the flight is over the stand-in goes and the camera comes back to the hero. The flight counts
    # the game's frames: a loaded machine draws fewer of them a second, so this one wait is given two
    # minutes.
    wait_limit=120
    shot_until special-returned hero_returned "$height_before" "$copy_steered"
    returned=$?
    wait_limit=60
    set -- $(figure_pixels "$out/special-returned.png" "$view")
    check "special-returned: the flight over, the stand-in has gone and the camera shows the hero (outline $(hero_height "$out/special-returned.png") rows high, $height_before before; see-through $2)" \
        0 "$returned"
    quit_chord "$pid"
    check "the spirit run ends with status 0 on Alt+X" 0 "$status"

    start_game kalder special-form.out || return 1
    leave_intro special-title window 0 1 1
    check "kalder shows its main menu" 0 "$?"
    xdotool key Return
    wait_level special-start
    check "special-start: the level is on screen" 0 "$?"
    walk_to_project1
    check "the hero walks into Project1" 0 "$?"
    shot_until special-project1 hero_outline_shows
    check "special-project1: the hero shows in Project1" 0 "$?"
    set -- $(figure_pixels "$out/special-project1.png" "$view")
    shown=$1
    # Space takes the stance (the HUD's crossed swords light the top right corner); each kick adds to
    # the charge, which drains slowly between them. The form takes the hero's place inside a glow ball:
    # the hero's outline goes from the screen.
    tap space
    shot_until special-stance box_lit 40x40+588+5
    check "special-stance: the hero takes the fight stance" 0 "$?"
    formed=no
    for _ in $(seq 1 40); do
        tap Control_L
        sleep 0.3
        import -window "$window" "$out/special-f27.png"
        set -- $(figure_pixels "$out/special-f27.png" "$view")
        if [ "$1" -lt $((shown / 10)) ] && hud_shows "$out/special-f27.png"; then
            formed=yes
            break
        fi
    done
    formed_at=$(date +%s)
    check "special-f27: the kicks turn the hero into the winged form (outline $shown -> $1)" yes "$formed"
    # The form lasts 920 frames at the game's 30 a second: still there after 20 s, the hero back after
    # about half a minute.
    sleep 20
    import -window "$window" "$out/special-f27-flying.png"
    set -- $(figure_pixels "$out/special-f27-flying.png" "$view")
    check "special-f27-flying: 20 s later the form still flies (outline $1)" yes \
        "$([ "$1" -lt $((shown / 10)) ] && echo yes || echo no)"
    back=no
    for _ in $(seq 1 60); do
        import -window "$window" "$out/special-f27-end.png"
        set -- $(figure_pixels "$out/special-f27-end.png" "$view")
        if [ "$1" -gt $((shown / 4)) ]; then
            back=yes
            break
        fi
        sleep 0.25
    done
    lasted=$(($(date +%s) - formed_at))
    check "special-f27-end: the hero is back after about half a minute ($lasted s, outline $1)" yes \
        "$([ "$back" = yes ] && [ "$lasted" -ge 25 ] && [ "$lasted" -le 45 ] && echo yes || echo no)"
    quit_chord "$pid"
    check "the winged form's run ends with status 0 on Alt+X" 0 "$status"
    echo "pictures in $out: special-*.png"
    [ "$fails" -eq 0 ]
}

# These scenarios start their own X server: the script runs again inside one.
case "$program" in
lost-display)
    lost_display_scenario
    exit
    ;;
menu | options | saves | replay | moves | title | film-picture | prof | frame | display | ripple | editor | panels | special)
    if [ -z "${KALDER_IN_XVFB:-}" ]; then
        KALDER_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
    fi
    "$(echo "$program" | tr - _)_scenario"
    exit
    ;;
esac
demo=$top/build/demo

# Starts a kshow subcommand with its output in $out, waits for its window and gives it the focus.
start_kshow() { # subcommand
    out=$(mktemp)
    "$top/build/release/tools/kshow/kshow" "$1" >"$out" 2>&1 &
    pid=$!
    window=$(focus_kalder)
    if [ -z "$window" ]; then
        echo "no window titled Kalder"
        kill "$pid" 2>/dev/null
        exit 1
    fi
    sleep 0.5
}

if [ "$program" = controls ]; then
    start_kshow controls
    for step in "keydown Up" "sleep 0.1" "keyup Up" "sleep 0.2" "keydown Left" "sleep 1" "keyup Left" \
        "sleep 0.2" "keydown space" "sleep 0.1" "keyup space" "keydown Escape" "sleep 0.1" "keyup Escape"; do
        case "$step" in
        sleep*) $step ;;
        *) xdotool $step ;;
        esac
    done
    sleep 0.3
    python3 "$top/tools/xclose.py" "$(printf '%d' "$window")"
    wait "$pid"
    status=$?
    sed 's/^/    /' "$out"
    check "Up pressed" 1 "$(grep -c '^up 0x05$' "$out")"
    check "Up released" 1 "$(grep -c '^up 0x06$' "$out")"
    check "Left pressed, then repeated at least twice" yes "$([ "$(grep -c '^left 0x05$' "$out")" -ge 3 ] && echo yes || echo no)"
    check "Left released" 1 "$(grep -c '^left 0x06$' "$out")"
    check "Space pressed" 1 "$(grep -c '^k1 0x05$' "$out")"
    check "Escape pressed" 1 "$(grep -c '^k2 0x05$' "$out")"
    check "a time factor printed" yes "$(grep -q '^factor ' "$out" && echo yes || echo no)"
    check "kshow controls ends with status 0" 0 "$status"
    rm -f "$out"
    [ "$fails" -eq 0 ]
    exit
fi
if [ "$program" = input ]; then
    start_kshow echo
    for step in "key F3" "keydown Control_L" "key a" "keyup Control_L" "key KP_Left" "key Tab"; do
        xdotool $step
        sleep 0.1
    done
    sleep 0.3
    python3 "$top/tools/xclose.py" "$(printf '%d' "$window")"
    wait "$pid"
    keys=$(awk '$1 == "3" { sub("a=", "", $2); printf "%s ", $2 }' "$out")
    echo "key events: $keys"
    echo "tick events: $(grep -c '^;' "$out")"
    rm -f "$out"
    [ "$keys" = "0x72 0x11 0xa2 0x41 0x25 0x09 " ]
    exit
fi
"$top/build/release/tools/mkdemo/mkdemo" "$demo" >/dev/null || exit 1
cd "$demo" || exit 1
"$top/build/release/programs/$program" >"$demo/$program.out" 2>&1 &
pid=$!
window=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.5
    window=$(xwininfo -root -tree | awk '/"Kalder"/ { print $1; exit }')
    [ -n "$window" ] && break
done
if [ -z "$window" ]; then
    echo "no window titled Kalder"
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "window $window titled Kalder is open"
python3 "$top/tools/xclose.py" "$(printf '%d' "$window")"
wait "$pid"
status=$?
echo "$program ended with status $status"
[ "$status" -eq 0 ]
