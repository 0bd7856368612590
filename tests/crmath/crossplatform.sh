#!/usr/bin/env bash
# The native program and a WebAssembly build of the same sources, whose C library (musl) has
# exp, log and log10 of its own, must print the same bytes: on the recorded sessions, the
# examples and random sessions with extreme values.
#   crossplatform.sh NATIVE_BINARY SOURCE_DIR SESSION_GENERATOR [COUNT]
# Exits 77 (skipped) without em++ and node.
set -u
native=$1 source=$2 generator=$3 count=${4:-300}
if ! command -v em++ > /dev/null || ! command -v node > /dev/null; then
  echo "em++ or node not found: skipped"
  exit 77
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The engine: the sources of the classic dialogue (the command line, its star files, tables and
# exports aside, which need libraries of the terminal edition), compiled as the native build
# compiles them but unoptimised, since the optimisers may change the sign of a NaN that the
# report prints; its main runs the dialogue on standard input and output as the native one does.
sources=()
for file in "$source"/src/*/*.cpp; do
  case ${file#"$source"/src/} in
    cli/* | export/* | starfile/* | catalogue/*) ;;
    *) sources+=("$file") ;;
  esac
done
cat > "$work/main.cpp" << 'EOF_MAIN'
#include <cstdio>

#include "report/signals.h"
#include "shell/shell.h"

int main() {
  quelmar::handlesignals();
  return quelmar::runquelmar(stdin, stdout);
}
EOF_MAIN
if ! em++ -std=c++17 -O0 -Wall -Wextra -Wpedantic -Werror -ffp-contract=off -fno-fast-math \
  -I"$source/src" -DQUELMAR_VERSION='"wasm"' "${sources[@]}" "$work/main.cpp" \
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 \
  -sWASM_ASYNC_COMPILATION=0 -o "$work/quelmar.js"; then
  echo "em++ failed to build the engine"
  exit 1
fi
mkdir "$work/extreme"
"$generator" "$work/extreme" "$count" || exit 1
bash "$source/tests/crmath/comparesessions.sh" "$(realpath "$native")" "node $work/quelmar.js" \
  "$source"/tests/e2e/cases/*.in "$source"/examples/*.txt "$work"/extreme/*.txt
