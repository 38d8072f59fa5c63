#!/bin/sh
# The program started with files it does not open names each on stderr
# with why, as soon as it runs: a file of an extension it does not open, a
# second file, a file that is not there and a folder named as a list (no
# load starts for these two, whose options and file box came first). The
# window stays open, so the test ends it.
# $1: the program, $2: a folder for the test's files.
prog=$1
d=$2/files_not_opened
rm -rf "$d" && mkdir -p "$d" || exit 2
: > "$d/list.adl"
: > "$d/other.ptx"
mkdir -p "$d/folder.edl" || exit 2

# Starts the program with the files after $1 (the name of its error file),
# waits for the line that names the last of them, and ends it.
run() {
  err=$d/$1
  shift
  for last; do :; done
  XDG_CONFIG_HOME="$d" XDG_STATE_HOME="$d" QT_QPA_PLATFORM=offscreen "$prog" "$@" 2> "$err" &
  pid=$!
  i=0
  while [ $i -lt 600 ] && ! grep -qF "$last" "$err"; do
    sleep 0.1
    i=$((i + 1))
  done
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
}

run err.types "$d/list.adl" "$d/other.ptx"
run err.missing "$d/missing.edl"
run err.folder "$d/folder.edl"
grep -qxF "quarvelintor: Not opened: $d/list.adl (only .ptx, .xml and .edl files are opened from the command line or by a drop)" "$d/err.types" &&
  grep -qxF "quarvelintor: Not opened: $d/other.ptx (only the first file is opened)" "$d/err.types" &&
  grep -qxF "quarvelintor: Not opened: $d/missing.edl (no such file)" "$d/err.missing" &&
  grep -qxF "quarvelintor: Not opened: $d/folder.edl (a folder, not a file)" "$d/err.folder" && exit 0
cat "$d"/err.*
exit 1
