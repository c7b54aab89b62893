#!/usr/bin/env bash
# File-name prompts in the terminal: Tab completes the typed name to what the matching files
# share, "?" pops up the candidates, and Enter reads the completed file.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LC_ALL=C

printf 'first line\nsecond line\n' >"$work/cherry.txt"
printf 'x\n' >"$work/apple.txt"
printf 'x\n' >"$work/apricot.txt"
: >"$HOME/kavro.rc"

start 80 24
keys C-x C-f 'ap' Tab '?'
wait_for 'apricot.txt'
row 0 'apple.txt'
row 1 'apricot.txt'
keys 'r' Tab
wait_for 'Find file: apricot.txt'
keys C-u 'ch' Tab
wait_for 'Find file: cherry.txt'
keys Enter
wait_for '[Read 2 lines]'
wait_for 'second line'
finish
