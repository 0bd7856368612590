#!/usr/bin/env bash
# Two runs started together that write the same outputs (models.csv, refused.csv and the JSON of
# a table, from two different tables) over an older set of them (copies, so that replacing them
# takes the kernel a while, as a real older set does): the second waits for the first, both end
# with the table's status, and the set is wholly one run's, never files of both. With --no-wait the second
# either runs (the first had not begun writing, or had ended) or is refused with status 2, naming
# the file the other run is writing, and the set is again one run's. At a terminal, a run that
# waits says so. Every wait is bounded.
#   pairs.sh QUELMAR
#   QUELMAR_PAIRS=50 pairs.sh QUELMAR   50 pairs of each kind (default 8)
pairs=${QUELMAR_PAIRS:-8}
. "$(dirname "$0")/common.sh"

for tag in A B O; do
  awk -v tag=$tag 'BEGIN {
    print "name,plx,vmag,sptype"
    for (i = 0; i < 10000; ++i) printf "%s_%d,%d,1.5,B8V\n", tag, i, 10 + i % 900
    printf "%s_refused,0,1.5,G2V\n", tag
  }' > $tag.csv
done
outputs=(--csv out --json out/all.json)
files=(models.csv refused.csv all.json)
for tag in A B O; do
  rm -rf out
  "$quelmar" "${outputs[@]}" $tag.csv > /dev/null 2>&1
  mkdir -p $tag && for f in "${files[@]}"; do cp out/$f $tag/$f; done
done

# Which run's set is in out: A, B or "mixed: ...".
setof() {
  local f kinds=""
  for f in "${files[@]}"; do
    if cmp -s out/$f A/$f; then
      kinds="$kinds A"
    elif cmp -s out/$f B/$f; then
      kinds="$kinds B"
    else
      kinds="$kinds $f?"
    fi
  done
  case $kinds in
    " A A A") echo A ;;
    " B B B") echo B ;;
    *) echo "mixed:$kinds" ;;
  esac
}

declare -A sets=([A]=0 [B]=0)
refused=0 mixed=0 ran=0
for kind in wait no-wait; do
  for ((k = 0; k < pairs; ++k)); do
    case="$kind pair $k"
    rm -rf out && mkdir out && cp O/* out/
    second=()
    [ $kind = no-wait ] && second=(--no-wait)
    # Which table starts first varies, and the second starts a moment later.
    first=A other=B
    [ $((k % 2)) = 1 ] && first=B other=A
    "$quelmar" "${outputs[@]}" $first.csv > /dev/null 2> first.err &
    a=$!
    sleep "0.00$((RANDOM % 10))"
    "$quelmar" "${second[@]}" "${outputs[@]}" $other.csv > /dev/null 2> second.err &
    b=$!
    waitbounded $a 60
    [ $ended = 4 ] || fail "$case: the first run's status $ended: $(cat first.err)"
    waitbounded $b 60
    if [ $kind = no-wait ] && [ $ended = 2 ]; then
      refused=$((refused + 1))
      grep -qx "quelmar: cannot write out/[a-z.]*: another run is writing it (--no-wait)" second.err ||
        fail "$case: the refusal told $(cat second.err)"
    else
      [ $ended = 4 ] || fail "$case: the second run's status $ended: $(cat second.err)"
    fi
    set=$(setof)
    ran=$((ran + 1))
    case $set in
      A | B) sets[$set]=$((sets[$set] + 1)) ;;
      *)
        mixed=$((mixed + 1))
        fail "$case: $set"
        ;;
    esac
    left=$(leftovers out)
    [ -z "$left" ] || fail "$case: left $left"
  done
done
echo "$ran pairs: ${sets[A]} sets wholly A's, ${sets[B]} wholly B's, $mixed mixed; $refused of $pairs refused with --no-wait"
[ $refused -gt 0 ] || fail "no --no-wait run was refused in $pairs pairs"

# At a terminal (script(1) gives one), the waiting run says so once.
if command -v script > /dev/null; then
  case="a run waiting at a terminal"
  rm -rf out && mkdir out && cp O/* out/
  "$quelmar" "${outputs[@]}" A.csv > /dev/null 2>&1 &
  a=$!
  while kill -0 $a 2> /dev/null && ! compgen -G 'out/.quelmar.*.tmp' > /dev/null; do :; done
  script -qec "'$quelmar' ${outputs[*]} B.csv > /dev/null" /dev/null > terminal.out 2>&1 < /dev/null
  waitbounded $a 60
  grep -q "quelmar: waiting for another run that writes out/[a-z.]* to end" terminal.out ||
    fail "$case: the terminal showed $(head -c 300 terminal.out)"
  [ "$(setof)" = B ] || fail "$case: $(setof)"
else
  echo "skipped the terminal case: no script(1)"
fi

finish "no mixed set, no leftover"
