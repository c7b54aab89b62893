#!/usr/bin/env bash
# Set up, build with AddressSanitizer and UBSan, and run every test; then build as shipped (the
# line pool as it is used, which the sanitizer build guards with poisoned gaps and no reuse) and
# run every test again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# Every C++ file is kept in the project's format (.clang-format).
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
cmake --preset asan
cmake --build --preset asan
(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/asan --output-on-failure -j"$(nproc)"
)
cmake --preset pool
cmake --build --preset pool
# Freed and fresh heap memory filled with a pattern, so that a use of either shows.
MALLOC_PERTURB_=165 ctest --test-dir build/pool --output-on-failure -j"$(nproc)"
