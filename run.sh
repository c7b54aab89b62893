#!/usr/bin/env bash
# Set up, build (release) and start KavroWrite with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh >&2
cmake --preset release >/dev/null
cmake --build --preset release >&2
exec build/release/kavrowrite "$@"
