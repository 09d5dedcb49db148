#!/bin/sh
# The tools' answers to a file that is not there and to one that is not of its kind
# (tool_answers_test.sh <kdev> <mkdemo> [kshow]): every subcommand that opens a file says "not found"
# with the host path it tried and the drive map it used, and ends with 1; a file that is there keeps
# its kind's own refusal. A wrong command line gets one line on the standard error that says what was
# wrong, and ends with 1.
set -u
kdev=$1
mkdemo=$2
kshow=${3:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
"$mkdemo" "$dir/demo" >/dev/null || { echo "FAIL: mkdemo"; exit 1; }
mkdir -p "$dir/empty"
cd "$dir/demo" || exit 1
C=$dir/demo/drives/C
D=$dir/demo/drives/D
map="drives C=$C D=$D"
printf 'not any format' >"$D/DATA/junk.bin"

# Each row: the expected status, the first line of the standard error, then the arguments (| between
# them; none of them holds one).
while IFS='|' read -r status expected args; do
    [ -z "$status" ] && continue
    # The arguments are split at '|' into the positional parameters.
    old_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086
    set -- $args
    IFS=$old_ifs
    err=$("$kdev" "$@" 2>&1 >/dev/null)
    got=$?
    first=$(printf '%s\n' "$err" | head -n 1)
    if [ "$got" != "$status" ] || [ "$first" != "$expected" ]; then
        printf 'FAIL: kdev %s: status %s, expected %s\n      got      %s\n      expected %s\n' "$*" "$got" "$status" \
            "$first" "$expected"
        fails=$((fails + 1))
    fi
done <<ROWS
1|kdev: nothing.dsn: not found (tried $C/nothing.dsn; $map)|dsn|nothing.dsn
1|kdev: D:\\DATA\\3DC\\none.dsn: not found (tried $D/DATA/3DC/none.dsn; $map)|dsn|D:\\DATA\\3DC\\none.dsn|--png|$dir/png
1|kdev: D:\\none.dan: not found (tried $D/none.dan; $map)|dan|D:\\none.dan
1|kdev: D:\\none\\deeper.bf: not found (tried $D/none/deeper.bf; $map)|pack|D:\\none\\deeper.bf
1|kdev: D:\\DATA\\SOUND\\none.dat: not found (tried $D/DATA/SOUND/none.dat; $map)|fsb|D:\\DATA\\SOUND\\none.dat
1|kdev: D:\\none.3dc: not found (tried $D/none.3dc; $map)|obj|D:\\none.3dc
1|kdev: D:\\none.3di: not found (tried $D/none.3di; $map)|coll|D:\\none.3di
1|kdev: Q:\\none.hmp: not found (tried drive Q: unmapped; $map)|hmap|Q:\\none.hmp
1|kdev: data\\font\\none.spr: not found (tried $D/DATA/FONT/none.spr; $map)|spr|data\\font\\none.spr|$dir/none.png
1|kdev: data\\icone\\none.bf: not found (tried $D/DATA/ICONE/none.bf; $map)|icons|data\\icone\\none.bf|$dir/icons
1|kdev: data\\hnm\\none.hnm: not found (tried $D/DATA/HNM/none.hnm, $C/VORN/KALDER/data/hnm/none.hnm; $map)|film|data\\hnm\\none.hnm|$dir/film
1|kdev: none.inv: not found (tried $dir/demo/none.inv)|inv|none.inv
1|kdev: $dir/none: not found (tried $dir/none)|prj|$dir/none
1|kdev: kalder.dat: not found (tried $dir/empty/kalder.dat; drives D=$dir/empty)|prj|$dir/empty
1|kdev: $dir/none: not found (tried $dir/none)|level|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|zones|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|ring|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|ripple|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|trg|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|disclists|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|play|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|special|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|ai|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|fight|$dir/none
1|kdev: $dir/none: not found (tried $dir/none)|saves|$dir/none
1|kdev: D:\\none.sym: not found (tried $D/none.sym; $map)|sym|D:\\none.sym
1|kdev: no command nosuch (kdev alone lists them)|nosuch
1|kdev fx: wrong arguments (none given); usage: kdev fx <folder> [--project NAME] [--ticks N] [--burst] [--png OUT.png]|fx
1|kdev fx: wrong arguments ($dir/demo --bogus); usage: kdev fx <folder> [--project NAME] [--ticks N] [--burst] [--png OUT.png]|fx|$dir/demo|--bogus
1|kdev ring: wrong arguments ($dir/demo --frames); usage: kdev ring <folder> [--commands C,C,...] [--frames N] [--status] [--png OUT.png]|ring|$dir/demo|--frames
1|kdev disclists: wrong arguments ($dir/demo --out); usage: kdev disclists <folder> [--out DIR]|disclists|$dir/demo|--out
1|kdev ai: wrong arguments ($dir/demo --seed); usage: kdev ai <folder> [--project NAME] [--frames N] [--seed S] [--place X,Y,Z@K]...|ai|$dir/demo|--seed
1|kdev render: wrong arguments (--nothing $dir/demo); usage: kdev render <folder>; kdev render --stats; kdev render --false-colour <folder>; kdev render --anim <folder>; kdev render --light-orbit <folder>|render|--nothing|$dir/demo
1|kdev: D:\\DATA\\junk.bin: not a scene stream|dsn|D:\\DATA\\junk.bin
1|kdev: D:\\DATA\\junk.bin: not a container|dan|D:\\DATA\\junk.bin
1|Film D:\\DATA\\junk.bin: too short to be a film|film|D:\\DATA\\junk.bin|$dir/film
231|[Error] D:\\DATA\\junk.bin is not a valid file|pack|D:\\DATA\\junk.bin
ROWS

# Saves and replays that are no plain file: a folder or a pipe is refused at once with 1 (a timeout
# would show a wait), and a replay whose position is not a number is refused as the game refuses it.
mkdir -p "$dir/folder"
mkfifo "$dir/pipe"
python3 - "$dir/nan.bin" <<'EOF2'
import struct, sys
record = bytearray(112)
struct.pack_into('<3d', record, 80, 0.0, float('nan'), 0.0)
open(sys.argv[1], 'wb').write(struct.pack('<i', 1) + record)
EOF2
"$mkdemo" "$dir/saves" >/dev/null || { echo "FAIL: mkdemo"; exit 1; }
G=$dir/saves/drives/C/VORN/KALDER/DATA/GAME
answer() {
    status=$1
    expected=$2
    shift 2
    err=$(timeout 60 "$kdev" "$@" 2>&1 >/dev/null)
    got=$?
    first=$(printf '%s\n' "$err" | head -n 1)
    if [ "$got" != "$status" ] || [ "$first" != "$expected" ]; then
        printf 'FAIL: kdev %s: status %s, expected %s\n      got      %s\n      expected %s\n' "$*" "$got" "$status" \
            "$first" "$expected"
        fails=$((fails + 1))
    fi
}
answer 1 "kdev replay show: $dir/folder: a folder, not a file" replay show "$dir/folder"
answer 1 "kdev replay show: $dir/pipe: not a plain file" replay show "$dir/pipe"
answer 1 "kdev replay show: $dir/nan.bin: not a replay the game plays" replay show "$dir/nan.bin"
answer 1 "kdev inv: $dir/folder: a folder, not a file" inv "$dir/folder"
answer 1 "kdev inv: $dir/pipe: not a plain file" inv "$dir/pipe"
mv "$G/game0.dat" "$G/game0.keep"
mkfifo "$G/game0.dat"
answer 1 "kdev saves: $G/game0.dat: not a plain file" saves "$dir/saves"
rm "$G/game0.dat"
mkdir "$G/game0.dat"
answer 1 "kdev saves: $G/game0.dat: a folder, not a file" saves "$dir/saves"
rmdir "$G/game0.dat"
mv "$G/game0.keep" "$G/game0.dat"
mv "$G/game.dat" "$G/game.keep"
mkfifo "$G/game.dat"
answer 1 "kdev saves: $G/game.dat: not a plain file" saves "$dir/saves"
rm "$G/game.dat"
mkdir "$G/game.dat"
answer 1 "kdev saves: $G/game.dat: a folder, not a file" saves "$dir/saves"
rmdir "$G/game.dat"
mv "$G/game.keep" "$G/game.dat"

# kdev play --save into a folder where no game file can be written (each one's temporary name taken
# by a folder, which holds for every user): the save stops after the game file, says so and ends with
# 1; nothing in the folder changed.
for n in 0 1 2 3 4 5 6 7 8 9; do mkdir "$G/game$n.dat.tmp"; done
before=$(cd "$G" && find . -type f -exec cksum {} + | sort)
out=$(timeout 600 "$kdev" play "$dir/saves" --frames 50 --save Run@40 2>&1)
status=$?
[ "$status" = 1 ] || { echo "FAIL: kdev play --save into a folder that takes no game ended with $status: $out"; fails=$((fails + 1)); }
printf '%s\n' "$out" | grep -qxF 'kdev play: the game file of "Run" cannot be written: nothing more is written' ||
    { echo "FAIL: kdev play --save did not say the save failed: $out"; fails=$((fails + 1)); }
after=$(cd "$G" && find . -type f -exec cksum {} + | sort)
[ "$before" = "$after" ] || { echo "FAIL: kdev play --save changed the folder: $before / $after"; fails=$((fails + 1)); }

# Without any drive map the answer says so.
err=$(cd "$dir/empty" && env -u KALDER_DRIVES "$kdev" dsn nothing.dsn 2>&1 >/dev/null)
[ "$err" = "kdev: nothing.dsn: not found (tried no drive; drives none (KALDER_DRIVES unset and no ./drives folder))" ] ||
    { echo "FAIL: kdev dsn without a drive map: $err"; fails=$((fails + 1)); }

# kshow: a track past the disc's last, and wrong command lines.
if [ -n "$kshow" ]; then
    while IFS='|' read -r expected args; do
        [ -z "$expected" ] && continue
        old_ifs=$IFS
        IFS='|'
        # shellcheck disable=SC2086
        set -- $args
        IFS=$old_ifs
        err=$(SDL_AUDIODRIVER=dummy "$kshow" "$@" 2>&1 >/dev/null)
        got=$?
        if [ "$got" != 1 ] || [ "$err" != "$expected" ]; then
            printf 'FAIL: kshow %s: status %s, expected 1\n      got      %s\n      expected %s\n' "$*" "$got" "$err" \
                "$expected"
            fails=$((fails + 1))
        fi
    done <<ROWS
kshow cd: no track 99: the disc has tracks 1 to 3|cd|99
kshow cd: no track 0: the disc has tracks 1 to 3|cd|0
kshow cd: wrong arguments (none given); usage: kshow cd <n>; kshow cd --playlist <hex> [--seconds S]|cd
kshow cd: wrong arguments (two); usage: kshow cd <n>; kshow cd --playlist <hex> [--seconds S]|cd|two
kshow: no command nosuch (kshow alone lists them)|nosuch
kshow ring: wrong arguments (none given); usage: kshow ring <folder>|ring
ROWS
fi

# kshow's sound script without the disc's bank.
if [ -n "$kshow" ]; then
    rm "$D/DATA/SOUND/FSB.DAT"
    err=$(SDL_AUDIODRIVER=dummy "$kshow" sound 2>&1 >/dev/null)
    status=$?
    [ "$status" = 1 ] && [ "$err" = "kshow: data\\sound\\fsb.dat: not found (tried $D/DATA/SOUND/fsb.dat; $map)" ] ||
        { echo "FAIL: kshow sound without the bank ended with $status: $err"; fails=$((fails + 1)); }
fi
[ "$fails" -eq 0 ] && echo "all answers as expected"
[ "$fails" -eq 0 ]
