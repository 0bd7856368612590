#!/usr/bin/env bash
# Runs one recorded session: feeds CASE.in to the program in a scratch directory and compares
# the console output (CASE.out), the exit status (CASE.status, default 0) and, when CASE.report
# exists, the report quelmar.txt with its date line (line 2) left out.
# With UPDATE=1 it rewrites the expected files from what the program printed.
set -u
source "$(dirname "$0")/../support/undated.sh"
bin=$(realpath "$1")
case=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -f "$case.before" ]; then cp "$case.before" "$work/quelmar.txt"; fi
(cd "$work" && "$bin" < "$case.in" > "$work/stdout" 2> "$work/stderr")
status=$?
expected_status=0
[ -f "$case.status" ] && expected_status=$(cat "$case.status")
if [ "${UPDATE:-0}" = 1 ]; then
  cp "$work/stdout" "$case.out"
  [ "$status" = 0 ] && rm -f "$case.status" || echo "$status" > "$case.status"
  if [ -f "$work/quelmar.txt" ]; then undated "$work/quelmar.txt" > "$case.report"; fi
  exit 0
fi
fail=0
if ! cmp -s "$work/stdout" "$case.out"; then
  echo "console output differs from $case.out:"
  diff -a "$case.out" "$work/stdout" | head -40
  fail=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  cat "$work/stderr"
  fail=1
fi
if [ -f "$case.report" ]; then
  if [ ! -f "$work/quelmar.txt" ]; then
    echo "no report written"
    fail=1
  elif ! undated "$work/quelmar.txt" | cmp -s - "$case.report"; then
    echo "report differs from $case.report:"
    undated "$work/quelmar.txt" | diff -a "$case.report" - | head -40
    fail=1
  fi
fi
exit $fail
