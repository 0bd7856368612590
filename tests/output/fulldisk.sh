#!/usr/bin/env bash
# A full disk is told as such: the dialogue's and a star file's JSON and CSV written into a file
# system of 16 KiB fail with "No space left on device", the old files stay, no temporary is
# left. Needs a mount namespace of its own (root); skipped (77) where there is none.
#   fulldisk.sh QUELMAR EXAMPLES_DIR
set -u
quelmar=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/full"
if ! unshare --mount true 2> /dev/null; then
  echo "skipped: no mount namespace (unshare --mount needs root)"
  exit 77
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
export quelmar examples work
unshare --mount --propagation private bash -c '
  mount -t tmpfs -o size=16k tmpfs "$work/full" || exit 77
  cd "$work" || exit 2
  failures=0
  check() {  # what, status, standard error, the old file, the file the error may name
    local what=$1 status=$2 err=$3 file=$4 named=${5:-$4}
    [ "$status" = 1 ] || { echo "FAIL: $what: status $status"; failures=$((failures + 1)); }
    grep -qx "quelmar: cannot write $named: No space left on device" <<< "$err" ||
      { echo "FAIL: $what: $err"; failures=$((failures + 1)); }
    [ "$(cat "$file")" = old ] || { echo "FAIL: $what: $file replaced"; failures=$((failures + 1)); }
    left=$(find full -name "*.tmp")
    [ -z "$left" ] || { echo "FAIL: $what: left $left"; failures=$((failures + 1)); }
  }
  echo old > full/j.json
  err=$("$quelmar" --json full/j.json < "$examples/sun.txt" 2>&1 > /dev/null)
  check "the dialogue'"'"'s --json" $? "$err" full/j.json
  err=$("$quelmar" --json full/j.json one.toml 2>&1 > /dev/null)
  check "a star file'"'"'s --json" $? "$(sed "s/; no file was replaced//" <<< "$err")" full/j.json
  mkdir -p full/c && echo old > full/c/profiles.csv
  err=$("$quelmar" --csv full/c < "$examples/sun.txt" 2>&1 > /dev/null)
  check "the dialogue'"'"'s --csv" $? "$err" full/c/profiles.csv "full/c/[a-z]*\.csv"
  [ $failures = 0 ] && echo "a full disk is told as such"
  [ $failures = 0 ]
'
