#!/usr/bin/env bash
# Control and 8-bit characters: control characters show as ^X; a UTF-8 character shows as itself
# in as many cells as it is wide; a byte that is no UTF-8 (a C1 code) shows as a character of its
# own, never raw; a combining character joins the one before it.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

start 80 24
keys 'a' C-q C-a 'b'
wait_for 'a^Ab'
keys Enter 'caf'
tm send-keys -t kavro -H c3 a9
keys '!'
wait_for 'café!'
row 1 'café!'
keys Enter 'x'
tm send-keys -t kavro -H 85
keys 'y'
wait_for 'x…y'
row 2 'x…y'
# A combining accent (U+0301) goes over the letter before it, a zero-width space (U+200B) shows
# nothing; neither takes a cell.
keys Enter 'a'
tm send-keys -t kavro -H cc 81
keys 'b'
tm send-keys -t kavro -H e2 80 8b
keys 'c'
wait_for "$(printf 'a\xcc\x81b\xe2\x80\x8bc')"
row 3 "$(printf 'a\xcc\x81b\xe2\x80\x8bc')"
finish
