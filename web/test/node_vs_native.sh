#!/usr/bin/env bash
# Runs each session through the terminal program (build/quelmar) and through the WebAssembly
# engine under node (build-web-work/quelmar.js), each in a scratch directory of its own (with the
# session's NAME.before as the previous quelmar.txt, when there is one), and requires the same
# console output, error output, exit status, report (its date line, line 2, aside) and files left
# with their permissions. Every byte counts, the sign of a NaN ("-nan" against "nan") included.
# Usage: node_vs_native.sh NATIVE NODE_ENGINE SESSION.in...
set -u
native=$(realpath "$1")
engine=$(realpath "$2")
shift 2

# Runs one program on one session in directory $3.
run_in() {
  local program=$1 session=$2 work=$3
  mkdir -p "$work"
  if [ -f "${session%.*}.before" ]; then cp "${session%.*}.before" "$work/quelmar.txt"; fi
  (cd "$work" && "${@:4}" "$program" < "$session" > stdout 2> stderr; echo $? > status)
  if [ -f "$work/quelmar.txt" ]; then sed -i '2d' "$work/quelmar.txt"; fi
}

# Prints "ok NAME" when both runs agree, "differs NAME: ..." otherwise.
compare_one() {
  local session name work
  session=$(realpath "$1")
  name=$(basename "${session%.*}")
  [ "$session" != "${session%.txt}" ] && name="example_$name"
  work=$(mktemp -d)
  run_in "$native" "$session" "$work/native"
  run_in "$engine" "$session" "$work/node" node
  local what=""
  for file in status stdout stderr quelmar.txt; do
    if [ -e "$work/native/$file" ] || [ -e "$work/node/$file" ]; then
      cmp -s "$work/native/$file" "$work/node/$file" || what="$what $file"
    fi
  done
  # The same files left, with the same permissions.
  [ "$(cd "$work/native" && stat -c '%n %a' -- * .[!.]* 2>/dev/null)" = \
    "$(cd "$work/node" && stat -c '%n %a' -- * .[!.]* 2>/dev/null)" ] || what="$what files-left"
  if [ -z "$what" ]; then
    echo "ok $name"
  else
    echo "differs $name:$what"
    if [ -n "${QUELMAR_SHOW_DIFF:-}" ]; then
      diff -a "$work/native/stdout" "$work/node/stdout" | head -10 >&2
      diff -a "$work/native/quelmar.txt" "$work/node/quelmar.txt" | head -10 >&2
    fi
  fi
  rm -rf "$work"
}
export -f run_in compare_one
export native engine

passed=0
failed=0
while read -r verdict name rest; do
  if [ "$verdict" = ok ]; then
    passed=$((passed + 1))
  else
    echo "FAIL ${name%:}: node and native differ in $rest"
    failed=$((failed + 1))
  fi
done < <(printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} bash -c 'compare_one "$1"' _ {} | sort -k2)
# A session that gave no verdict at all (its comparison broke off) fails as well.
missing=$(($# - passed - failed))
if [ "$missing" != 0 ]; then
  echo "FAIL: $missing sessions gave no verdict"
  failed=$((failed + missing))
fi
echo "node engine vs native: $passed passed, $failed failed"
[ "$failed" = 0 ]
