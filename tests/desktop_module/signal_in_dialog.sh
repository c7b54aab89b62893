#!/usr/bin/env bash
# A termination signal ends the desktop editor while a modal dialog waits for an answer (here
# about the changed buffer), as it does at any other time: exit status 128 + the signal, no lock
# left, the file untouched.
# Usage: signal_in_dialog.sh PROGRAM
set -u
bin=$1
source "$(dirname "$0")/offscreen_env.bash" kavro-sigdialog
printf 'text\n' >"$work/file.txt"
printf 'insert-string "added"\nexit-kavro\n' >"$work/ask.cmd"
cd "$work" || exit 1

failed=0
for sig in TERM HUP; do
    "$bin" --gui @"$work/ask.cmd" "$work/file.txt" </dev/null >"$work/out" 2>&1 &
    pid=$!
    sleep 3  # time to start and put the dialog up (a signal before it would pass the test too)
    kill -"$sig" "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "--- SIG$sig: still running 10 s after the signal"
        kill -KILL "$pid"
        wait "$pid"
        rm -rf "$work/_xlk"
        failed=1
        continue
    fi
    wait "$pid"
    status=$?
    want=$((128 + $(kill -l "$sig")))
    if [ "$status" -ne "$want" ]; then
        echo "--- SIG$sig: exit status $status, not $want"
        cat "$work/out"
        failed=1
    fi
    if [ -e "$work/_xlk" ]; then
        echo "--- SIG$sig: the lock was left"
        rm -rf "$work/_xlk"
        failed=1
    fi
    if [ "$(cat "$work/file.txt")" != "text" ]; then
        echo "--- SIG$sig: the file was changed"
        failed=1
    fi
done
exit $failed
