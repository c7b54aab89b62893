#!/usr/bin/env bash
# In a UTF-8 locale the message line lays its text out in display cells as the text rows do: an
# accented letter takes one cell, a wide character two, the cursor stands after the last cell
# typed, and a line wider than the terminal scrolls by cells. In the C locale a byte keeps its
# cell there too.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

# wait_for_gone TEXT: until the pane no longer shows TEXT.
wait_for_gone() {
    local i
    for i in $(seq 1 100); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8
start 60 12
keys C-s
wait_for 'Search'
tm send-keys -t kavro -H c3 a9 20 e6 97 a5 e6 9c ac 78  # é 日本x
wait_for 'é 日本x'
row 11 'Search <META>: é 日本x'
cursor 22 11
# Erasing takes whole characters and the columns they took.
keys BSpace BSpace
wait_for_gone '本'
row 11 'Search <META>: é 日'
cursor 19 11
keys C-g
wait_for '[Aborted]'
# Thirty wide characters after the prompt: 75 cells on a line of 60, shown from cell 20 on
# (jumps of 20); the character that edge cuts is a blank under the "$".
keys C-s
wait_for 'Search'
for _ in $(seq 1 30); do tm send-keys -t kavro -H e6 97 a5; done
wide=$(printf '日%.0s' $(seq 1 27))
wait_for "\$$wide"
row 11 "\$$wide"
cursor 55 11
keys C-g
wait_for '[Aborted]'
# A message is laid out the same way.
keys Escape x
settle
keys 'write-message' Enter
settle
tm send-keys -t kavro -H e6 97 a5 c3 a9 21  # 日é!
keys Enter
wait_for '日é!'
row 11 '日é!'
tm kill-session -t kavro 2>/dev/null

# The C locale: the two bytes of é are two characters of a cell each.
export LANG=C LC_ALL=C
# The tmux server keeps the environment it started with: new sessions take it from here.
tm set-environment -g LANG C
tm set-environment -g LC_ALL C
start 60 12
keys C-s
wait_for 'Search'
tm send-keys -t kavro -H c3 a9 78
wait_for '??x'
row 11 'Search <META>: ??x'
cursor 18 11
finish
