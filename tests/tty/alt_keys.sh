#!/usr/bin/env bash
# Alt+key arrives from a terminal as Esc key: a meta key with no binding of its own runs the Alt
# binding of the same key (hunt-forward is Alt+S, also as Esc S), while bound meta keys keep theirs.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

start 80 24
cases=(
    'Escape s|A-S hunt-forward'
    'M-s|A-S hunt-forward'
    'M-b|M-B previous-word'
    'Escape f|M-F next-word'
    'Escape j|M-J Not Bound'
)
for entry in "${cases[@]}"; do
    read -r -a key <<<"${entry%%|*}"
    expected=${entry#*|}
    keys C-x '?'
    wait_for ': describe-key'
    keys "${key[@]}"
    wait_for ": describe-key $expected" || echo "--- for ${key[*]}"
done

# hunt-forward runs: the next match of the last search.
keys 'one x two x three x' Escape '<'
keys C-s 'x' Escape
wait_for '=*== KavroWrite'
keys M-s '1'
wait_for 'one x two x1'
row 0 'one x two x1 three x'
finish
