#!/usr/bin/env bash
# Where the program finds its desktop module and what it does when it cannot load it. Each case
# lays out a copy of the program in bin/ with a module beside it and/or in the library directory
# relative to it (as installed), or none, and runs it on the offscreen platform with a start-up
# file that leaves at once.
# Usage: load.sh PROGRAM MODULE MODULE_RELDIR NO_ENTRY_MODULE NEEDS_ABSENT_MODULE
set -u
bin=$1 module=$2 reldir=$3 no_entry=$4 needs_absent=$5
name=kavrowrite-desktop.so
source "$(dirname "$0")/offscreen_env.bash" kavro-module
head -c 4096 /dev/zero | tr '\0' 'x' >"$work/garbage.so"
failed=0

# put KIND PATH: the built module, a file that is no library, a library without the entry, or a
# module that needs a library the loader cannot find.
put() {
    mkdir -p "$(dirname "$2")"
    case $1 in
        good) cp "$module" "$2" ;;
        garbage) cp "$work/garbage.so" "$2" ;;
        no-entry) cp "$no_entry" "$2" ;;
        needs-absent) cp "$needs_absent" "$2" ;;
    esac
}

# check CASE BESIDE INSTALLED OPTION STATUS STDERR: STDERR is an extended pattern the first line
# of standard error matches ("" = standard error holds no word of the module at all); @BIN@
# stands for the copy's bin directory.
check() {
    local case=$1 beside=$2 installed=$3 option=$4 want=$5 pattern=$6
    local root="$work/$case"
    mkdir -p "$root/bin"
    ln "$bin" "$root/bin/kavrowrite" 2>/dev/null || cp "$bin" "$root/bin/kavrowrite"
    [ "$beside" = - ] || put "$beside" "$root/bin/$name"
    [ "$installed" = - ] || put "$installed" "$root/bin/$reldir/$name"
    # A display is there, so that without an option the desktop is the first choice.
    (cd "$root" && DISPLAY=:kavro-none "$root/bin/kavrowrite" $option @"$work/leave.cmd" \
        </dev/null >"$root/out" 2>"$root/err")
    local status=$? bad=0 first
    first=$(grep -v -e '^QStandardPaths' -e 'propagateSizeHints' "$root/err" | head -n 1)
    pattern=${pattern//@BIN@/$root/bin}
    if [ "$status" -ne "$want" ]; then
        echo "--- $case: exit status $status, expected $want"
        bad=1
    fi
    if [ -z "$pattern" ]; then
        if grep -q 'desktop front end' "$root/err"; then
            echo "--- $case: the module did not load"
            bad=1
        fi
    elif ! grep -qE -- "^$pattern\$" <<<"$first"; then
        echo "--- $case: standard error begins '$first', expected '$pattern'"
        bad=1
    fi
    if [ $bad -ne 0 ]; then
        cat "$root/err"
        failed=1
    fi
}

cannot='kavrowrite: cannot load the desktop front end: '
missing='@BIN@/kavrowrite-desktop.so: cannot open shared object file: No such file or directory'
check beside good - --gui 0 ''
check installed - good --gui 0 ''
check display-only good - '' 0 ''
check missing - - --gui 2 "$cannot$missing"
check garbage garbage - --gui 2 "$cannot@BIN@/$name: (invalid ELF header|file too short)"
# A broken module of the build is reported; an installed one does not stand in for it.
check garbage-before-good garbage good --gui 2 "$cannot@BIN@/$name: (invalid ELF header|file too short)"
check no-entry no-entry - --gui 2 "$cannot@BIN@/$name: undefined symbol: kavro_desktop_main"
check needs-absent needs-absent good --gui 2 \
    "${cannot}libkavro_absent.so: cannot open shared object file: No such file or directory"
# Without an option the terminal would serve; with no terminal either the program says so next.
check display-fallback - - '' 2 "kavrowrite: no desktop front end \($missing\)"
grep -q 'not a terminal' "$work/display-fallback/err" ||
    { echo "--- display-fallback: no word of the missing terminal"; failed=1; }
exit $failed
