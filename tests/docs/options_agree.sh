#!/usr/bin/env bash
# Every option that "kavrowrite --help" lists is described in the README and in the manual page,
# and the manual page names the version the program reports.
set -u
bin=$1 readme=$2 manpage=$3
failed=0
# The manual page as words: font changes, quotes and the blanks between a macro's alternating
# fonts dropped, "\-" as "-".
man_text=$(sed -E 's/\\f[BIRP]//g; s/"//g; /^\.(BI|IB|BR|RB|IR|RI) /{s/^\.[A-Z]+ //; s/ //g}; s/\\-/-/g' "$manpage")
help=$("$bin" --help) || { echo "--- --help failed"; exit 1; }
options=$(grep -oE '(^|[ [,/])(--[a-z-]+|-[a-z]|\+N|@file)' <<<"$help" | sed 's/^[ [,/]//' | sort -u)
[ -n "$options" ] || { echo "--- no options found in --help"; exit 1; }
for opt in $options; do
    plain=${opt//+/\\+}
    grep -qE -- "\`$plain" "$readme" || { echo "--- README does not describe $opt"; failed=1; }
    grep -qE -- "(^|[^a-z-])$plain" <<<"$man_text" || { echo "--- the manual page does not describe $opt"; failed=1; }
done
version=$("$bin" --version)
grep -qF "\"$version\"" "$manpage" || { echo "--- the manual page does not name \"$version\""; failed=1; }
exit $failed
