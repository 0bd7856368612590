#!/usr/bin/env bash
# A table of tens of thousands of rows written with --csv and --json over an older set of the
# same files, killed at random moments around the end of its run (where the files are put in
# place), and at the moment its commit begins, by SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGKILL: the set is always all old or all new.
# After the four signals that the program handles that holds at once, with nothing of the run
# left; after SIGKILL it holds once the next run in those directories has finished or undone
# the commit, and then nothing is left either. Every wait is bounded.
#   kills.sh QUELMAR
#   QUELMAR_KILLS=100 kills.sh QUELMAR   100 kills of each signal (default 4), every other one at
#                                        the first sight of the run's commit record
#   QUELMAR_KILL_ROWS=1000000            rows of the table (default 20000)
#   QUELMAR_KILL_JOBS=4                  the runs' -j (default: the program's own)
#   QUELMAR_KILL_SIGNALS="INT TERM"      the signals sent (default all five)
kills=${QUELMAR_KILLS:-4}
rows=${QUELMAR_KILL_ROWS:-20000}
jobs=${QUELMAR_KILL_JOBS:+-j $QUELMAR_KILL_JOBS}
signals=${QUELMAR_KILL_SIGNALS:-INT TERM HUP QUIT KILL}
. "$(dirname "$0")/common.sh"

# Two tables of the same size that every output file tells apart (the names, and the refused
# row that refused.csv lists).
for tag in Old New; do
  awk -v rows="$rows" -v tag=$tag 'BEGIN {
    print "name,plx,vmag,sptype"
    for (i = 0; i < rows; ++i) printf "%s_%d,%d,1.5,B8V\n", tag, i, 10 + i % 900
    printf "%s_refused,0,1.5,G2V\n", tag
  }' > $tag.csv
done
outputs=($jobs --csv out/c --json out/all.json)
files=(all.json c/models.csv c/refused.csv)

# The old set, kept under hard links: a commit moves a replaced file aside and removes it, and
# never writes into it, so out/FILE is the old set's file exactly when it is the same inode. The
# new set is known by each file's size and CRC (cksum), so that no second copy is kept (a
# million rows make some 15 GB).
declare -A newsum
for tag in Old New; do
  rm -rf out && mkdir -p out/c
  start=$(date +%s%N)
  "$quelmar" "${outputs[@]}" $tag.csv > /dev/null 2>&1
  status=$?
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ $status = 4 ] || { echo "the $tag run ended with status $status"; exit 1; }
  for f in "${files[@]}"; do
    if [ $tag = Old ]; then
      mkdir -p Old/c && ln out/$f Old/$f
    else
      newsum[$f]=$(cksum < out/$f)
    fi
  done
done
rm -rf out
echo "a run takes $elapsed ms"

# "old", "new", or "mixed: ..." for the set in out.
setstate() {
  local f kinds=""
  for f in "${files[@]}"; do
    if [ out/$f -ef Old/$f ]; then
      kinds="$kinds old"
    elif [ -f out/$f ] && [ "$(cksum < out/$f)" = "${newsum[$f]}" ]; then
      kinds="$kinds new"
    else
      kinds="$kinds $f?"
    fi
  done
  case $kinds in
    " old old old") echo old ;;
    " new new new") echo new ;;
    *) echo "mixed:$kinds" ;;
  esac
}

# Job control on: a background job keeps SIGINT and SIGQUIT at their defaults, as it would at
# a terminal (without it a script's background job starts with them ignored).
set -m
# A commit record is in out or out/c: the run is putting its files in place.
committing() { compgen -G 'out/.quelmar.*.commit' > /dev/null || compgen -G 'out/c/.quelmar.*.commit' > /dev/null; }

# The signals take turns, so that a run cut short has tried each as often.
declare -A found
recovered=0
for signal in $signals; do
  found[$signal,old]=0
  found[$signal,new]=0
  found[$signal,commit]=0
  found[$signal,ending]=0
done
for ((k = 0; k < kills; ++k)); do
  for signal in $signals; do
    case="SIG$signal kill $k"
    rm -rf out && mkdir -p out/c
    for f in "${files[@]}"; do ln Old/$f out/$f; done
    "$quelmar" "${outputs[@]}" New.csv > /dev/null 2>&1 &
    pid=$!
    if [ $((k % 2)) = 0 ]; then
      # A moment between half the run's time and a fifth past its end.
      sleep "$(awk -v ms="$elapsed" -v seed="$RANDOM$k" 'BEGIN { srand(seed); printf "%.3f", ms * (0.5 + 0.7 * rand()) / 1000 }')"
    else
      # The moment its commit record is first seen: the files are being put in place.
      while kill -0 $pid 2> /dev/null && ! committing; do :; done
    fi
    committing && found[$signal,commit]=$((found[$signal,commit] + 1))
    sent=$(date +%s%N)
    kill -$signal $pid 2> /dev/null
    waitbounded $pid 60
    # The longest time from a signal to the end of its run.
    took=$((($(date +%s%N) - sent) / 1000000))
    [ $took -le ${found[$signal,ending]} ] || found[$signal,ending]=$took
    [ $ended = 4 ] || [ $ended = $((128 + $(kill -l $signal))) ] || fail "$case: status $ended"
    if [ $signal != KILL ]; then
      left=$(leftovers out)
      [ -z "$left" ] || fail "$case: left $left"
    fi
    records=$(find out -name '*.commit' | wc -l)
    # The next run writes files of its own in both directories.
    "$quelmar" --report-dir out/c --json out/probe.json one.toml > /dev/null 2> next.err
    status=$?
    [ $status = 0 ] || fail "$case: the next run's status $status: $(cat next.err)"
    told=$(grep -c "a run killed while replacing its files" next.err)
    if [ "$records" -gt 0 ]; then
      recovered=$((recovered + 1))
      [ "$told" -ge 1 ] || fail "$case: a commit record was left and the next run told nothing"
    else
      [ "$told" = 0 ] || fail "$case: the next run told $(cat next.err)"
    fi
    rm -f out/probe.json out/c/Sirius.txt
    state=$(setstate)
    case $state in
      old | new) found[$signal,$state]=$((found[$signal,$state] + 1)) ;;
      *) fail "$case: $state" ;;
    esac
    left=$(leftovers out)
    [ -z "$left" ] || fail "$case: after the next run, left $left"
  done
  echo "round $((k + 1)) of $kills: $failures failures so far"
done
for signal in $signals; do
  echo "SIG$signal: $kills kills (${found[$signal,commit]} with a commit record in sight), ${found[$signal,old]} all old, ${found[$signal,new]} all new; the run ended at most ${found[$signal,ending]} ms after the signal"
done
echo "$recovered commits left half done were finished or undone by the next run"
finish "every set was all old or all new, and nothing was left"
