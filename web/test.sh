#!/usr/bin/env bash
# The browser edition's tests, after web/build.sh and the native build (build/quelmar):
#  (a) the node engine against the terminal program: console output, exit status, report and
#      files left, byte for byte, for every recorded session, every example and a set of
#      sessions with extreme values, and the command line's tables and star files;
#  (b) the page in headless Chromium: the console, the star form, the report, the plots, the
#      downloads, star files (a large one with its progress and Cancel), the Content-Security-
#      Policy and no request after loading; then what a class sees in Chromium and Firefox ESR
#      both: the console's glyphs, the form and its results cards, the HR diagram, a phone,
#      and catalogue tables in the Table view against the terminal program's outputs.
# The native program and its core library may be given as QUELMAR_NATIVE and
# QUELMAR_CORE_LIBRARY, the served page's folder as QUELMAR_WEB_BUILD (build-web/), the build's
# work folder with the node engine as QUELMAR_WEB_WORK (build-web-work/) and the tests' own
# folder as QUELMAR_WEB_TEST.
# Usage: web/test.sh [PART...]   (all by default). Screenshots go to build-web-test/.
# A PART is node (node-sessions and node-commandline), browser (page, engines and table), or one
# of those: node-sessions, node-commandline, page (browser.mjs), engines and table (both
# browsers), engines-chromium, engines-firefox, table-chromium and table-firefox (one of them).
# The suite runs each one-browser part as a test of its own, in parallel (web/ctest.sh).
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
built=${QUELMAR_WEB_BUILD:-$root/build-web}
engine=${QUELMAR_WEB_WORK:-$built-work}/quelmar.js
native=${QUELMAR_NATIVE:-$root/build/quelmar}
work=${QUELMAR_WEB_TEST:-$root/build-web-test}
[ $# -gt 0 ] || set -- all
parts=()
for part in "$@"; do
  case $part in
    all) parts+=(node-sessions node-commandline page engines table) ;;
    node) parts+=(node-sessions node-commandline) ;;
    browser) parts+=(page engines table) ;;
    node-sessions | node-commandline | page | engines | engines-chromium | engines-firefox | table | table-chromium | table-firefox)
      parts+=("$part") ;;
    *) echo "test.sh: unknown part $part (all, node, browser, node-sessions, node-commandline, page, engines[-chromium|-firefox], table[-chromium|-firefox])" >&2; exit 2 ;;
  esac
