#!/usr/bin/env bash
# A star file larger than the memory the program may take is one clear error with status 1, not
# an abort: a sparse 4 GB file (no disk space used) read with 1 GB of address space.
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
truncate -s 4G "$scratch/big.toml" || exit 1
err=$( (ulimit -v 1000000; "$program" --verbose "$scratch/big.toml") 2>&1 >/dev/null)
status=$?
expected="$scratch/big.toml: cannot be read: not enough memory for it
quelmar: 1 error in star files; nothing was modelled"
if [ "$status" -ne 1 ] || [ "$err" != "$expected" ]; then
  echo "status $status, standard error:"
  echo "$err"
  exit 1
fi
