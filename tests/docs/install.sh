#!/usr/bin/env bash
# "cmake --install" puts the program, its data files and its manual page in place.
set -u
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kavro-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "--- cmake --install failed"; exit 1; }
failed=0
for file in bin/kavrowrite share/kavrowrite/kavro.rc share/kavrowrite/kavro.hlp \
    share/man/man1/kavrowrite.1; do
    [ -s "$prefix/$file" ] || { echo "--- $file is not installed"; failed=1; }
done
exit $failed
