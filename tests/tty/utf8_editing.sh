#!/usr/bin/env bash
# Typing and deleting accented and wide characters in a UTF-8 locale: a character's bytes arrive
# one by one and make one character; Backspace, ^B and ^D take whole characters; the saved file
# holds exactly the characters left.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

start 80 24 t.txt
keys 'caf'
tm send-keys -t kavro -H c3 a9
tm send-keys -t kavro -H e6 97 a5 e6 9c ac
keys BSpace
wait_for "$(printf 'caf\xc3\xa9\xe6\x97\xa5')"
# Back over the wide character, type before it, then delete it forward.
keys C-b 'X'
wait_for "$(printf 'caf\xc3\xa9X\xe6\x97\xa5')"
keys C-d
settle
row 0 "$(printf 'caf\xc3\xa9X')"
# An accented letter typed over in overwrite mode replaces one whole character.
keys C-b C-b
keys C-x m 'over' Enter
tm send-keys -t kavro -H c3 a8
keys C-x C-s
wait_for '[Wrote 1 line]'
if [ "$(od -An -tx1 "$work/t.txt" | tr -d ' \n')" != "636166c3a8580a" ]; then
    echo "--- saved bytes: $(od -An -tx1 "$work/t.txt")"
    failed=1
fi
finish
