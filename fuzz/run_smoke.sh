#!/bin/sh
# Runs a fuzzer with a fresh scratch corpus: run_smoke.sh <scratch dir> <fuzzer> <arguments...>
#
# The harnesses write their inputs as game files for every execution: their temporary drives go to
# memory (/dev/shm) where the machine has it, which makes the file harnesses several times faster,
# into a folder of this run's own that is removed afterwards (a fuzzer leaves its drives behind when
# it stops on a finding).
set -eu
scratch=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/kalder-fuzz-XXXXXX)
else
    TMPDIR=$(mktemp -d)
fi
export TMPDIR
status=0
"$@" || status=$?
rm -rf "$TMPDIR"
exit $status
