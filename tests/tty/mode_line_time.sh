#!/usr/bin/env bash
# With $timeflag set and three panes, only the lowest pane's mode line shows the time of day. The
# time itself comes from the clock, so the check asks only for its hh:mm form in the right place.
source "$(dirname "$0")/tmux_lib.bash" "$1"

printf 'set $timeflag TRUE\nsplit-current-window\nsplit-current-window\n' > "$work/three.cmd"
start 80 24 "@$work/three.cmd"
settle
modes=$(screen | grep 'KavroWrite 3.12')
if [ "$(printf '%s\n' "$modes" | wc -l)" -ne 3 ]; then
    echo "--- expected three mode lines"
    failed=1
fi
with_time=$(printf '%s\n' "$modes" | grep -cE 'KavroWrite 3\.12 \[[0-9]{2}:[0-9]{2}\] \(\)')
if [ "$with_time" -ne 1 ]; then
    echo "--- $with_time mode lines show the time, expected 1"
    failed=1
fi
last_mode=$(screen | grep 'KavroWrite 3.12' | tail -n 1)
if ! printf '%s\n' "$last_mode" | grep -qE '\[[0-9]{2}:[0-9]{2}\] '; then
    echo "--- the lowest mode line shows no time: $last_mode"
    failed=1
fi
row 22 "$last_mode"
finish