done
[ -x "$native" ] || { echo "test.sh: $native missing: build the terminal program first" >&2; exit 1; }
[ -f "$engine" ] || { echo "test.sh: $engine missing: run web/build.sh first" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# The node engine against the terminal program: every recorded session, every example and the
# sessions with extreme values.
node_sessions() {
  python3 "$web/test/extreme_sessions.py" "$native" "$work/extreme"
  bash "$web/test/node_vs_native.sh" "$native" "$engine" \
    "$root"/tests/e2e/cases/*.in "$root"/examples/*.txt "$work"/extreme/*.in
  # Numbers as text and texts as numbers, which every CSV and JSON number and every number read
  # takes: the engine's shortest form (std::to_chars) and decimal reader against the terminal
  # program's, over some 330,000 doubles and 100,000 texts of every kind.
  "${CXX:-g++}" -std=c++17 -O2 -ffp-contract=off -I"$root/src" "$web/test/number_texts.cpp" \
    "$root/src/numbers/numbers.cpp" -o "$work/number-texts"
  "$work/number-texts" > "$work/number-texts-native.txt"
  node "$(dirname "$engine")/number-texts.js" > "$work/number-texts-node.txt"
  if cmp -s "$work/number-texts-native.txt" "$work/number-texts-node.txt"; then
    echo "numbers and texts: node engine vs native: $(wc -l < "$work/number-texts-native.txt") lines the same"
  else
    echo "FAIL numbers and texts: node engine and native differ: $(diff "$work/number-texts-native.txt" "$work/number-texts-node.txt" | head -c 300)"
    exit 1
  fi
}

# The command line in the node engine: tables and star files with their options.
node_commandline() {
  python3 "$web/test/make_tables.py" "$work/cli-tables" 1000
  cp "$web/page/sampletable.csv" "$work/cli-tables/sample-stars.csv"
  bash "$web/test/cli_node_vs_native.sh" "$native" "$engine" "$work/cli-tables"
}

browsers_ready() {
  command -v chromium >/dev/null || { echo "test.sh: chromium not found (apt-get install chromium)" >&2; exit 1; }
  [ -d "$web/node_modules/playwright-core" ] || { echo "test.sh: run 'npm ci' in web/ first" >&2; exit 1; }
}

# What the terminal program gives for the page's inputs, made once for the parts that read it.
refs="$work/references"
references() {
  [ -e "$refs/.made" ] && return
  mkdir -p "$refs/sirius" "$refs/stars" "$refs/vega"
  # The Sun session as a terminal shows it when typed: the terminal program with each answer
  # echoed where it read it.
  cxx=${CXX:-g++}
  "$cxx" -std=c++17 -O1 -I"$root/src" "$web/test/typed_session.cpp" "${QUELMAR_CORE_LIBRARY:-$root/build/libquelmar_core.a}" \
    -pthread -ldl -o "$work/typed_session"
  (cd "$refs" && "$work/typed_session" "$root/examples/sun.txt" > sun-typed.txt)
  (cd "$refs/sirius" && "$native" --json sirius.json --csv csv < "$root/examples/sirius.txt" > ../sirius-console.txt &&
    mv quelmar.txt ../sirius.txt)
  (cd "$refs/sirius" && "$native" < "$root/examples/sun.txt" > /dev/null && mv quelmar.txt ../sun.txt)
  (cd "$refs/sirius" && "$native" < "$root/examples/sun-three-structures.txt" > /dev/null &&
    mv quelmar.txt ../sun-three.txt)
  (cd "$refs/stars" && "$native" --report-dir reports --json stars.json -j 1 "$root/examples/stars.toml")
  (cd "$refs/vega" && "$native" --json vega.json < "$root/examples/vega.txt" > /dev/null)
  touch "$refs/.made"
}

# The page in Chromium: browser.mjs.
page() {
  browsers_ready
  references
  NODE_PATH="$web/node_modules" node "$web/test/browser.mjs" "$built" "$refs" "$work/screenshots"
}

# What a class sees, in both browser engines (Chromium and Firefox ESR), or in the one named.
engines() {
  browsers_ready
  references
  if [ "${1:-}" != chromium ]; then
    command -v firefox-esr >/dev/null || { echo "test.sh: firefox-esr not found (apt-get install firefox-esr)" >&2; exit 1; }
  fi
  NODE_PATH="$web/node_modules" node "$web/test/engines.mjs" "$built" "$refs" "$work/engines" "$@"
}

# Catalogue tables in the page against the terminal program's outputs for the same tables, in
# both browser engines or in the one named.
tables="$work/tables"
table() {
  local which=${1:-${QUELMAR_TABLE_ENGINES:-chromium,firefox}}
  browsers_ready
  if [ "$which" != chromium ]; then
    command -v firefox-esr >/dev/null || { echo "test.sh: firefox-esr not found (apt-get install firefox-esr)" >&2; exit 1; }
  fi
  # The large table: 12,000 rows in the suite (some thirty chunks, two or more for every worker,
  # a few seconds), the issue's 120,000 with QUELMAR_WEB_BIG=1 (minutes: a bench, not for CI).
  big_rows=12000
  [ "${QUELMAR_WEB_BIG:-0}" = 1 ] && big_rows=120000
  python3 "$web/test/make_tables.py" "$tables" "$big_rows"
  cp "$web/page/sampletable.csv" "$tables/sample-stars.csv"
  for table in catalogue.csv named.tsv noheader.csv sample-stars.csv big.csv; do
    (cd "$tables" && { "$native" --csv "$table.out" "$table" 2> "$table.err" || true; })
  done
  (cd "$tables" && { "$native" --csv catalogue-options.out --structure 1.5 --chemistry helium-rich catalogue.csv 2> /dev/null || true; })
  (cd "$tables" && { "$native" --report-dir reports sample-stars.csv 2> /dev/null || true; })
  # The native program runs big.csv beside the page, for the page's rate to be measured against.
  NODE_PATH="$web/node_modules" QUELMAR_TABLE_ENGINES=$which node "$web/test/table.mjs" "$built" "$tables" "$work/table" "$native"
}

for part in "${parts[@]}"; do
  case $part in
    node-sessions) node_sessions ;;
    node-commandline) node_commandline ;;
    page) page ;;
    engines) engines ;;
    engines-chromium) engines chromium ;;
    engines-firefox) engines firefox ;;
    table) table ;;
    table-chromium) table chromium ;;
    table-firefox) table firefox ;;
  esac
done
