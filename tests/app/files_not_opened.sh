#!/bin/sh
# The program started with files it does not open names each on stderr
# with why, as soon as it runs; the window stays open, so the test ends it.
# $1: the program, $2: a folder for the test's files.
prog=$1
d=$2/files_not_opened
rm -rf "$d" && mkdir -p "$d" || exit 2
: > "$d/list.adl"
: > "$d/other.ptx"
XDG_CONFIG_HOME="$d" XDG_STATE_HOME="$d" QT_QPA_PLATFORM=offscreen \
  "$prog" "$d/list.adl" "$d/other.ptx" 2> "$d/err" &
pid=$!
i=0
while [ $i -lt 600 ] && ! grep -q "other.ptx" "$d/err"; do
  sleep 0.1
  i=$((i + 1))
done
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
grep -qxF "quarvelintor: Not opened: $d/list.adl (only .ptx, .xml and .edl files are opened from the command line or by a drop)" "$d/err" &&
  grep -qxF "quarvelintor: Not opened: $d/other.ptx (only the first file is opened)" "$d/err" && exit 0
cat "$d/err"
exit 1
