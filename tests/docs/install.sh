#!/usr/bin/env bash
# "cmake --install" puts the program, its data files and its manual page in place; with DESKTOP
# 1, also the desktop module, where the installed program finds it.
set -u
build=$1 desktop=${2:-0}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kavro-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "--- cmake --install failed"; exit 1; }
failed=0
for file in bin/kavrowrite share/kavrowrite/kavro.rc share/kavrowrite/kavro.hlp \
    share/man/man1/kavrowrite.1; do
    [ -s "$prefix/$file" ] || { echo "--- $file is not installed"; failed=1; }
done
if [ "$desktop" = 1 ]; then
    printf 'exit-kavro\n' >"$prefix/leave.cmd"
    mkdir -m 700 "$prefix/run"
    HOME=$prefix XDG_RUNTIME_DIR=$prefix/run QT_QPA_PLATFORM=offscreen \
        "$prefix/bin/kavrowrite" --gui @"$prefix/leave.cmd" </dev/null >"$prefix/out" 2>"$prefix/err"
    status=$?
    if [ $status -ne 0 ] || grep -q 'desktop front end' "$prefix/err"; then
        echo "--- the installed program runs no desktop (status $status):"
        cat "$prefix/err"
        failed=1
    fi
fi
exit $failed
