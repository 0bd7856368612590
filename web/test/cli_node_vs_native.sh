#!/usr/bin/env bash
# The node engine's command line against the terminal program's: each call below (tables with
# their options, star files with reports, JSON and CSV, the Monte Carlo mode's draws) run by
# both in a scratch directory of its own, with the same exit status, standard output and files
# left, byte for byte (standard error aside for its closing line, which tells the call's time
# and rate).
# Usage: cli_node_vs_native.sh NATIVE NODE_ENGINE TABLES_DIR
set -u
native=$(realpath "$1")
engine=$(realpath "$2")
tables=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
calls=(
  "--csv out catalogue.csv"
  "--csv out --structure 1.5 --chemistry helium-rich catalogue.csv"
  "--csv out --jsonl out/rows.jsonl --profiles named.tsv"
  "--csv out --on-error=stop catalogue.csv"
  "--csv out noheader.csv"
  "--report-dir reports --json out.json sample-stars.csv"
  "--report-dir reports --json stars.json --csv csv stars.toml"
  "--json sirius.json --csv csv sirius.txt"
  # The Monte Carlo mode: errors in columns and star files, ranges, every setting and output.
  "--draws 200 --seed 7 --csv out draws.csv"
  "--draws 120 --seed 0x2a --percentiles 2.5,16,50,84,97.5 --subtype-error 0.7 --csv out --json out.json --jsonl rows.jsonl --report-dir reports draws.csv"
  "--draws 150 --distance-prior edsd --percentiles 0,5,50,95,100 --csv out --jsonl rows.jsonl draws.csv"
  "--draws 150 --distance-prior edsd:0.5 --subtype-error 1.5 --csv out --report-dir reports draws.csv"
  "--draws 100 --subtype-error 1 --temperature-from column --csv out --json out.json teff.csv"
  "--draws 80 --seed 99 --subtype-error 0.5 --csv out --jsonl rows.jsonl teff.csv"
  "--draws 100 --seed 3 --report-dir reports --json stars.json --csv csv draws.toml"
  "--draws 60 --percentiles 10,90 --distance-prior edsd --report-dir reports --json stars.json draws.toml"
  "--draws 0 --csv out draws.csv"
)
passed=0
failed=0
for call in "${calls[@]}"; do
  work=$(mktemp -d)
  for who in native node; do
    mkdir -p "$work/$who"
    cp "$tables"/catalogue.csv "$tables"/named.tsv "$tables"/noheader.csv "$tables"/sample-stars.csv \
      "$tables"/draws.csv "$tables"/teff.csv "$tables"/draws.toml \
      "$root/examples/stars.toml" "$root/examples/sirius.txt" "$work/$who/"
    # shellcheck disable=SC2086
    if [ $who = native ]; then
      (cd "$work/$who" && "$native" $call > stdout 2> stderr; echo $? > status)
    else
      (cd "$work/$who" && node "$engine" $call > stdout 2> stderr; echo $? > status)
    fi
    # The closing line's time and rate differ from run to run, and the thread count by design.
    sed -i -E 's/in [0-9.]+ s \([0-9]+ (rows|stars)\/s, [0-9]+ threads?\)/in T/' "$work/$who/stderr"
    # Reports carry the date they were written on their second line.
    find "$work/$who" -name '*.txt' -path '*report*' -exec sed -i '2d' {} +
  done
  if diff -r "$work/native" "$work/node" > "$work/diff" 2>&1; then
    passed=$((passed + 1))
  else
    echo "FAIL quelmar $call: node and native differ: $(head -c 300 "$work/diff")"
    failed=$((failed + 1))
  fi
  rm -rf "$work"
done
echo "node engine's command line vs native: $passed passed, $failed failed"
[ "$failed" = 0 ]
