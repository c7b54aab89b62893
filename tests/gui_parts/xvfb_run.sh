#!/usr/bin/env bash
# Runs a test program on a private Xvfb display with the xcb platform, so that it shares the
# clipboard with other X programs; skipped (77) where xvfb-run is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
