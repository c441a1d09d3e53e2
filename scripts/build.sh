#!/usr/bin/env bash
# Configures and builds Orvelle into BUILD_DIR (default: build). Extra arguments go to CMake's
# configure step, e.g. -DORVELLE_SANITIZE=ON. TARGETS (blank-separated) builds only those targets,
# JOBS sets the number of parallel jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" "$@" >/dev/null
read -ra targets <<<"${TARGETS:-}"
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
