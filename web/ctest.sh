#!/usr/bin/env bash
# The browser edition in the whole suite, as several tests that CTest runs side by side: "build"
# builds it (web/build.sh, on JOBS compilers) into the work directory, and each other PART runs
# that part of its tests (web/test.sh PART) against the native program given, in a folder of
# its own, so that the parts may run at the same time. "all" builds and runs every part, one
# after the other. When what they need is missing (em++, web/node_modules (npm ci), either
# browser or the engine's headers), it says what in one line and ends with 77, which CTest
# counts as skipped.
# Usage: web/ctest.sh build|all|PART NATIVE_PROGRAM CORE_LIBRARY WORK_DIRECTORY [JOBS]
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
part=$1
native=$2
library=$3
work=$4
jobs=${5:-4}
missing=()
command -v em++ >/dev/null || missing+=("em++ (apt-get install emscripten node-acorn)")
[ -x "$web/node_modules/.bin/esbuild" ] || missing+=("web/node_modules (npm ci in web/)")
command -v chromium >/dev/null || missing+=("chromium")
command -v firefox-esr >/dev/null || missing+=("firefox-esr")
# The browser engine's own headers: {fmt} for the shortest digits, fast_float for reading numbers.
[ -d /usr/include/fmt ] || missing+=("/usr/include/fmt (apt-get install libfmt-dev)")
[ -d /usr/include/fast_float ] || missing+=("/usr/include/fast_float (apt-get install libfast-float-dev)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: skipped, missing: ${missing[*]}"
  exit 77
fi
export QUELMAR_WEB_BUILD="$work/build-web" QUELMAR_WEB_WORK="$work/build-web-work"
export QUELMAR_NATIVE="$native" QUELMAR_CORE_LIBRARY="$library"
case $part in
  build)
    QUELMAR_WEB_JOBS=$jobs "$web/build.sh"
    ;;
  all)
    QUELMAR_WEB_JOBS=$jobs "$web/build.sh"
    QUELMAR_WEB_TEST="$work/build-web-test" "$web/test.sh" all
    ;;
  *)
    QUELMAR_WEB_TEST="$work/build-web-test/$part" "$web/test.sh" "$part"
    ;;
esac
