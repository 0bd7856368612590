# Sourced by the scripts of tests/output that run the program in a scratch directory, with the
# program as their first argument:
#   quelmar        the program, by its absolute path
#   work           a scratch directory, removed at exit; the working directory from here on
#   fail WHAT      tells a failure and counts it in failures
#   waitbounded PID SECONDS
#                  waits at most SECONDS for process PID to end and leaves its status in ended;
#                  kills it and fails the case ($case) if it is still there
#   leftovers DIR  what runs left under DIR: temporaries, old files moved aside, commit records,
#                  lock files
#   finish         ends with the failures told, or with the line given when there were none
#   one.toml       a star file of one star (Sirius), written in work
set -u
quelmar=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

ended=0
waitbounded() {
  local pid=$1 limit=$2 tenths=0
  while kill -0 "$pid" 2> /dev/null && [ $tenths -lt $((limit * 10)) ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  if kill -0 "$pid" 2> /dev/null; then
    fail "$case: still running after $limit s"
    kill -9 "$pid"
  fi
  wait "$pid" 2> /dev/null
  ended=$?
}

leftovers() {
  find "$1" -name '*.tmp' -o -name '*.old' -o -name '*.commit' -o -name '.quelmar.lock'
}

finish() {
  if [ $failures -gt 0 ]; then
    echo "$failures failures"
    exit 1
  fi
  echo "$1"
  exit 0
}

cat > one.toml << 'EOF_STAR'
[[star]]
name = "Sirius"
distance = { parsecs = 2.64 }
magnitude = -1.46
type = "A1 V"
structure = 3
chemistry = "population I"
EOF_STAR
