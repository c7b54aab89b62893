#!/usr/bin/env bash
# Resizing the terminal resizes the current screen; a terminal too small shows a notice and the
# editor comes back when it is enlarged.
source "$(dirname "$0")/tmux_lib.bash" "$1"

start 80 24
keys 'some text'
wait_for 'some text'
tm resize-window -t kavro -x 50 -y 12
settle
wait_for "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 18))"
row 0 'some text'
row 10 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 18))"

tm resize-window -t kavro -x 8 -y 2
settle
wait_for 'Terminal'

tm resize-window -t kavro -x 70 -y 20
settle
wait_for "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 38))"
row 0 'some text'
row 18 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 38))"

# A resize while a prompt waits keeps the prompt on the last row.
keys C-x C-f
wait_for 'Find file:'
tm resize-window -t kavro -x 60 -y 16
settle
row 15 'Find file:'
keys C-g
wait_for "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 28))"
row 14 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 28))"

# Still editing normally after all that.
keys '!'
wait_for 'some text!'
finish
