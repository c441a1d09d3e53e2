#!/usr/bin/env bash
# Installs what is needed, builds the window and its help library (not the tests and benchmarks)
# and starts it. The window finds its sound and help documents in share/ and the help library next
# to its executable; it runs in share/, so that its print file lands there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build TARGETS="orvelle orvelle_help" bash scripts/build.sh
cd share && exec ../build/src/app/orvelle
