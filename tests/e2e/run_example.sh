#!/usr/bin/env bash
# Runs one example answer file in a scratch directory: the program must end with status 0 and
# leave a complete report (every model block ends with its form-feed line).
set -u
bin=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$bin" < "$example" > "$work/stdout" 2> "$work/stderr")
status=$?
if [ "$status" != 0 ]; then
  echo "exit status $status"
  tail -5 "$work/stdout"
  cat "$work/stderr"
  exit 1
fi
if [ ! -s "$work/quelmar.txt" ]; then
  echo "no report written"
  exit 1
fi
models=$(sed -n 's/^\([0-9]\) models processed in this run.*/\1/p' "$work/quelmar.txt")
feeds=$(grep -c $'^\f$' "$work/quelmar.txt")
if [ -z "$models" ] || [ "$models" != "$feeds" ]; then
  echo "report has ${models:-no} models but $feeds form-feed lines"
  exit 1
fi
if ! grep -q "^Report file=quelmar.txt in QUELMAR's directory. " "$work/stdout"; then
  echo "the console does not name the report"
  exit 1
fi
exit 0
