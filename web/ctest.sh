#!/usr/bin/env bash
# The browser edition as one test of the whole suite: builds it (web/build.sh) and runs its
# tests (web/test.sh) against the native program given, when what they need is here: em++,
# web/node_modules (npm ci) and both browsers. Otherwise it says what is missing in one line
# and ends with 77, which CTest counts as skipped.
# Usage: web/ctest.sh NATIVE_PROGRAM CORE_LIBRARY WORK_DIRECTORY
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
native=$1
library=$2
work=$3
missing=()
command -v em++ >/dev/null || missing+=("em++ (apt-get install emscripten node-acorn)")
[ -x "$web/node_modules/.bin/esbuild" ] || missing+=("web/node_modules (npm ci in web/)")
command -v chromium >/dev/null || missing+=("chromium")
command -v firefox-esr >/dev/null || missing+=("firefox-esr")
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: skipped, missing: ${missing[*]}"
  exit 77
fi
export QUELMAR_WEB_BUILD="$work/build-web" QUELMAR_WEB_WORK="$work/build-web-work" QUELMAR_WEB_TEST="$work/build-web-test"
export QUELMAR_NATIVE="$native" QUELMAR_CORE_LIBRARY="$library"
"$web/build.sh"
"$web/test.sh"
