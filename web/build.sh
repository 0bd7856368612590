#!/usr/bin/env bash
# Builds the browser edition: the engine compiled with emscripten from the same sources as the
# terminal program, twice (the page's, which waits for the user's line through Asyncify, and
# quelmar.js, the terminal program for node), and the page bundled with esbuild around the
# first. build-web/ holds only what is served: index.html, app.js (engine and its worker
# included), app.css and app.js.LEGAL.txt (the licences of the bundled libraries). Everything
# else (objects, the header links, the engine's pieces, the node engine) goes into the work
# folder beside it, build-web-work/, which is never served.
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
out=${QUELMAR_WEB_BUILD:-$root/build-web}
work=${QUELMAR_WEB_WORK:-$out-work}

# Debian's emscripten runs its optimiser with the acorn parser that Debian installs there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v em++ >/dev/null || { echo "build.sh: em++ not found (apt-get install emscripten node-acorn libfmt-dev libfast-float-dev)" >&2; exit 1; }
[ -x "$web/node_modules/.bin/esbuild" ] || { echo "build.sh: run 'npm ci' in web/ first" >&2; exit 1; }

# Optimised, in the compiler and in the WebAssembly optimiser, as the terminal program is. Their
# rewrites (a negation moved into a constant or a divisor, the operands of a sum swapped) are
# exact for numbers and may change the sign of a NaN; the report prints that sign ("-nan"), so
# the arithmetic that can meet or form a NaN fixes it itself (numerics.h), whatever the build.
# Without assertions and debug information, so that app.js stays small.
opt=${QUELMAR_WEB_OPT:--O2}
# WebAssembly's 128-bit SIMD, in the compiler and the linker: the roots' bisection steps two
# lanes of doubles in one instruction, as SSE2 does in the terminal program, where without it
# each lane is a scalar operation of its own (a row models about a third faster). Each lane
# rounds as the same scalar operation, so the digits stay the same. Browsers have it since
# 2021 (Chrome 91, Firefox 89) and Safari since 16.4.
machine=(-msimd128)
version=$(sed -n 's/^project(quelmar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
mkdir -p "$work/obj" "$work/engine"
# The served folder is made anew, so that nothing of an earlier build is left in it.
case $(realpath -m "$out") in
  / | "$root" | "$web" | "$(realpath -m "$work")") echo "build.sh: $out cannot be the page's folder" >&2; exit 1 ;;
esac
rm -rf "$out"
mkdir -p "$out"

# Header-only libraries of the core, from Debian's packages, and nothing else of /usr/include.
mkdir -p "$work/include"
for library in nlohmann toml++ fmt fast_float; do
  [ -d "/usr/include/$library" ] || { echo "build.sh: /usr/include/$library missing (apt-get install nlohmann-json3-dev libtomlplusplus-dev libfmt-dev libfast-float-dev)" >&2; exit 1; }
  ln -sfn "/usr/include/$library" "$work/include/$library"
done

# The same flags as the terminal program where the digits depend on them: IEEE double
# arithmetic evaluated as written, no contraction, no fast-math; warnings are errors. The star
# file reader catches the TOML parser's exceptions; std::to_chars for double is supplied where
# this C++ library lacks it.
# Without the libraries' assertions (NDEBUG), as the terminal program's build. The C++
# library's string members are compiled into this code rather than called in emscripten's
# prebuilt copy (_LIBCPP_DISABLE_EXTERN_TEMPLATE), which calls even their one-line accessors out
# of line: the CSV writer appends to strings a character at a time.
cxxflags=(-std=c++17 "$opt" "${machine[@]}" -Wall -Wextra -Wpedantic -Werror -ffp-contract=off
  -fno-fast-math -fexceptions -DNDEBUG -D_LIBCPP_DISABLE_EXTERN_TEMPLATE
  "-DQUELMAR_VERSION=\"$version\"" "-I$root/src" -isystem "$work/include"
  -include "$web/engine/shortestdouble.h")

