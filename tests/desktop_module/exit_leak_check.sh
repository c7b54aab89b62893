#!/usr/bin/env bash
# The exit-time leak check of a desktop run must not trip over the thread-local blocks of the
# late-loaded module and Qt: the address sanitizer runtime, when it tracks those blocks itself,
# takes a block 16 bytes into a page for an old glibc layout and records a wild range (it says so
# at verbosity 2), which the leak check then scans and dies on whenever the thread owning it is
# still alive at exit. Such a block turns up in nearly every run, so a few runs show it.
# Usage: exit_leak_check.sh PROGRAM
set -u
bin=$1
source "$(dirname "$0")/offscreen_env.bash" kavro-exitleak
options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:verbosity=2"

ASAN_OPTIONS=$options "$bin" --version >/dev/null 2>"$work/probe"
if ! grep -q 'AddressSanitizer Init done' "$work/probe"; then
    echo "not built with the address sanitizer"
    exit 77
fi

failed=0
for run in 1 2 3 4; do
    DISPLAY=:kavro-none ASAN_OPTIONS=$options "$bin" --gui @"$work/leave.cmd" \
        </dev/null >"$work/out" 2>"$work/err"
    status=$?
    wild=$(grep -m 1 'glibc >=2.19 suspected' "$work/err")
    tracer=$(grep -m 1 -e 'Tracer caught signal' -e 'LeakSanitizer has encountered' "$work/err")
    if [ "$status" -ne 0 ] || [ -n "$wild" ] || [ -n "$tracer" ]; then
        echo "--- run $run: exit status $status"
        [ -z "$wild" ] || echo "--- a thread-local block was given a wild range: $wild"
        [ -z "$tracer" ] || echo "--- the leak check failed: $tracer"
        grep -v -e '^==[0-9]*==' -e '^||' -e '^[A-Za-z_]*[:=] *[0-9]' "$work/err" | tail -n 20
        failed=1
    fi
done
exit $failed
