#!/usr/bin/env bash
# Under the sanitizers, the random sessions with extreme values that the WebAssembly comparison
# feeds both builds (the comparison itself is left out there) run through the sanitized program:
# each must end by itself, neither killed by a signal nor with a report of AddressSanitizer,
# LeakSanitizer or UndefinedBehaviorSanitizer on its standard error, whatever the options the
# sanitizers were started with.
#   run_sanitized_sessions.sh QUELMAR SESSION_GENERATOR COUNT
set -u
quelmar=$(realpath "$1")
generator=$2
count=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sessions"
"$generator" "$work/sessions" "$count" || exit 1
sessions=("$work"/sessions/*.txt)
if [ "${#sessions[@]}" -ne "$count" ]; then
  echo "the generator wrote ${#sessions[@]} sessions, not $count"
  exit 1
fi
failed=0
for session in "${sessions[@]}"; do
  name=$(basename "$session" .txt)
  mkdir "$work/$name"
  (cd "$work/$name" && "$quelmar" < "$session" > stdout 2> stderr)
  status=$?
  if [ "$status" -ge 128 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$work/$name/stderr"; then
    echo "$name: status $status"
    head -20 "$work/$name/stderr"
    failed=1
  fi
  rm -rf "${work:?}/$name"
done
[ $failed = 0 ] && echo "$count sessions ran clean under the sanitizers"
exit $failed
