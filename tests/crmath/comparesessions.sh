#!/usr/bin/env bash
# Runs every session (answer file) on two builds of the program and compares what they print:
# console output, exit status and report (its date line, line 2, left out). A session NAME.in
# with a NAME.before beside it starts with that file as the previous report.
#   comparesessions.sh "ENGINE A" "ENGINE B" SESSION...
# An engine is a command line (e.g. "node quelmar.js"). Prints each differing line as
#   session: file: -line of A / +line of B
# and exits 1 when any session differs.
set -u
source "$(dirname "$0")/../support/undated.sh"
if [ "${1:-}" = --one ]; then
  # One session: --one ENGINE_A ENGINE_B SESSION, prints its differences.
  a=$2 b=$3 session=$4
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for side in a b; do
    mkdir "$work/$side"
    [ -f "${session%.in}.before" ] && cp "${session%.in}.before" "$work/$side/quelmar.txt"
    engine=$a
    [ $side = b ] && engine=$b
    (cd "$work/$side" && $engine < "$session" > stdout 2> stderr; echo $? > status)
    [ -f "$work/$side/quelmar.txt" ] && undated "$work/$side/quelmar.txt" > "$work/$side/report"
  done
  name=$(basename "$session")
  for file in stdout status report; do
    if [ -f "$work/a/$file" ] || [ -f "$work/b/$file" ]; then
      diff -a "$work/a/$file" "$work/b/$file" 2>&1 | sed -n "s/^\([<>]\) /\1/p" |
        sed "s/^</$name: $file: -/; s/^>/$name: $file: +/"
    fi
  done
  exit 0
fi
a=$1 b=$2
shift 2
differences=$(printf '%s\n' "$@" |
  xargs -P "$(nproc)" -I{} bash "$0" --one "$a" "$b" {})
sessions=$#
differing=$(printf '%s\n' "$differences" | sed -n 's/^\([^:]*\):.*/\1/p' | sort -u | grep -c .)
if [ -n "$differences" ]; then
  printf '%s\n' "$differences"
fi
echo "$differing of $sessions sessions differ"
[ "$differing" = 0 ]
