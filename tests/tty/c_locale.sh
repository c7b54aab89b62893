#!/usr/bin/env bash
# In a locale whose character set is plain ASCII, every byte above 0x7F shows as one question
# mark in its own cell, so the text keeps its columns and the cursor stays on its character.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C LC_ALL=C

printf 'caf\xc3\xa9 \xa0\xff end\n' >"$work/bytes.txt"
: >"$HOME/kavro.rc"

start 80 24 bytes.txt
wait_for 'end'
row 0 'caf?? ?? end'
keys C-e
settle
cursor 12 0
finish
