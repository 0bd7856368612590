#!/usr/bin/env bash
# Every kind of output, from the dialogue and from a star file, keeps the mode of the file it
# replaces (0640, 0600), and its owner and group where root replaces it; an ordinary user's run
# refuses a 0444 one and leaves it as it was. Each case starts from an old file and looks at it
# afterwards, and at the directory: no temporary may be left.
#   modes.sh QUELMAR EXAMPLES_DIR root   the cases as root (skipped, 77, for anyone else)
#   modes.sh QUELMAR EXAMPLES_DIR user   the cases as an ordinary user: this one, or nobody
#                                        through setpriv when run by root (77 where impossible)
set -u
quelmar=$(realpath "$1")
examples=$(realpath "$2")
who=$3

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

as=()
if [ "$who" = root ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "skipped: the root cases need root"
    exit 77
  fi
elif [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! "${as[@]}" test -x "$quelmar" 2> /dev/null; then
    echo "skipped: cannot run $quelmar as the user nobody (setpriv --reuid=65534)"
    exit 77
  fi
fi

cat > "$work/one.toml" << 'EOF_STAR'
[[star]]
name = "Sirius"
distance = { parsecs = 2.64 }
magnitude = -1.46
type = "A1 V"
structure = 3
chemistry = "population I"
EOF_STAR
chmod 644 "$work/one.toml"

# kind | arguments | the file replaced. The dialogue's cases answer with the Sun's session.
kinds=(
  "dialogue report||quelmar.txt"
  "dialogue -o|-o r.txt|r.txt"
  "dialogue --json|--json j.json|j.json"
  "dialogue --csv|--csv c|c/profiles.csv"
  "star file -o|-o b.txt ../one.toml|b.txt"
  "star file --report-dir|--report-dir rd ../one.toml|rd/Sirius.txt"
  "star file --json|--json j.json ../one.toml|j.json"
  "star file --csv|--csv c ../one.toml|c/lightcurve.csv"
)
modes=(0640 0600 0444)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for entry in "${kinds[@]}"; do
  IFS='|' read -r kind args target <<< "$entry"
  for mode in "${modes[@]}"; do
    case="$kind, old file $mode"
    dir="$work/case"
    rm -rf "$dir"
    mkdir -p "$dir/c" "$dir/rd"
    printf 'the old file\n' > "$dir/$target"
    chmod "$mode" "$dir/$target"
    # As root, the old file is another user's: the replacement must stay that user's.
    if [ "$who" = root ]; then chown 65534:65534 "$dir/$target"; fi
    if [ ${#as[@]} -gt 0 ]; then chown -R 65534:65534 "$dir" && chmod "$mode" "$dir/$target"; fi
    # shellcheck disable=SC2086
    (cd "$dir" && timeout 60 "${as[@]}" "$quelmar" $args < "$examples/sun.txt" > out 2> err)
    status=$?
    refused=0
    [ "$who" = user ] && [ "$mode" = 0444 ] && refused=1
    got=$(stat -c %a "$dir/$target")
    if [ "$refused" = 1 ]; then
      [ "$status" = 1 ] || fail "$case: status $status, not 1"
      [ "$(cat "$dir/$target")" = "the old file" ] || fail "$case: the file was replaced"
      # The dialogue tells it on the console, the command line on standard error.
      grep -q "Permission denied" "$dir/out" "$dir/err" || fail "$case: no 'Permission denied' told"
    else
      [ "$status" = 0 ] || fail "$case: status $status: $(cat "$dir/err")"
      [ "$(head -c 12 "$dir/$target")" != "the old file" ] || fail "$case: the file was not replaced"
    fi
    [ "$got" = "${mode#0}" ] || fail "$case: mode $got"
    if [ "$who" = root ]; then
      owner=$(stat -c %u:%g "$dir/$target")
      [ "$owner" = 65534:65534 ] || fail "$case: owner and group $owner"
    fi
    rm -f "$dir/out" "$dir/err"
    left=$(find "$dir" -name '*.tmp')
    [ -z "$left" ] || fail "$case: temporaries left: $left"
  done
done
if [ $failures -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every kind of output kept its mode ($who)"
