#!/usr/bin/env bash
# Installs the build into a scratch prefix: the program and its manual page must land in the
# GNU install directories, the installed program must run and the installed page must render.
set -eu
cmake=$1
builddir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$builddir" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/quelmar"
"$prefix/bin/quelmar" --version
test -f "$prefix/share/man/man1/quelmar.1"
MANWIDTH=80 man -l "$prefix/share/man/man1/quelmar.1" | grep -q '^EXIT STATUS'
