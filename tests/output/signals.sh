#!/usr/bin/env bash
# A batch of 50,000 stars under the signals a user or a shell sends it: SIGINT and SIGTERM end it
# with no temporary left; after SIGKILL the next run in those directories removes what it left;
# started under nohup (SIGHUP ignored) or in the background of a script (SIGINT ignored), the
# signal changes nothing and the batch runs to its end. The dialogue with --json and --csv under
# nohup ends normally every time. Every wait is bounded: a hang fails the test.
#   signals.sh QUELMAR EXAMPLES_DIR
examples=$(realpath "$2")
. "$(dirname "$0")/common.sh"

# The star file, written here: 50,000 stars of one kind at different distances.
awk 'BEGIN {
  for (i = 0; i < 50000; ++i)
    printf "[[star]]\nname = \"Star_%d\"\ndistance = { light-years = %d }\nmagnitude = 1.5\n" \
           "type = \"B8 V\"\nstructure = 3\nchemistry = { fit = \"metals\", Z = 0.02 }\n\n", i, 10 + i % 900
}' > s50k.toml
temporaries() { find "$work" -name '*.tmp' | wc -l; }

# Waits (at most 60 s) until the batch has begun writing: some reports under way in rd, or the
# JSON's temporary holding data.
waitstarted() {
  local tenths=0
  while [ $tenths -lt 600 ]; do
    if [ -d rd ] && [ "$(find rd -name '*.tmp' | head -200 | wc -l)" -ge 200 ]; then return 0; fi
    if [ -n "$(find . -maxdepth 1 -name 'all.json.*.tmp' -size +100k)" ]; then return 0; fi
    sleep 0.1
    tenths=$((tenths + 1))
  done
  fail "$case: the batch wrote nothing in 60 s"
}

batch=(-j 8 --report-dir rd --json all.json --csv c s50k.toml)

# Job control on: a background job keeps SIGINT and SIGQUIT at their defaults, as it would at
# a terminal.
set -m
for signal in INT TERM; do
  case="SIG$signal"
  rm -rf rd c all.json
  "$quelmar" "${batch[@]}" > /dev/null 2>&1 &
  pid=$!
  waitstarted
  kill -"$signal" "$pid"
  waitbounded "$pid" 30
  [ "$ended" = $((128 + $(kill -l "$signal"))) ] || fail "$case: status $ended"
  [ "$(temporaries)" = 0 ] || fail "$case: $(temporaries) temporaries left"
  [ -z "$(ls -A rd)" ] || fail "$case: rd holds $(ls -A rd | head -3)"
  [ ! -e all.json ] || fail "$case: all.json written"
done

case=SIGKILL
rm -rf rd c all.json
"$quelmar" "${batch[@]}" > /dev/null 2>&1 &
pid=$!
waitstarted
kill -KILL "$pid"
waitbounded "$pid" 30
[ "$ended" = 137 ] || fail "$case: status $ended"
left=$(temporaries)
[ "$left" -gt 0 ] || fail "$case: the killed batch left no temporary to remove"
# The next run writes into the same directories (one star): it removes what the killed one left.
"$quelmar" --report-dir rd --json all.json --csv c one.toml > /dev/null 2> next.err
status=$?
[ $status = 0 ] || fail "$case: the next run's status $status: $(cat next.err)"
[ "$(temporaries)" = 0 ] || fail "$case: $(temporaries) of $left temporaries left after the next run"
[ "$(ls -A rd)" = Sirius.txt ] || fail "$case: rd holds $(ls -A rd | head -3)"
echo "SIGKILL left $left temporaries; the next run removed them"
set +m

# A signal ignored at start stays ignored: the batch runs to its end. nohup ignores SIGHUP; a
# script's background job (no job control) starts with SIGINT ignored.
for signal in HUP INT; do
  case="SIG$signal ignored"
  rm -rf rd c all.json
  if [ $signal = HUP ]; then
    nohup "$quelmar" -j 8 --json all.json --csv c s50k.toml > /dev/null 2> batch.err &
  else
    "$quelmar" -j 8 --json all.json --csv c s50k.toml > /dev/null 2> batch.err &
  fi
  pid=$!
  waitstarted
  kill -"$signal" "$pid"
  waitbounded "$pid" 240
  [ "$ended" = 0 ] || fail "$case: status $ended: $(cat batch.err)"
  [ "$(temporaries)" = 0 ] || fail "$case: $(temporaries) temporaries left"
  lines=$(wc -l < c/models.csv 2> /dev/null || echo 0)
  [ "$lines" = 50001 ] || fail "$case: models.csv has $lines lines"
  tail -c 200 all.json | grep -q '}' || fail "$case: all.json is not complete"
done

# The dialogue's JSON and CSV under nohup, ten times.
case="dialogue under nohup"
for run in 1 2 3 4 5 6 7 8 9 10; do
  rm -rf c j.json quelmar.txt
  nohup "$quelmar" --json j.json --csv c < "$examples/sun.txt" > /dev/null 2> dialogue.err &
  pid=$!
  waitbounded "$pid" 30
  [ "$ended" = 0 ] || fail "$case, run $run: status $ended: $(cat dialogue.err)"
  [ -s j.json ] && [ -s c/models.csv ] || fail "$case, run $run: outputs missing"
done
[ "$(temporaries)" = 0 ] || fail "$case: $(temporaries) temporaries left"

finish "no temporary left and no hang under SIGINT, SIGTERM, SIGKILL, SIGHUP and SIGINT ignored"
