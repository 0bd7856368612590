#!/usr/bin/env bash
# The native program and a WebAssembly build of the same sources, whose C library (musl) has
# exp, log and log10 of its own, must print the same bytes, NaN signs included: on the recorded
# sessions, the examples, random sessions with extreme values and the named extreme sessions of
# the browser edition's tests (distances, magnitudes and structures to the ends of a double).
#   crossplatform.sh NATIVE_BINARY SOURCE_DIR SESSION_GENERATOR [COUNT]
# Exits 77 (skipped) without em++, node, python3 or fast_float (libfast-float-dev).
set -u
native=$1 source=$2 generator=$3 count=${4:-300}
if ! command -v em++ > /dev/null || ! command -v node > /dev/null ||
  ! command -v python3 > /dev/null; then
  echo "em++, node or python3 not found: skipped"
  exit 77
fi
if [ ! -d /usr/include/fast_float ]; then
  echo "fast_float not found (apt-get install libfast-float-dev): skipped"
  exit 77
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# fast_float, by which the WebAssembly build reads decimal numbers, and nothing else of
# /usr/include.
mkdir "$work/include"
ln -s /usr/include/fast_float "$work/include/fast_float"
# The engine: the sources of the classic dialogue (the command line, its star files, tables,
# exports and the running of many stars aside, which need libraries of the terminal edition),
# compiled as the native build compiles them and optimised as the browser edition is; its main
# runs the dialogue on standard input and output as the native one does.
sources=()
for file in "$source"/src/*/*.cpp; do
  case ${file#"$source"/src/} in
    cli/* | export/* | starfile/* | catalogue/* | runs/*) ;;
    *) sources+=("$file") ;;
  esac
done
cat > "$work/main.cpp" << 'EOF_MAIN'
#include <cstdio>

#include "output/output.h"
#include "shell/shell.h"

int main() {
  quelmar::handlesignals();
  return quelmar::runquelmar(stdin, stdout);
}
EOF_MAIN
# Each source is compiled on its own, JOBS at a time (QUELMAR_CROSS_JOBS, all cores by default),
# then the objects are linked.
mkdir "$work/obj"
export QUELMAR_CROSS_SOURCE=$source QUELMAR_CROSS_OBJ=$work/obj QUELMAR_CROSS_INCLUDE=$work/include
if ! printf '%s\n' "${sources[@]}" "$work/main.cpp" | xargs -P "${QUELMAR_CROSS_JOBS:-$(nproc)}" -I{} \
  bash -c 'object=${1#"$QUELMAR_CROSS_SOURCE"/}; object=$QUELMAR_CROSS_OBJ/${object//\//_}.o
    em++ -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -ffp-contract=off -fno-fast-math \
      -I"$QUELMAR_CROSS_SOURCE/src" -isystem "$QUELMAR_CROSS_INCLUDE" -DQUELMAR_VERSION="\"wasm\"" -c "$1" -o "$object"' _ {} ||
  ! em++ -O2 "$work"/obj/*.o -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 \
    -sWASM_ASYNC_COMPILATION=0 -o "$work/quelmar.js"; then
  echo "em++ failed to build the engine"
  exit 1
fi
mkdir "$work/extreme"
"$generator" "$work/extreme" "$count" || exit 1
mkdir "$work/named"
python3 "$source/web/test/extreme_sessions.py" "$native" "$work/named" || exit 1
bash "$source/tests/crmath/comparesessions.sh" "$(realpath "$native")" "node $work/quelmar.js" \
  "$source"/tests/e2e/cases/*.in "$source"/examples/*.txt "$work"/extreme/*.txt \
  "$work"/named/*.in
