#!/usr/bin/env bash
# Configures the project in a scratch directory as if GoogleTest were not installed, then builds
# the program alone: configuring must succeed, say that the unit tests are left out and which
# Debian package brings them, and leave no unit-test target; the program must build and run a
# session to its report. The Python module, which has nothing to do with GoogleTest, is left
# out of this configuration, and the program is built on JOBS processes (the test's share of
# the machine, as CTest counts it).
# Usage: run_without_gtest.sh CMAKE SOURCE_DIR CXX_COMPILER BUILD_TYPE JOBS
set -eu
cmake=$1
source=$2
compiler=$3
buildtype=$4
jobs=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" -S "$source" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE="$buildtype" -DQUELMAR_PYTHON=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$work/configure.txt" 2>&1 || {
  cat "$work/configure.txt"
  exit 1
}
if ! grep -q 'GoogleTest not found: the unit tests are left out.*libgtest-dev' "$work/configure.txt"; then
  echo "configuring does not say that the unit tests are left out:"
  cat "$work/configure.txt"
  exit 1
fi
"$cmake" --build "$work/build" --target help > "$work/targets.txt"
if grep -q 'quelmar_tests' "$work/targets.txt"; then
  echo "configured without GoogleTest, the build still has the unit tests' target"
  exit 1
fi
"$cmake" --build "$work/build" --target quelmar -j "$jobs" > "$work/build.txt" 2>&1 || {
  tail -30 "$work/build.txt"
  exit 1
}
mkdir "$work/run"
(cd "$work/run" && "$work/build/quelmar" < "$source/examples/sun.txt" > console.txt)
grep -q '^1 models processed in this run, 0-0\.$' "$work/run/quelmar.txt"
