#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from the seed corpus, with the dictionary DICT (by
# default the dialogue's, quelmar.dict) and inputs of at most MAXLEN bytes (8192 by default). New inputs go to a scratch
# corpus under WORKDIR, never into the seed corpus; a finding is saved under WORKDIR/artifacts.
# Fails on any crash, timeout, leak or sanitizer report.
set -u
fuzzer=$1
seeds=$2
workdir=$3
seconds=$4
dictionary=${5:-$(dirname "$0")/quelmar.dict}
maxlen=${6:-8192}
rm -rf "$workdir"
mkdir -p "$workdir/corpus" "$workdir/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
  -dict="$dictionary" -print_final_stats=1 -artifact_prefix="$workdir/artifacts/" "$workdir/corpus" "$seeds"
status=$?
if [ "$status" != 0 ] || [ -n "$(ls -A "$workdir/artifacts")" ]; then
  echo "fuzzing failed (status $status); findings:" >&2
  ls -l "$workdir/artifacts" >&2
  exit 1
fi
