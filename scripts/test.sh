#!/usr/bin/env bash
# Installs what is needed, builds Orvelle and runs every test: once in a normal build, once more
# under AddressSanitizer and UndefinedBehaviorSanitizer. JOBS sets the parallel jobs (default: all
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# GUI tests never need a display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
jobs=${JOBS:-$(nproc)}

BUILD_DIR=build bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
BUILD_DIR=build-sanitize bash scripts/build.sh -DORVELLE_SANITIZE=ON -DORVELLE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j"$jobs"
