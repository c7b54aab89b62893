#!/usr/bin/env bash
# The fence-matching pause in C mode ends as soon as a key arrives; pasted text goes in as text:
# no key bindings, no wrapping, no C-mode indentation or fence pauses, and into a prompt's answer
# inside a prompt.
source "$(dirname "$0")/tmux_lib.bash" "$1"
# A pause far longer than any wait below: the keys after ")" must end it.
# Wrap mode with a short fill column, to show that pasted words are never wrapped.
printf 'set $tpause 30000\nadd-global-mode cmode\nadd-global-mode wrap\nset $fillcol 10\n' \
    >"$HOME/kavro.rc"

start 80 24
keys 'f(a),'
wait_for 'f(a),'
row 0 'f(a),'
keys 'g(b),' Enter
wait_for 'g(b),'
keys 'h(c)' 'x'
wait_for 'h(c)x'
row 0 'f(a),g(b),'
row 1 'h(c)x'
keys Enter

# A paste: line breaks, Escape-free text with control-key letters and braces kept as they are.
paste() { tm set-buffer -- "$1" && tm paste-buffer -p -t kavro; }
keys 'begin:'
paste "$(printf 'if (a) {\n  b = (c);\n}\n\030\tz')"
keys 'tail'
wait_for 'ztail'
row 2 'begin:if (a) {'
row 3 '  b = (c);'
row 4 '}'
row 5 "^X      ztail"
# Inside a prompt the paste becomes part of the answer, line breaks included, and Enter ends it.
keys C-x C-f
wait_for 'Find file:'
paste 'pasted-name'
wait_for 'Find file: pasted-name'
keys '.txt' Enter
wait_for '== pasted-name.txt'
keys C-x b 'main' Enter
wait_for '== main'
keys Escape '>'
paste 'one two three four five six seven'
keys '!'
wait_for 'seven!'
row 6 'one two three four five six seven!'
finish