# Every source of the core, whatever the files are called today, but the terminal's line
# editor (libedit) and the command line; then each edition's own doors: the node engine takes
# the command line (its worker pool runs on the calling thread, as with -j 1, since this engine
# has one core), with a dialogue of its own in place of the line editor's.
shopt -s nullglob
core_sources=()
for source in "$root"/src/*/*.cpp; do
  case ${source#"$root"/} in
    src/cli/terminal.cpp | src/cli/commandline.cpp | src/cli/nodemain.cpp) ;;
    *) core_sources+=("$source") ;;
  esac
done
[ ${#core_sources[@]} -gt 0 ] || { echo "build.sh: no sources under src/" >&2; exit 1; }
core_sources+=("$web/engine/shortestdouble.cpp" "$web/engine/onecore.cpp")
node_sources=("$root/src/cli/commandline.cpp" "$root/src/cli/nodemain.cpp")
page_sources=("$web/engine/pageconsole.cpp" "$web/engine/pagestars.cpp" "$web/engine/pageexports.cpp"
  "$web/engine/pagemainsequence.cpp" "$web/engine/pagetable.cpp")
objectof() {
  local relative=${1#"$root"/}
  echo "$work/obj/${relative//\//_}.o"
}
rm -f "$work"/obj/*.o
# At most QUELMAR_WEB_JOBS compilers at once (4 by default: the machine may be shared).
jobs=${QUELMAR_WEB_JOBS:-4}
status=0
running=0
for source in "${core_sources[@]}" "${node_sources[@]}" "${page_sources[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  em++ "${cxxflags[@]}" -c "$source" -o "$(objectof "$source")" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
[ $status = 0 ] || { echo "build.sh: compiling failed" >&2; exit 1; }
objects() { for source in "$@"; do objectof "$source"; done; }
mapfile -t core_objects < <(objects "${core_sources[@]}")
mapfile -t node_objects < <(objects "${node_sources[@]}")
mapfile -t page_objects < <(objects "${page_sources[@]}")

# The terminal program for node: standard input and output, quelmar.txt in the working
# directory (NODERAWFS), exit status from main. One file with the WebAssembly inside, compiled
# synchronously: Node's own fetch is never asked for it. Linked while the page's engine links and
# the page is bundled, which need nothing of it.
em++ "$opt" "${machine[@]}" -fexceptions "${core_objects[@]}" "${node_objects[@]}" -o "$work/quelmar.js" \
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 \
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 &
node_link=$!

# Numbers as this engine writes and reads them, for web/test.sh to hold against the terminal
# program's (web/test/number_texts.cpp).
em++ "${cxxflags[@]}" "$web/test/number_texts.cpp" "$(objectof "$web/engine/shortestdouble.cpp")" \
  "$(objectof "$root/src/numbers/numbers.cpp")" -o "$work/number-texts.js" -sENVIRONMENT=node \
  -sSINGLE_FILE=1 -sWASM_ASYNC_COMPILATION=0

# The page's engine: one module instance per run, its console suspended while the page awaits
# a line, its report and exports in the instance's own in-memory file system.
em++ "$opt" "${machine[@]}" -fexceptions "${core_objects[@]}" "${page_objects[@]}" \
  -o "$work/engine/quelmar-page.mjs" \
  -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sUSE_ES6_IMPORT_META=0 \
  -sEXPORT_NAME=createQuelmarEngine -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 \
  -sASYNCIFY_IMPORTS=[quelmar_page_read] \
  -sEXPORTED_FUNCTIONS=_quelmar_run_console,_quelmar_model_stars,_quelmar_star_tables,_quelmar_main_sequence,_quelmar_table_open,_quelmar_table_scan,_quelmar_table_model,_quelmar_table_output,_quelmar_table_output_size,_free \
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,HEAPU8 \
  -sALLOW_MEMORY_GROWTH=1 -sDYNAMIC_EXECUTION=0 -sEXIT_RUNTIME=0

# The engine's worker, for star files and the form: the same engine around the compiled code
# that the page hands it, so the WebAssembly is loaded once. Its script goes into app.js as
# text, from which the page starts each worker: no request, however often a run is cancelled.
"$web/node_modules/.bin/esbuild" "$web/page/engineworker.js" --bundle --format=iife --target=es2020 \
  --minify --alias:quelmar-engine="$work/engine/quelmar-page.mjs" \
  --legal-comments=none --log-level=warning --outfile="$work/engine/quelmar-worker.workerjs"

# The page: the engine's WebAssembly goes into app.js as bytes, so the page makes no request
# after loading and also opens from file://. The terminal's own style elements carry this
# build's nonce, the only inline styles the Content-Security-Policy lets through.
nonce=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
"$web/node_modules/.bin/esbuild" "$web/page/main.js" --bundle --format=iife --target=es2020 \
  --minify --loader:.wasm=binary --alias:quelmar-engine="$work/engine/quelmar-page.mjs" \
  --alias:quelmar-engine-wasm="$work/engine/quelmar-page.wasm" \
  --alias:quelmar-sample-stars="$root/examples/stars.toml" --loader:.toml=text \
  --alias:quelmar-banner-stars="$web/page/bannerstars.toml" \
  --alias:quelmar-sample-table="$web/page/sampletable.csv" --loader:.csv=text \
  --alias:quelmar-engine-worker="$work/engine/quelmar-worker.workerjs" --loader:.workerjs=text \
  --legal-comments=linked --log-level=warning --outfile="$out/app.js"
"$web/node_modules/.bin/esbuild" "$web/page/style.css" --bundle --minify --log-level=warning \
  --outfile="$out/app.css"
sed "s/QUELMAR_STYLE_NONCE/$nonce/g; s/QUELMAR_VERSION/$version/g" "$web/page/index.html" \
  > "$out/index.html"
wait "$node_link" || { echo "build.sh: linking the node engine failed" >&2; exit 1; }
echo "build-web: $out/index.html (the page, all that is served), $work/quelmar.js (node engine)"
