#!/usr/bin/env bash
# A prompt longer than the message line scrolls, so that the cursor and what is typed there stay
# in view ("$" marks the cut), and a question keeps its ending.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

start 60 12
answer=$(printf 'abcdefghij%.0s' 1 2 3 4 5 6 7)
keys C-x C-f
wait_for 'Find file:'
keys "$answer"
line="Find file: $answer"
# 81 columns written on a line of 60: shown from column 40 on (jumps of 20), the cursor after the
# last character typed.
wait_for "${line:41}"
row 11 "\$${line:41}"
cursor 41 11
# Erasing back below the width shows the line from its start again.
for i in $(seq 1 25); do keys BSpace; done
wait_for "${line:0:56}"
row 11 "${line:0:56}"
cursor 56 11
keys C-g
wait_for '[Aborted]'

keys "$(printf 'a%.0s' $(seq 1 30))"
keys Escape "<"
keys Escape C-r "$(printf "a%.0s" $(seq 1 30))" Escape "$(printf "b%.0s" $(seq 1 30))" Escape
wait_for "with 'bbb"
question="Replace '$(printf 'a%.0s' $(seq 1 30))' with '$(printf 'b%.0s' $(seq 1 30))'?"
row 11 "\$${question:41}"
keys y
wait_for "$(printf 'b%.0s' $(seq 1 30))"
row 0 "$(printf 'b%.0s' $(seq 1 30))"
finish
