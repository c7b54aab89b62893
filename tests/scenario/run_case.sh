#!/usr/bin/env bash
# Runs one scenario case directory through the real binary and compares what it left behind.
#
# A case directory holds:
#   cmd       script run as "@cmd" (optional when keys are given)
#   keys      bytes sent on standard input (default: none)
#   in        a file given on the command line after @cmd (copied, so the case stays clean)
#   args      extra command-line words, one per line, placed before @cmd and in
#   rows/cols screen size for --rows/--cols (default 24 x 80)
#   home/     the contents of HOME; without home/kavro.rc an empty start-up file stands there,
#             so that the start-up file shipped with the build does not run in a case
# and whichever expectations the case needs:
#   out       expected content of "in" after the run
#   out.NAME  expected content of the file NAME after the run
#   screen    expected --screen-dump
#   messages  expected standard error (every message line), exactly
#   stdout    expected standard output, exactly
#   error     lines that must each appear in standard error
#   status    expected exit status (default 0)
#   utf8/     expectations (the same names) for a second run of the case under LC_ALL=C.UTF-8;
#             the files above are those of the run under LC_ALL=C
set -u
bin=$1
case_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-case.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run_case LOCALE EXPECTATIONS: one run in a fresh copy of the case; 0 when everything matched.
run_case() {
    local locale=$1 expect=$2 run="$work/$1"
    mkdir -p "$run"
    cp -a "$case_dir"/. "$run"/
    rm -rf "$run/utf8"
    (
        cd "$run" || exit 1
        export HOME="$run/home"
        mkdir -p "$HOME"
        [ -f "$HOME/kavro.rc" ] || : >"$HOME/kavro.rc"
        export XDG_CONFIG_HOME="$HOME/.config"
        export LC_ALL=$locale

        cmdline=(--batch --screen-dump "$run/screen.actual")
        [ -f rows ] && cmdline+=(--rows "$(cat rows)")
        [ -f cols ] && cmdline+=(--cols "$(cat cols)")
        if [ -f args ]; then
            while IFS= read -r word; do cmdline+=("$word"); done < args
        fi
        [ -f cmd ] && cmdline+=("@cmd")
        [ -f in ] && cmdline+=("in")
        input=/dev/null
        [ -f keys ] && input=keys

        timeout -k 5 60 "$bin" "${cmdline[@]}" <"$input" >stdout.actual 2>messages.actual
        status=$?

        failed=0
        expect_status=0
        [ -f "$expect/status" ] && expect_status=$(cat "$expect/status")
        if [ "$status" != "$expect_status" ]; then
            echo "[$locale] exit status $status, expected $expect_status"
            failed=1
        fi
        compare() {  # expected actual what
            if ! diff -u "$1" "$2" >diff.out 2>&1; then
                echo "--- [$locale] $3 differs:"
                cat diff.out
                failed=1
            fi
        }
        [ -f "$expect/out" ] && compare "$expect/out" in "written file"
        for expected in "$expect"/out.*; do
            name=${expected##*/out.}
            [ -f "$expected" ] && compare "$expected" "$name" "file $name"
        done
        [ -f "$expect/screen" ] && compare "$expect/screen" screen.actual "screen dump"
        [ -f "$expect/messages" ] && compare "$expect/messages" messages.actual "messages"
        [ -f "$expect/stdout" ] && compare "$expect/stdout" stdout.actual "standard output"
        if [ -f "$expect/error" ]; then
            while IFS= read -r line; do
                if ! grep -qxF -- "$line" messages.actual; then
                    echo "--- [$locale] message not shown: $line"
                    failed=1
                fi
            done < "$expect/error"
        fi
        if [ $failed -ne 0 ]; then
            echo "--- [$locale] standard error was:"
            cat messages.actual
        fi
        exit $failed
    )
}

failed=0
run_case C "$case_dir" || failed=1
if [ -d "$case_dir/utf8" ]; then
    run_case C.UTF-8 "$case_dir/utf8" || failed=1
fi
exit $failed
