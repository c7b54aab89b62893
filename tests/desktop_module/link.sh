#!/usr/bin/env bash
# The program itself needs no Qt library; the desktop module it loads binds to the program's core
# instead of carrying a copy of it; and no plain name the program exports to the module stands in
# for a name of a library that loading the module brings in.
# Usage: link.sh PROGRAM MODULE [QT_PLUGIN_DIR]
set -u
bin=$1 module=$2 plugins=${3:-}
failed=0

needed=$(readelf -d "$bin" | grep NEEDED)
if grep -qi 'libQt' <<<"$needed"; then
    echo "--- the program needs Qt itself:"
    echo "$needed"
    failed=1
fi
readelf -d "$module" | grep NEEDED | grep -q 'libQt6Widgets' ||
    { echo "--- the module does not need Qt Widgets"; failed=1; }

# Names without the linker's own, one a line, sorted.
linker_names='^(_init|_fini|_edata|_end|__bss_start)$'
program_all=$(nm --defined-only "$bin" | awk '{print $3}' | sort -u)
[ -n "$program_all" ] || { echo "--- the program has no symbol table"; exit 1; }
program_exported=$(nm -D --defined-only "$bin" | awk '{print $3}' | sort -u)

# Code or data the module defines outright that the program has too: a second copy of the core.
module_own=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u)
copies=$(comm -12 <(echo "$module_own") <(echo "$program_all") | grep -vE "$linker_names")
if [ -n "$copies" ]; then
    echo "--- the module carries its own copy of:"
    head -n 20 <<<"$copies"
    failed=1
fi

# Data every user of a header shares (inline variables, static locals of inline functions): the
# loader binds the module to the program's instance only when the program exports it.
module_shared=$(nm -D --defined-only "$module" | awk '$2 ~ /^[uV]$/ {print $3}' | sort -u)
unexported=$(comm -23 <(comm -12 <(echo "$module_shared") <(echo "$program_all")) \
    <(echo "$program_exported"))
if [ -n "$unexported" ]; then
    echo "--- the program does not export, so the module has a second instance of:"
    head -n 20 <<<"$unexported"
    failed=1
fi

# The program's exported plain (C-style) names against every library the module loads, its
# Qt plugins included: a match would take the library's place in the library's own calls.
plain=$(nm -D --defined-only "$bin" | awk '$3 !~ /^_/ && $3 !~ /@/ && $3 != "main" {print $3}' |
    sort -u)
libraries=$(ldd "$module" | awk '/=>/ && $3 ~ /^\// {print $3}')
if [ -n "$plugins" ] && [ -d "$plugins" ]; then
    plugin_files=$(find "$plugins" -name '*.so')
    libraries=$(printf '%s\n%s\n' "$libraries" "$plugin_files"
        for plugin in $plugin_files; do ldd "$plugin" | awk '/=>/ && $3 ~ /^\// {print $3}'; done)
fi
libraries=$(sort -u <<<"$libraries")
[ "$(wc -l <<<"$libraries")" -gt 5 ] || { echo "--- too few libraries found:"; echo "$libraries"; exit 1; }
library_names=$(for lib in $libraries; do nm -D --defined-only "$lib" 2>/dev/null; done |
    awk '{sub(/@.*/, "", $3); print $3}' | sort -u)
clashes=$(comm -12 <(echo "$plain") <(echo "$library_names"))
if [ -n "$clashes" ]; then
    echo "--- the program exports names that libraries of the module define too:"
    echo "$clashes"
    failed=1
fi
exit $failed
